// A cirrus or cirrocumulus sheet: its grid, lighting and sort distance.
#include "CirriformCloud.h"

#include "SheetDistance.h"
#include "clouds/LocalFrame.h"
#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

CirriformCloud::CirriformCloud(CloudDeck* owner, double random) : Cloud(owner, random) {}

CirriformCloud::~CirriformCloud()
{
    // The texture goes back through the renderer of the stream that CreateGeometry recorded. A
    // cloud whose geometry was never built has a null stream and null buffers, so nothing is
    // released.
    if (stream && texture) stream->GetRenderer()->ReleaseTexture(texture);
    delete vertexBuffer;
    delete indexBuffer;
}

// The order matters: BuildGrid and BuildStrip take the renderer from the stream member, BuildGrid
// uses the fade falloff read here, and both must see the same gridDimension for the indices to fit
// the vertices. The stream must not be null.
void CirriformCloud::CreateGeometry(double length, double width, RandomNumberGenerator* generator,
                                    ThreadCameraStreamData* s)
{
    stream = s;
    sheetLength = length;
    sheetWidth = width;
    Configuration::GetFloat("cirrus-extinction", extinction);
    Configuration::GetFloat("cirrus-albedo", albedo);
    Configuration::GetFloat("cirrus-fade-falloff", fadeFalloff);
    Configuration::GetBool("cirrus-animate", animate);
    Renderer* renderer = stream->GetRenderer();
    texture = LoadSheetTexture(renderer, generator);

    // A grid needs two points a side; 50 MB of vertices at most (46341
    // points a side overflowed their count and crashed the host).
    gridDimension = std::max(BoundedConfigInt("cirrus-grid-dimension", 10, 0, 1024), 2);

    bool roundEarth = ConfigBool("cirrus-round-earth", true);
    double radius = ConfigDouble("earth-radius-meters-polar", 6371000.0) * UnitScale;
    const double altitude = layer->GetBaseAltitude(stream);
    // A deck curving toward the ground follows the sphere whose cap drops by
    // its altitude over half its diagonal; a deck at or below the ground
    // has no such sphere.
    if (layer->GetCurveTowardGround() && altitude > 0.0) {
        // With h the altitude and d the diagonal, r * r = (r - h) * (r - h) + d * d / 4 gives the
        // radius below. For h = 8000 and d = 100000 it is 2564000000 / 16000 = 160250, and the
        // corners, 50000 from the centre, sink by exactly 8000.
        const double diagonal =
            std::sqrt(layer->GetBaseLength() * layer->GetBaseLength() + layer->GetBaseWidth() * layer->GetBaseWidth());
        // This overrides a "cirrus-round-earth" of false.
        roundEarth = true;
        radius = (altitude * altitude + diagonal * diagonal * 0.25) / (2.0 * altitude);
    }
    BuildGrid(roundEarth, radius, layer->fadeEdges && layer->GetWrapAroundCamera());
    BuildStrip();
    stream->GetCirrusShader();
}

// Vertices lie row by row, j along x and i against z, so the second texture coordinate grows as z
// falls; BuildStrip and the texture offset in Draw rely on this layout. The divisions by n - 1 and
// by half need the minimum of two points a side.
void CirriformCloud::BuildGrid(bool roundEarth, double radius, bool fade)
{
    const int n = gridDimension;
    vertexCount = n * n;
    delete vertexBuffer;
    vertexBuffer = new VertexBuffer(vertexCount, RendererObjectName(VertexBufferName()), stream->GetRenderer(), false);
    if (!vertexBuffer->GetHandle() || !vertexBuffer->Lock()) return;
    Vertex* vertices = vertexBuffer->GetVertices();
    // The fade centres on n / 2, which for an even n is one point past the
    // middle of the grid.
    const int half = n / 2;
    for (int i = 0; vertices && i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            Vertex& v = vertices[j + i * n];
            const double x = j * sheetLength / (n - 1) - sheetLength * 0.5;
            const double z = sheetWidth * 0.5 - i * sheetWidth / (n - 1);
            const double d = std::sqrt(x * x + z * z);
            // The drop below the tangent plane at the centre: with a radius of 6371000, a point
            // 50000 out sinks by about 196. Points at or beyond the radius stay at 0, which keeps
            // the square root's argument positive.
            const double y = roundEarth && d < radius ? -(radius - std::sqrt(radius * radius - d * d)) : 0.0;
            v.x = static_cast<float>(x);
            v.y = static_cast<float>(y);
            v.z = static_cast<float>(z);
            v.w = 1.0f;
            v.SetUV(static_cast<float>(j) / (n - 1), static_cast<float>(i) / (n - 1));
            double alpha = 1.0;
            if (fade) {
                // For n = 10, half is 5, so s runs from -1 at j = 0 to 0.8 at j = 9. With the
                // default falloff of 5, alpha is 1 at r = 0, about 0.54 at r = 0.5 and about 0.007
                // at r = 1.
                const double s = static_cast<double>(j - half) / half;
                const double t = static_cast<double>(i - half) / half;
                const double r = std::sqrt(s * s + t * t);
                alpha = std::exp(-fadeFalloff * r * r * r);
            }
            v.SetColor(Color(1.0f, 1.0f, 1.0f, static_cast<float>(alpha)));
        }
    }
    vertexBuffer->Unlock();
}

