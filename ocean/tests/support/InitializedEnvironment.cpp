/*
 * Starts an environment on the staged resources and hands matrices to its default camera. The
 * loader is declared before the environment, so it is destroyed after it.
 */
#include "support/InitializedEnvironment.h"

#include <Marova/Camera.h>

namespace MarovaTest {

InitializedEnvironment::InitializedEnvironment(Marova::CoordinateSystem coordinateSystem,
                                               Marova::RendererType rendererType)
    : loader_(HALVANE_RESOURCE_DIR "/ocean/")
{
    // The result is stored, not asserted, so a test may go on after an error code.
    result_ = environment_.Initialize(coordinateSystem, rendererType, &loader_, nullptr, false);
}

Marova::Camera* InitializedEnvironment::SetDefaultCamera(const Marova::Matrix4& modelview,
                                                         const Marova::Matrix4& projection)
{
    Marova::Camera* camera = environment_.GetDefaultCamera();
    camera->SetCameraMatrix(&modelview.elem[0][0]);
    camera->SetProjectionMatrix(&projection.elem[0][0]);
    return camera;
}

} // namespace MarovaTest
