// The stratus slab: its nine tiles of grid, the fog it makes at a point and
// how it is lit, queued and sorted.
#include "StratusCloud.h"

#include "SheetDistance.h"
#include "clouds/LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

StratusCloud::StratusCloud(CloudDeck* owner, double random) : Cloud(owner, random)
{
    Configuration::GetDouble("stratus-cloud-bulgy-exponent", bulgeExponent);
    Configuration::GetDouble("stratus-sky-color-scale-r", skyColorScale[0]);
    Configuration::GetDouble("stratus-sky-color-scale-g", skyColorScale[1]);
    Configuration::GetDouble("stratus-sky-color-scale-b", skyColorScale[2]);
    Configuration::GetDouble("stratus-ground-color-scale-r", groundColorScale[0]);
    Configuration::GetDouble("stratus-ground-color-scale-g", groundColorScale[1]);
    Configuration::GetDouble("stratus-ground-color-scale-b", groundColorScale[2]);
    Configuration::GetFloat("stratus-deck-light-scale", deckLightScale);
    Configuration::GetDouble("stratus-fog-render-cutoff", fogRenderCutoff);
    Configuration::GetBool("stratus-handle-broken-visibility", handleBrokenVisibility);
}

StratusCloud::~StratusCloud()
{
    ReleaseGeometry();
}

// The textures go back through the renderer of the stream that made them, so that stream must
// still be alive here, in the destructor too. Every pointer is nulled afterwards, which lets
// CreateGeometry and the destructor both call this at any time, even when nothing was built.
void StratusCloud::ReleaseGeometry()
{
    Renderer* renderer = stream ? stream->GetRenderer() : nullptr;
    if (renderer && colorTexture) renderer->ReleaseTexture(colorTexture);
    colorTexture = nullptr;
    for (int k = 0; k < kTileCount; ++k) {
        if (renderer && tileTextures[k]) renderer->ReleaseTexture(tileTextures[k]);
        tileTextures[k] = nullptr;
        delete tileVertexBuffers[k];
        delete topIndexBuffers[k];
        delete bottomIndexBuffers[k];
        tileVertexBuffers[k] = nullptr;
        topIndexBuffers[k] = bottomIndexBuffers[k] = nullptr;
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        WkVector<unsigned char>().swap(coverageCopies[k]);
    }
}

bool StratusCloud::HasArea(double length, double width)
{
    const auto side = [](double d) { return std::isfinite(d) && static_cast<float>(d * 0.5) > 0.0f; };
    return side(length) && side(width);
}