void CirriformCloud::BuildStrip()
{
    const int n = gridDimension;
    // Each of the n - 1 row pairs takes 2 * n indices and two more for the join, the last pair
    // included.
    indexCount = 2 * (n - 1) * (n + 1);
    delete indexBuffer;
    indexBuffer = new IndexBuffer(indexCount, RendererObjectName(IndexBufferName()), stream->GetRenderer(), false);
    if (!indexBuffer->GetHandle() || !indexBuffer->Lock()) return;
    unsigned* indices = indexBuffer->GetIndices();
    int k = 0;
    for (int row = 0; indices && row < n - 1; ++row) {
        for (int column = 0; column < n; ++column) {
            indices[k++] = static_cast<unsigned>(column + row * n);
            indices[k++] = static_cast<unsigned>(column + (row + 1) * n);
        }
        // Degenerate triangles join this row pair to the next.
        indices[k] = indices[k - 1];
        // Stepped apart from the assignment, since k++ and k - 1 in one expression would depend on
        // the order of evaluation.
        ++k;
        // For n = 3 the first pair writes 0 3 1 4 2 5 and the join 5 3; the next pair then starts
        // at 3. The join after the last pair names a vertex of the last row, so it stays within
        // the grid.
        indices[k++] = static_cast<unsigned>((row + 1) * n);
    }
    indexBuffer->Unlock();
}

bool CirriformCloud::UpdateForPass(int pass, const Vector3*, const Vector3*, const Color* lightColor, bool, Sky* sky,
                                   bool, Camera* camera, ThreadCameraStreamData* s)
{
    if (pass == 0) {
        const CloudLayerTcsUserData* data = layer ? layer->FindStreamData(s) : nullptr;
        const Color ambient = data ? data->light.ambient : Color(0.0f, 0.0f, 0.0f, 1.0f);
        // The sum can pass 1, as with a light of 1 and an ambient of 0.8 at the default factors:
        // 0.5 + 0.72 = 1.22. Hence the clamp.
        litColor = Color(extinction * lightColor->r + albedo * ambient.r, extinction * lightColor->g + albedo * ambient.g,
                         extinction * lightColor->b + albedo * ambient.b, lightColor->a + ambient.a);
        litColor.Clamp();
        return true;
    }
    Vector3 direction = worldPosition - camera->GetPosition();
    // A camera exactly at the sheet's position gives a zero vector, which has no direction to
    // normalize.
    if (direction.Length() > 0.0) direction.Normalize();
    direction = ToLocal(camera->GetBasis3x3(), direction);
    // A sheet below the camera would ask for the sky under the horizon; its direction is flattened
    // to the horizon instead.
    if (direction.y < 0.0) direction.y = 0.0;
    if (sky) sky->GetSkyColorAt(&fogColor, direction, 0.0);
    s->GetRenderer()->AddRenderable(this);
    return true;
}

Vector3* CirriformCloud::GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* s)
{
    layer->GetNearestPlanePoint(&out->x, &out->y, &out->z, camera, s);
    return out;
}

double CirriformCloud::GetDistance(const Vector3* eye, const Vector3* towardPoint, const Matrix4* modelview,
                                   bool rightHanded, bool byScreenDepth, Camera* camera, ThreadCameraStreamData*)
{
    const Matrix3& basis = camera->GetBasis3x3();
    // Only the sheet's local height goes in, so the plane is flat and the sag of the grid is not
    // counted.
    return SheetDistance(*eye, *towardPoint, ToLocal(basis, worldPosition).y, basis, *modelview, rightHanded,
                         byScreenDepth);
}

void CirriformCloud::GetSize(double* sizeX, double* sizeZ, double* sizeY) const
{
    *sizeX = sheetLength;
    *sizeZ = sheetWidth;
    *sizeY = layer->GetThickness();
}

void* CirrusCloud::LoadSheetTexture(Renderer* renderer, RandomNumberGenerator* generator)
{
    // The draw comes before the high-resolution check, so the generator advances by one whichever
    // image is chosen. Without a generator the image is cirrus.tga.
    const char* file = generator && generator->UniformRandomIntRange(0, 1) == 1 ? "cirrus2.tga" : "cirrus.tga";
    if (ConfigBool("cirrus-hires", false)) file = "cirrus-hires.tga";
    void* handle = nullptr;
    if (!renderer->LoadTextureFromFile(file, &handle, true, true, RendererObjectName("Welkara::cirrus texture")))
        return nullptr;
    return handle;
}

void* CirroCumulusCloud::LoadSheetTexture(Renderer* renderer, RandomNumberGenerator*)
{
    void* handle = nullptr;
    if (!renderer->LoadTextureFromFile("cirrocumulus.tga", &handle, false, true,
                                       RendererObjectName("Welkara::cirrocumulus.tga")))
        return nullptr;
    return handle;
}

} // namespace Welkara
