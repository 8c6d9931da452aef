#pragma once
// Lays the sky's cloud-shadow texture on the terrain while the tiles are
// drawn, on the terrain's first texture unit (TerrainGL.h); Begin and End do
// nothing while cloud shadows are off. The matrix maps world positions to
// the shadow texture (row-major); call Begin with the camera's modelview
// current, so its rows become eye planes in world space, and with the
// scene's light set: a cloud's shadow takes away light 0's diffuse (the
// sun's) share of the ground's light, the ambient share stays, as a share of
// what the ground shows in sunlight when OpenGL clamps that. Ground the map
// does not reach takes no shadow.
void BeginTerrainShadow(unsigned texture, const double matrix[16]);
void EndTerrainShadow();
// Between the two, with cloud shadows on.
bool TerrainShadowBegun();

// The material of the ground drawn next (ambient and diffuse), and, under
// a shadow, the ambient light it keeps; nothing when the colour is the one
// it set last, since ForgetTerrainMaterial and BeginTerrainShadow.
void SetTerrainMaterial(const float colour[4]);
// As the terrain's drawing begins: the frame's other draws set materials of
// their own, so the next colour is set whatever it is.
void ForgetTerrainMaterial();
