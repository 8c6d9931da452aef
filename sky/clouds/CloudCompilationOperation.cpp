/*
 * Stores the inputs of the next quad compilation; camera and matrix source are copied into members
 * because CompileQuads passes pointers to them, while the texture is kept only as a pointer.
 */
#include "CloudCompilationOperation.h"

namespace Welkara {

CloudCompilationOperation::CloudCompilationOperation(bool rightHanded)
    : camera_(rightHanded), matrixSource_(Matrix4())
{
}

void CloudCompilationOperation::PrepareQuads(void* texture, double fade, float outputScale, unsigned nowMs,
                                             const Camera& camera, const BillboardMatrixSource& matrixSource)
{
    texture_ = texture;
    fade_ = fade;
    outputScale_ = outputScale;
    now_ = nowMs;
    camera_ = camera;
    matrixSource_ = matrixSource;
}

} // namespace Welkara