void StratusCloud::CreateGeometry(double length, double width, double thickness, double density,
                                  ThreadCameraStreamData* s)
{
    // This has to come before the stream is replaced, because the old textures are released
    // through the old stream's renderer.
    ReleaseGeometry();
    stream = s;
    slabLength = length;
    slabWidth = width;
    slabThickness = thickness;
    // Zero cells mark a slab without a grid: if the early return below is taken, GetFogFactorAt
    // sees them and leaves the coverage texture alone.
    cellX = cellZ = 0.0;
    coverage = std::min(1.0, density);
    int n = 50;
    Configuration::GetInt(coverage >= 1.0 ? "stratus-grid-dimension-solid" : "stratus-grid-dimension", n);

    // Grid points by the deck's length at the configured density, worked
    // out in double so that no length can overflow the count.
    const double scale = ConfigDouble("stratus-scale-factor", 1.0) * 200000.0 * UnitScale;
    // With a scale factor and UnitScale of 1, scale is 200000: 50 configured points give 25 for a
    // length of 100000, and 2000, cut to 1024, for 8000000. A NaN fails both comparisons below and
    // ends as 0.
    const double points = n / scale * length;
    n = points >= kMaxGridDimension ? kMaxGridDimension : points > 0.0 ? static_cast<int>(points) : 0;
    gridDimension = n;
    // From here on n - 1 is a divisor, so a single point must not get past this line.
    if (n <= 1) return;

    halfLength = static_cast<float>(length * 0.5);
    halfWidth = static_cast<float>(width * 0.5);
    // The coverage texture repeats every cell; a side holds one at least,
    // however narrow (in float a share of 1e-45 is none, and the edge bands
    // divided by it).
    const double k = 10.0 / scale;
    // Rounding up keeps a whole number of repeats on each side, so the cell shrinks to fit. With
    // scale at 200000, a length of 200000 gets 10 cells of 20000, and 50000 gets 3 cells of about
    // 16667 rather than 2.5.
    const double tilesX = std::max(1.0f, std::ceil(static_cast<float>(length * k)));
    const double tilesZ = std::max(1.0f, std::ceil(static_cast<float>(width * k)));
    cellX = length / tilesX;
    cellZ = width / tilesZ;
    stepX = static_cast<float>(length / (n - 1));
    stepZ = static_cast<float>(width / (n - 1));
    // Texture repeats per grid cell: 10 repeats over 50 points make 10 / 49, about 0.204.
    const double mx = tilesX / (n - 1), mz = tilesZ / (n - 1);

    // The edge bands: the grid cells of one texture repeat, plus one.
    const bool wraps = layer->GetWrapAroundCamera();
    // In the same example 1 / mx is 4.9, so the band has 5 columns, which span 4 cells, and t
    // below is 4 * 0.204 = 0.816. Cutting to a whole number keeps t from passing one repeat.
    const int ex = wraps ? 0 : 1 + static_cast<int>(1.0 / mx);
    const int ez = wraps ? 0 : 1 + static_cast<int>(1.0 / mz);
    edgeCellsX = ex;
    edgeCellsZ = ez;
    Configuration::GetFloat("stratus-fade-falloff", fadeFalloff);
    const double t = (ex - 1) * mx, u = (ez - 1) * mz;

    GenerateCoverageTextures(coverage, t, u, stream);
    GenerateColorTexture(stream);

    const float tf = static_cast<float>(t), uf = static_cast<float>(u);
    const float uEnd = static_cast<float>((n - ex) * mx), vEnd = static_cast<float>((n - ez) * mz);
    struct Tile {
        int c0, c1, r0, r1;
        float u0, u1, v0, v1;
    };
    // Neighbouring tiles share their border column or row, so no gap opens between them. With n =
    // 50 and ex = 5 the columns are 0..4, 4..45 and 45..49. At column 45 the centre has u = 9.184
    // and the high edge starts at 0.184, the same place in the texture because the repeats are
    // whole. A wrapping deck has ex = ez = 0: the edge and corner tiles come out empty and the
    // centre runs from -1 to n, one cell further on every side.
    const Tile tiles[kTileCount] = {
        {ex - 1, n - ex + 1, ez - 1, n - ez + 1, tf, uEnd, uf, vEnd},
        {0, ex, ez - 1, n - ez + 1, 0.0f, tf, uf, vEnd},
        {n - ex, n, ez - 1, n - ez + 1, 1.0f - tf, 1.0f, uf, vEnd},
        {ex - 1, n - ex + 1, 0, ez, tf, uEnd, 0.0f, uf},
        {ex - 1, n - ex + 1, n - ez, n, tf, uEnd, 1.0f - uf, 1.0f},
        {0, ex, 0, ez, 0.0f, tf, 0.0f, uf},
        {0, ex, n - ez, n, 0.0f, tf, 1.0f - uf, 1.0f},
        {n - ex, n, 0, ez, 1.0f - tf, 1.0f, 0.0f, uf},
        {n - ex, n, n - ez, n, 1.0f - tf, 1.0f, 1.0f - uf, 1.0f},
    };
    for (int i = 0; i < kTileCount; ++i) {
        const Tile& tile = tiles[i];
        tileVertexBuffers[i] = BuildTile(tile.c0, tile.c1, tile.r0, tile.r1, tile.u0, tile.u1, tile.v0, tile.v1);
        // A tile without vertices keeps null index buffers as well.
        if (!tileVertexBuffers[i]) continue;
        const int columns = tile.c1 - tile.c0, rows = tile.r1 - tile.r0;
        topIndexBuffers[i] = BuildTileIndices(columns, rows, true);
        bottomIndexBuffers[i] = BuildTileIndices(columns, rows, false);
    }
    stream->GetStratusShader();
}

