#include "SeaFrameAt.h"

#include "MaximumWaveHeight.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

namespace Marova {

SeaFrame SeaFrameAt(const Environment& environment, Camera* camera)
{
    Camera* defaultCamera = environment.GetDefaultCamera();
    if (!camera) camera = defaultCamera;
    SeaFrame frame;
    environment.GetWind(camera ? camera->GetPosition() : Vector3(), frame.windSpeed, frame.windDirection, frame.fetch);
    // The largest wave height takes the wind at the default camera, mostly
    // the camera measured at already.
    frame.maximumWaveHeight = camera == defaultCamera
                                  ? MaximumWaveHeight(frame.windSpeed, environment.GetSwells())
                                  : environment.GetMaximumWaveHeight();
    frame.heightMap = environment.GetHeightMap(frame.heightMapMatrix, camera);
    return frame;
}

} // namespace Marova
