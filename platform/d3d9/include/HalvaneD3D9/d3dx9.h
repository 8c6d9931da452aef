#pragma once
// Everything of D3DX 9 this layer offers.
#include <HalvaneD3D9/d3dx9core.h>
#include <HalvaneD3D9/d3dx9effect.h>
#include <HalvaneD3D9/d3dx9math.h>
#include <HalvaneD3D9/d3dx9tex.h>