VertexBuffer* StratusCloud::BuildTile(int c0, int c1, int r0, int r1, float uFirst, float uLast, float vFirst,
                                      float vLast)
{
    const int columns = c1 - c0, rows = r1 - r0;
    // A strip needs two points each way; an edge band one column wide has
    // no area.
    if (columns < 2 || rows < 2) return nullptr;

    bool roundEarth = ConfigBool("stratus-round-earth", true) && layer->GetWrapAroundCamera();
    double radius = ConfigDouble("earth-radius-meters-polar", 6371000.0) * UnitScale;
    const double flat = cellX * 1.44;
    const double half = std::min(slabLength, slabWidth) * 0.5;
    const double altitude = layer->GetBaseAltitude(stream);
    if (layer->GetCurveTowardGround() && altitude > 0.0) {
        roundEarth = true;
        // The radius of the sphere that has fallen by the deck's altitude at half its shorter
        // side. An altitude of 1000 and a half side of 100000 give 5000500, and the drop at 100000
        // is then exactly 1000, down to the ground. A radius scale above 1 flattens the curve.
        radius = (altitude * altitude + half * half) / (2.0 * altitude) *
                 ConfigDouble("curve-toward-ground-radius-scale", 1.0);
    }
    const bool onlyCurveBottom = ConfigBool("stratus-only-curve-bottom", false);

    auto* buffer = new VertexBuffer(2 * columns * rows, RendererObjectName("StratusCloud::VertexBuffer"),
                                    stream->GetRenderer(), false);
    if (!buffer) return nullptr;
    if (!buffer->GetHandle() || !buffer->Lock()) return buffer;
    Vertex* vertices = buffer->GetVertices();
    const float du = (uLast - uFirst) / (columns - 1), dv = (vLast - vFirst) / (rows - 1);
    for (int i = 0; vertices && i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const double x = (c0 + j) * static_cast<double>(stepX) - halfLength;
            // Rows run down from +halfWidth while columns run up from -halfLength, so v grows as z
            // falls. GetFogFactorAt turns its row round for this reason.
            const double z = halfWidth - (r0 + i) * static_cast<double>(stepZ);
            // Flat within the first cells around the centre, then curving
            // faster than the earth so that the edge reaches the horizon.
            double drop = 0.0;
            if (roundEarth) {
                const double r = std::sqrt(x * x + z * z);
                double e = 0.0;
                // Stretches the distance beyond the flat part over the whole half side. With flat
                // at 28800 and half at 100000, r = 64400 gives 50000 and r = 100000 gives 100000.
                // A deck no wider than its flat part uses r itself, since the divisor would be
                // zero or negative.
                if (r >= flat) e = half > flat ? (r - flat) / (half - flat) * half : r;
                // Corners lie further out than half, and without this limit the root below could
                // be taken of a negative number.
                e = std::min(e, radius);
                drop = radius - std::sqrt(radius * radius - e * e);
            }
            Vertex& bottom = vertices[i * columns + j];
            Vertex& top = vertices[columns * rows + i * columns + j];
            for (Vertex* v : {&bottom, &top}) {
                v->x = static_cast<float>(x);
                v->z = static_cast<float>(z);
                v->w = 1.0f;
                v->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
                v->SetUV(uFirst + j * du, vFirst + i * dv);
            }
            bottom.y = static_cast<float>(-drop);
            // Both surfaces normally drop together, which keeps the thickness constant. With only
            // the bottom curved, the top stays level and the slab grows thicker outward.
            top.y = static_cast<float>(slabThickness - (onlyCurveBottom ? 0.0 : drop));
        }
    }
    buffer->Unlock();
    return buffer;
}

