#pragma once
// Projects the sky's cloud-shadow texture onto the terrain on texture unit 2
// while the tiles are drawn; both do nothing while cloud shadows are off.
// The matrix maps world positions to the shadow texture (row-major); call
// Begin with the camera's modelview current, so its rows become eye planes
// in world space. Ground the map does not reach takes no shadow.
void BeginTerrainShadow(unsigned texture, const double matrix[16]);
void EndTerrainShadow();
