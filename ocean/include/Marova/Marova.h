#pragma once
// The ocean library: include this one header from a host program.