IndexBuffer* StratusCloud::BuildTileIndices(int columns, int rows, bool top)
{
    if (columns <= 0 || rows <= 1) return nullptr;
    // Each pair of rows takes two indices a column plus two that join it to the next pair. For 3
    // columns and 3 rows that is 2 * 4 * 2 = 16, and the bottom strip reads 0 3 1 4 2 5, 5 3, 3 6
    // 4 7 5 8, 8 8.
    const int count = (rows - 1) * (columns + 1) * 2;
    auto* buffer = new IndexBuffer(count, RendererObjectName("StratusCloud::IndexBuffer"), stream->GetRenderer(), false);
    if (!buffer) return nullptr;
    if (!buffer->GetHandle() || !buffer->Lock()) return buffer;
    unsigned* indices = buffer->GetIndices();
    // The top surface's vertices follow the bottom's, and its triangles turn
    // the other way, so that each surface faces away from the slab.
    const unsigned offset = top ? static_cast<unsigned>(columns * rows) : 0u;
    int k = 0;
    for (int i = 0; indices && i < rows - 1; ++i) {
        for (int j = 0; j < columns; ++j) {
            const unsigned lower = offset + static_cast<unsigned>(i * columns + j);
            const unsigned upper = lower + static_cast<unsigned>(columns);
            indices[k++] = top ? upper : lower;
            indices[k++] = top ? lower : upper;
        }
        // Repeating the last index and then the first of the next row makes triangles without
        // area, so one strip can jump between rows. Two extra indices, an even number, leave the
        // facing of the following triangles unchanged.
        indices[k] = indices[k - 1];
        ++k;
        if (i + 1 < rows - 1) {
            indices[k++] = offset + static_cast<unsigned>((top ? i + 2 : i + 1) * columns);
        } else {
            // The last row has no successor, so its end is repeated instead and the strip fills
            // the buffer to exactly count indices.
            indices[k] = indices[k - 1];
            ++k;
        }
    }
    buffer->Unlock();
    return buffer;
}

bool StratusCloud::UpdateForPass(int pass, const Vector3*, const Vector3* direction, const Color* lightColor, bool,
                                 Sky*, bool, Camera*, ThreadCameraStreamData* s)
{
    // The light is stored on every pass, while only pass 1 queues the slab.
    lightDirection = *direction;
    sunColor[0] = lightColor->r;
    sunColor[1] = lightColor->g;
    sunColor[2] = lightColor->b;
    if (pass == 1) {
        Renderer* renderer = s->GetRenderer();
        double density = 0.0, start = 0.0, end = 0.0;
        float rgba[4];
        renderer->GetFog(&density, &start, &end, rgba);
        // Inside thick fog the slab would not show.
        if (!(renderer->IsFogEnabled() && density > fogRenderCutoff)) renderer->AddRenderable(this);
    }
    return true;
}

Vector3* StratusCloud::GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* s)
{
    layer->GetNearestPlanePoint(&out->x, &out->y, &out->z, camera, s);
    return out;
}

double StratusCloud::GetDistance(const Vector3* eye, const Vector3* towardPoint, const Matrix4* modelview,
                                 bool rightHanded, bool byScreenDepth, Camera* camera, ThreadCameraStreamData* s)
{
    if (layer->GetWrapAroundCamera() || ConfigBool("stratus-force-planar-sort", false)) {
        const Matrix3& basis = camera->GetBasis3x3();
        const double h = ToLocal(basis, worldPosition).y;
        const double eyeHeight = ToLocal(basis, *eye).y;
        const double thickness = layer->GetThickness();
        // Inside the slab neither plane is a useful answer, so it sorts at the eye itself. An eye
        // exactly on a plane goes on to the ray test.
        if (eyeHeight > h && eyeHeight < h + thickness) return 0.0;
        const double toBase = SheetDistance(*eye, *towardPoint, h, basis, *modelview, rightHanded, byScreenDepth);
        const double toTop =
            SheetDistance(*eye, *towardPoint, h + thickness, basis, *modelview, rightHanded, byScreenDepth);
        // A plane the ray misses returns kSheetNotHit, so the other one wins. With planes at 1000
        // and 1500, an eye at 0 looking straight up gets 1000, and one at 2000 looking straight
        // down gets 500 from the top.
        return std::min(toBase, toTop);
    }
    Vector3 p;
    GetSortPosition(&p, camera, s);
    if (byScreenDepth) {
        const double z = modelview->MultiplyVector3(p).z;
        // A right-handed view looks along negative z, so the sign is turned to make depth positive
        // in front of the camera.
        return rightHanded ? -z : z;
    }
    return (p - *eye).Length();
}

