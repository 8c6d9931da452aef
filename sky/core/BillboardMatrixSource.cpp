/*
 * Supplies the matrix that turns a billboard: one given outright, or the camera's billboard matrix
 * until Set replaces it.
 */
#include <Welkara/Extension/BillboardMatrixSource.h>

#include <Welkara/Camera.h>

namespace Welkara {

BillboardMatrixSource::BillboardMatrixSource(const Matrix4& matrix) : explicit_(true), given_(matrix) {}

BillboardMatrixSource::BillboardMatrixSource(Camera* camera)
    : explicit_(false), fromCamera_(camera->GetBillboardMatrix())
{
}

void BillboardMatrixSource::Set(const Matrix4& matrix)
{
    explicit_ = true;
    given_ = matrix;
}

} // namespace Welkara
