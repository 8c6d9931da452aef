#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Which matrix turns billboards toward the viewer in a draw: one given
// explicitly (the shadow-map pass) or the camera's billboard matrix.
#include <Welkara/Matrix4.h>

namespace Welkara {

class Camera;

class BillboardMatrixSource {
public:
    explicit BillboardMatrixSource(const Matrix4& matrix);
    explicit BillboardMatrixSource(Camera* camera);

    void Set(const Matrix4& matrix);
    // Whether the matrix was given rather than taken from a camera.
    bool IsExplicit() const { return explicit_; }
    const Matrix4& Get() const { return explicit_ ? given_ : fromCamera_; }

private:
    bool explicit_;
    Matrix4 given_;
    Matrix4 fromCamera_;
};

} // namespace Welkara
