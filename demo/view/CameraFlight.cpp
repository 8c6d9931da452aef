#include "CameraFlight.h"

void FlyCamera(Scene& scene, const double modelview[16], const FlightKeys& keys, double distance, bool clamp)
{
    // Row 0 of the modelview is the camera's right in world space, row 2 its
    // backward.
    const double right[3] = {modelview[0], modelview[4], modelview[8]};
    const double backward[3] = {modelview[2], modelview[6], modelview[10]};

    CameraPose pose = scene.Camera();
    double* position[3] = {&pose.x, &pose.y, &pose.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (keys.left)
            *position[axis] -= right[axis] * distance;
        if (keys.right)
            *position[axis] += right[axis] * distance;
        if (keys.back)
            *position[axis] += backward[axis] * distance;
        if (keys.forward)
            *position[axis] -= backward[axis] * distance;
    }
    // Only the user's flight is clamped: the view the scene sets up stays as
    // placed. The scene keeps it over the ground and under its cloud decks.
    if (keys.Any() && scene.IsInteractive() && clamp)
        scene.ClampCamera(pose.x, pose.y, pose.z);
    scene.SetCamera(pose);
}
