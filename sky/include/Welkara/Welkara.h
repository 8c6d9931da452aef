#pragma once
// The sky library: include this one header from a host program.
