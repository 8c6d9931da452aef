#pragma once
// The one cloud of a cirrus or cirrocumulus deck: a thin textured sheet, an
// n x n grid of the deck's length and width drawn as one alpha-blended
// triangle strip. The sheet sags with the earth's curvature (or, for a deck
// curving toward the ground, with a sphere through its corners), and on a
// deck wrapping around the camera with edge fading its vertex alpha fades
// out toward the border. It is lit once per lighting pass (direct light
// times "cirrus-extinction" plus the sky's ambient light times
// "cirrus-albedo") and fogs toward the sky colour behind it.
#include <Welkara/Extension/Cloud.h>

namespace Welkara {

class IndexBuffer;
class Renderer;
class VertexBuffer;

class CirriformCloud : public Cloud {
public:
    CirriformCloud(CloudDeck* layer, double randomValue);
    ~CirriformCloud() override;

    Vector3* GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* stream) override;
    void Draw(const FrameContext* context, Camera* camera, Camera* camera2, BillboardMatrixSource* matrixSource,
              ViewPositionSource* viewSource, bool passFlag, ThreadCameraStreamData* stream) override;
    // Where the ray from the eye toward the other renderable meets the
    // sheet's plane: its screen depth or its distance; 1000000 when it
    // misses.
    double GetDistance(const Vector3* eye, const Vector3* towardPoint, const Matrix4* modelview, bool rightHanded,
                       bool byScreenDepth, Camera* camera, ThreadCameraStreamData* stream) override;
    bool IsCulled(Camera* camera, ThreadCameraStreamData* stream) override { return false; }
    // Pass 0 lights the sheet; pass 1 takes the sky's colour behind it as
    // its fog colour and queues it with the stream's renderer.
    bool UpdateForPass(int pass, const Vector3* lightPosition, const Vector3* lightDirection,
                       const Color* lightColor, bool forceRelight, Sky* sky, bool passFlag, Camera* camera,
                       ThreadCameraStreamData* stream) override;
    void GetSize(double* sizeX, double* sizeZ, double* sizeY) const override;

    // Builds the texture, the grid and the strip for the stream. A buffer
    // that cannot be made or locked stays empty; the sheet then draws
    // nothing.
    void CreateGeometry(double length, double width, RandomNumberGenerator* generator,
                        ThreadCameraStreamData* stream);

    void* texture = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    Color litColor{0.0f, 0.0f, 0.0f, 1.0f};
    int vertexCount = 0;
    int indexCount = 0;
    int gridDimension = 10;
    double sheetLength = 0.0;
    double sheetWidth = 0.0;
    float extinction = 0.5f;
    float albedo = 0.9f;
    float fadeFalloff = 5.0f;
    bool animate = true;
    ThreadCameraStreamData* stream = nullptr;

protected:
    // The sheet texture of the kind through the renderer; null when missing.
    virtual void* LoadSheetTexture(Renderer* renderer, RandomNumberGenerator* generator) = 0;
    virtual const char* VertexBufferName() const = 0;
    virtual const char* IndexBufferName() const = 0;
    // Cirrus gives camera2's modelview back to the renderer, cirrocumulus
    // the camera's.
    virtual bool RestoresFirstCamera() const = 0;
    // The constant preparation is opened on OpenGL renderers, and by
    // cirrocumulus always.
    virtual bool AlwaysPreparesConstants() const = 0;

private:
    void BuildGrid(bool roundEarth, double radius, bool fade);
    void BuildStrip();
};

// Cirrus: one of two wispy images at random, or the high-resolution one.
class CirrusCloud : public CirriformCloud {
public:
    using CirriformCloud::CirriformCloud;

protected:
    void* LoadSheetTexture(Renderer* renderer, RandomNumberGenerator* generator) override;
    const char* VertexBufferName() const override { return "CirrusCloud::VertexBuffer"; }
    const char* IndexBufferName() const override { return "CirrusCloud::IndexBuffer"; }
    bool RestoresFirstCamera() const override { return false; }
    bool AlwaysPreparesConstants() const override { return false; }
};

// Cirrocumulus: rows of small puffs from one image.
class CirroCumulusCloud : public CirriformCloud {
public:
    using CirriformCloud::CirriformCloud;

protected:
    void* LoadSheetTexture(Renderer* renderer, RandomNumberGenerator* generator) override;
    const char* VertexBufferName() const override { return "CirroCumulusCloud::VertexBuffer"; }
    const char* IndexBufferName() const override { return "CirroCumulusCloud::IndexBuffer"; }
    bool RestoresFirstCamera() const override { return true; }
    bool AlwaysPreparesConstants() const override { return true; }
};

} // namespace Welkara
