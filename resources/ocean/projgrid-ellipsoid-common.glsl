// Declarations shared by the projected grid's shaders on round worlds (WGS84
// ellipsoid or sphere): the grid
// and patch vertex shaders, the fragment shader and, when the host asks for
// it, the user functions. The text is spliced into several shader objects of
// one stage, so its function bodies are for the vertex shaders alone.

#define MARV_ELLIPSOID
#include "projgrid-shared.glsl"

#ifndef MARV_DECLARATIONS_ONLY

// Position in the east/north frame at the camera, offset by the camera's own
// coordinates so the waves stay put as the camera moves.
vec3 marvTangentCoordinates(vec3 cameraRelative)
{
#ifdef MARV_DOUBLE_CAMERA
    dvec3 origin = marv_cameraPos + dvec3(marv_referenceLocation);
    vec2 base = vec2(mod(dot(dvec3(marv_east), origin), double(marv_textureSize.x)),
                     mod(dot(dvec3(marv_north), origin), double(marv_textureSize.y)));
#else
    vec3 origin = marv_cameraPos + marv_referenceLocation;
    vec2 base = vec2(dot(marv_east, origin), dot(marv_north, origin));
#endif
    return vec3(base + vec2(dot(marv_east, cameraRelative), dot(marv_north, cameraRelative)), 0.0);
}

// The sea level's radius where the grid meets it.
float marvMeanRadius()
{
    return (marv_radii.x + marv_radii.y + marv_radii.z) / 3.0;
}

// The sea-level surface drops away from the tangent plane with distance.
vec3 marvCurveToSea(vec3 planePoint)
{
    vec3 n = marv_plane.xyz;
    float s = length(planePoint + n * marv_plane.w);
    float R = marvMeanRadius();
    s = min(s, R);
    return planePoint - n * (s * s / (R + sqrt(R * R - s * s)));
}

#endif