void StratusCloud::GetSize(double* sizeX, double* sizeZ, double* sizeY) const
{
    *sizeX = slabLength;
    *sizeZ = slabWidth;
    *sizeY = slabThickness;
}

float StratusCloud::GetFogFactorAt(const Vector3& worldPoint, ThreadCameraStreamData* s)
{
    CloudLayerTcsUserData* data = layer->FindStreamData(s ? s : stream);
    if (!data) return 0.0f;
    const double scud = ConfigDouble("stratus-scud-thickness", 100.0) * UnitScale;
    const Matrix3& frame = layer->GetFrameBasis(data);
    const Vector3 p = ToLocal(frame, worldPoint);
    const Vector3 c = ToLocal(frame, worldPosition);
    const double base = layer->GetWorkingBaseAltitude();
    const double top = base + slabThickness;
    // This also protects the division by scud below: with a scud thickness of 0, every point
    // outside the slab has already left here.
    if (p.y < base - scud || p.y > top + scud) return 0.0f;
    const bool wraps = layer->GetWrapAroundCamera();
    if (!wraps && (std::fabs(p.x - c.x) > layer->GetBaseLength() * 0.5 ||
                   std::fabs(p.z - c.z) > layer->GetBaseWidth() * 0.5))
        return 0.0f;

    // Through the scud: from 1 at the slab to 0 a scud thickness away.
    double m = 0.0;
    // With the base at 1000 and a scud of 100, a point at 950 gets m = 0.5 and so half the fog.
    // Inside a slab of partial coverage m stays 0, which means full fog unless the coverage
    // texture is consulted below.
    if (p.y < base) m = (base - p.y) / scud;
    else if (p.y > top) m = (p.y - top) / scud;
    else if (coverage >= 1.0) return 1.0f;

    if (handleBrokenVisibility && cellX > 0.0 && cellZ > 0.0 && textureWidth > 0 && textureHeight > 0) {
        double tx, z;
        if (wraps) {
            tx = std::fmod(c.x + p.x, cellX);
            z = c.z + p.z;
        } else {
            // Measured from the deck's low corner, where a repeat begins: 45000 along x with cells
            // of 20000 leaves 5000, or 0.25 of the texture.
            tx = std::fmod(p.x - (c.x - layer->GetBaseLength() * 0.5), cellX);
            z = p.z - (c.z - layer->GetBaseWidth() * 0.5);
        }
        double tz = std::fmod(z, cellZ) / cellZ;
        tx /= cellX;
        // fmod keeps the sign of its dividend, so points on the negative side are moved up into
        // 0..1.
        if (tx < 0.0) tx += 1.0;
        if (tz < 0.0) tz += 1.0;
        const long row = static_cast<long>((1.0 - tz) * textureHeight);
        const long column = static_cast<long>(textureWidth * tx);
        const long index = row * textureWidth + column;
        // The centre tile's copy serves the whole deck, the edge bands included. An empty copy or
        // an index outside it counts as no coverage.
        const WkVector<unsigned char>& copy = coverageCopies[0];
        const double value = index >= 0 && index < static_cast<long>(copy.size()) ? copy[index] : 0.0;
        // A texel of 128 halfway through the scud gives 128 / 255 * 0.5, about 0.25.
        return static_cast<float>(value / 255.0 * (1.0 - m));
    }
    return static_cast<float>(1.0 - m);
}

} // namespace Welkara
