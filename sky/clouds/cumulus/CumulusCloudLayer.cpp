// A cumulus deck's settings, its seeding with generated or pre-made clouds,
// single clouds added by the host, and its per-stream luminance texture.
#include "CumulusCloudLayer.h"

#include "CloudDistributor.h"
#include "CloudGenerator.h"
#include "CumulusCloud.h"
#include "SeedingShortfall.h"
#include "clouds/CloudGrowthFrame.h"
#include "clouds/LocalFrame.h"

#include "core/BoundedSetting.h"
#include "core/ConfigValue.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <HalvanePlatform/Heap.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

CumulusCloudLayerTcsUserData::~CumulusCloudLayerTcsUserData()
{
    Release();
}

// Asks only for a renderer that already exists, so tearing down a stream that never drew creates
// none. The handles are cleared whether or not there was one, so a second call, from the
// destructor or the next CreateLuminanceTexture, finds nothing to release.
void CumulusCloudLayerTcsUserData::Release()
{
    Renderer* renderer = stream ? stream->GetRendererIfCreated() : nullptr;
    if (renderer && luminanceTexture) renderer->ReleaseTexture(luminanceTexture);
    if (renderer && renderTarget) renderer->ReleaseRenderTarget(renderTarget);
    luminanceTexture = nullptr;
    renderTarget = nullptr;
}

CumulusCloudLayer::CumulusCloudLayer(const FrameContext* context)
    : CloudDeck(context)
{
    // The deck's colour tints its puffs' sky light as well as the sun's.
    overrideReach = OverrideReach::kDirectAndAmbient;
    Configuration::GetBool("render-offscreen", offscreen);
    offscreen = false;
}

void CumulusCloudLayer::ReadTypeSettings(const char* name, bool generated)
{
    typeName = name ? name : "";
    // Checked before anything is replaced. Each key is the type name with the key's own ending
    // joined on, so the endings carry their leading hyphen.
    for (const char* key : CumulusCloudParameters::kRequiredKeys) RequireSetting(typeName + key);
    if (generated) {
        RequireSetting(typeName + "-generation-model");
        RequireSetting(typeName + "-distribution-model");
    }
    parameters.ReadSettings(typeName.c_str());
    // Both pointers start out null and are replaced here, so the settings can be read again for
    // another type without leaking the earlier pair.
    delete generator;
    delete distributor;
    generator = CreateCloudGenerator(typeName.c_str());
    distributor = CreateCloudDistributor(typeName.c_str());
    Configuration::GetBool("use-vrml-cloud-format", useVrmlFormat);
}

// Checks all three values before storing any, so a refusal leaves the deck as it was. A time step
// of 0 or less is not checked at all, because it means keep the present one.
bool CumulusCloudLayer::SetGrowthAnimation(double spinRate, bool grow, int initialEvolveSteps, int timeStepInterval)
{
    if (!CumulusCloudParameters::IsSpinRate(spinRate) ||
        !CumulusCloudParameters::IsInitialEvolveCount(initialEvolveSteps) ||
        (timeStepInterval > 0 && !CumulusCloudParameters::IsTimeStepInterval(timeStepInterval)))
        return false;
    maxSpinRate = spinRate;
    // Other types take the spin rate alone and still report success; their growth flag, steps and
    // time step stay untouched.
    if (type != CloudType::CumulusCongestus && type != CloudType::CumulusCongestusHiRes) return true;
    growthAnimation = grow;
    if (initialEvolveSteps > 0) parameters.initialEvolveSteps = initialEvolveSteps;
    if (timeStepInterval > 0) parameters.timeStepInterval = timeStepInterval;
    return true;
}

void CumulusCloudLayer::DeleteClouds(ThreadCameraStreamData* stream)
{
    // The cells are added up first, since the clouds are gone after the base call. A single cloud
    // of 128 x 128 x 64 voxels makes 1048576 cells and already reaches the threshold.
    double cells = 0.0;
    if (const CloudLayerTcsUserData* data = FindStreamData(ResolveStream(stream)))
        for (const Cloud* cloud : data->clouds) cells += static_cast<const CumulusCloud*>(cloud)->GetCellCount();
    CloudDeck::DeleteClouds(stream);
    if (cells >= kGiveBackVoxels) Platform::HeapGiveBack();
}

void CumulusCloudLayer::ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream)
{
    CloudDeck::ApplyWindDisplacement(dx, dy, dz, stream);
    // The running sum is what GetLuminanceTextureMatrix shifts by on a deck that wraps around the
    // camera, so each displacement has to pass through here.
    windDisplacement += Vector3(dx, dy, dz);
}

void CumulusCloudLayer::Update(bool geocentric, const FrameContext* context, unsigned nowMs, Camera* camera,
                               ThreadCameraStreamData* stream)
{
    CloudDeck::Update(geocentric, context, nowMs, camera, stream);
    if (CloudLayerTcsUserData* data = FindStreamData(ResolveStream(stream)))
        for (Cloud* cloud : data->clouds) static_cast<CumulusCloud*>(cloud)->ReleaseIdleCard();
}

// Makes the record on the first request and finds the same one afterwards. The cast holds only as
// long as the deck keeps no other kind of record in a stream.
CumulusCloudLayerTcsUserData* CumulusCloudLayer::GetStreamUserData(ThreadCameraStreamData* stream)
{
    if (!stream) return nullptr;
    if (auto* data = static_cast<CumulusCloudLayerTcsUserData*>(FindUserData(stream))) return data;
    auto* data = new CumulusCloudLayerTcsUserData(stream);
    if (data) KeepUserData(stream, data);
    return data;
}

void CumulusCloudLayer::CreateLuminanceTexture(ThreadCameraStreamData* stream)
{
    CumulusCloudLayerTcsUserData* data = GetStreamUserData(stream);
    if (!data) return;
    // A texture of an earlier seeding is released, not leaked.
    data->Release();
    // 16 MB at most: a side of 2147483647 ended the host, and one of 46341
    // left GL_INVALID_VALUE.
    const int dimension = BoundedConfigInt("shadow-map-dimension", 512, 1, 4096);
    stream->GetRenderer()->CreateLuminanceTexture(dimension, dimension, &data->luminanceTexture,
                                                  RendererObjectName("Welkara::Cumulus Cloud Luminance Texture"));
}

bool CumulusCloudLayer::GetLuminanceTextureMatrix(int textureUnit, Matrix4* out, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    // Looks the record up without making one, so asking for the matrix of a stream that was never
    // seeded leaves no empty record behind.
    CumulusCloudLayerTcsUserData* data = s ? static_cast<CumulusCloudLayerTcsUserData*>(FindUserData(s)) : nullptr;
    if (!data || !data->luminanceTexture) return false;
    s->GetRenderer()->EnableTexture(data->luminanceTexture, textureUnit);
    double tx = 0.0, tz = 0.0;
    // A wrapping deck shifts by the wind it has gathered: a displacement of 300 along x gives tx =
    // -300. Any other deck shifts by how far it has moved from the luminance origin: an origin at
    // 1000 and a deck now at 1200 give tx = -200.
    if (wrapAroundCamera) {
        tx = -windDisplacement.x;
        tz = -windDisplacement.z;
    } else {
        double east = 0.0, south = 0.0;
        GetLayerPosition(&east, &south, s);
        tx = luminanceOrigin.x - east;
        tz = luminanceOrigin.z - south;
    }
    // The offset sits in the last column, so for column vectors the product below moves a point
    // first and maps it onto the texture second. Height is not shifted.
    const Matrix4 translation(1.0, 0.0, 0.0, tx,
                              0.0, 1.0, 0.0, 0.0,
                              0.0, 0.0, 1.0, tz,
                              0.0, 0.0, 0.0, 1.0);
    *out = luminanceMatrix * translation;
    return true;
}

void* CumulusCloudLayer::GetCloudTexture(ThreadCameraStreamData* stream)
{
    if (deckTextureName.empty()) return nullptr;
    ThreadCameraStreamData* s = TextureStream(context, ResolveStream(stream));
    MetaballTextureManager* textures = s ? s->GetMetaballTextureManager() : nullptr;
    return textures ? textures->GetAtlasTexture(deckTextureName) : nullptr;
}

bool CumulusCloudLayer::SetupDrawState(int, const Vector3*, const Color*, ThreadCameraStreamData* stream)
{
    Renderer* renderer = ResolveStream(stream)->GetRenderer();
    renderer->EnableBlending(1, 5, false);
    // Puffs are hidden by nearer opaque things but leave no depth of their own; written depth
    // would let one translucent puff cut away those drawn behind it later.
    renderer->EnableDepthReads(true);
    renderer->EnableDepthWrites(false);
    renderer->EnableTexture2D(true);
    renderer->EnableLighting(false);
    return true;
}

namespace {

// Whether the stream's puff billboards carry their spin for the billboard
// program, and whether it draws cumulus clouds bindless.
void ReadBillboardAbilities(ThreadCameraStreamData* stream, bool* shaderLayout, bool* bindlessIndirect)
{
    BillboardShader* shader = stream->GetBillboardShader(false);
    *shaderLayout = shader && shader->GetShader();
    *bindlessIndirect = stream->CanDrawCumulusBindlessIndirect();
}

} // namespace

// What a growth keeps between its steps.
struct CumulusCloudLayer::Growth {
    // Owns whatever clouds are still listed, so a growth dropped halfway takes them along.
    // FinishClouds empties the list before deleting the growth, because by then the clouds have
    // been handed to the stream.
    ~Growth()
    {
        for (CumulusCloud* cloud : clouds) delete cloud;
    }

    bool shaderLayout = false;
    bool bindlessIndirect = false;
    int extraRuns = 1;
    double precision = 0.05;
    // The grid cells of the clouds made; once the next cloud would pass the
    // allowance the deck is full, and the shortfall says so.
    double cells = 0.0;
    // Set by GrowClouds from VoxelAllowance before the first cloud is made; at 0 any cloud with
    // cells would count as one too many.
    double allowance = 0.0;
    bool full = false;
    std::string shortfall;
    // The clouds made, placed and evolved, in order.
    WkVector<CumulusCloud*> clouds;
};

// Has to stand below the definition of Growth: deleting it while the type is incomplete would not
// run its destructor, and the clouds it holds would be lost.
CumulusCloudLayer::~CumulusCloudLayer()
{
    delete generator;
    delete distributor;
    delete growth;
}

CumulusCloud* CumulusCloudLayer::MakeCloud(ThreadCameraStreamData* stream)
{
    bool shaderLayout = false, bindlessIndirect = false;
    if (growth) {
        shaderLayout = growth->shaderLayout;
        bindlessIndirect = growth->bindlessIndirect;
    } else {
        ReadBillboardAbilities(stream, &shaderLayout, &bindlessIndirect);
    }
    // One draw is spent on each cloud before its class is asked for it. Adding or dropping a draw
    // here shifts the random sequence, and with it the clouds that follow.
    const double random = GetRandomNumberGenerator()->UniformRandomDouble();
    return CreateCloud(random, shaderLayout, bindlessIndirect, stream);
}

void CumulusCloudLayer::ApplyWind(CumulusCloud* cloud, const CloudGrowthFrame& frame, ThreadCameraStreamData* stream)
{
    // Toward where the wind and the deck's own drift carry the deck, with
    // the signs AtmosphericConditions::ApplyWindDrift moves it by: the top
    // leans downwind.
    const double radians = DegreesToRadians(frame.windDirection);
    // With no drift and a wind speed of 10, direction 0 gives (0, 0, 10) and direction 90 gives
    // (-10, 0, 0), apart from rounding.
    const Vector3 local(-(std::sin(radians) * frame.windSpeed + driftX), 0.0,
                        std::cos(radians) * frame.windSpeed + driftZ);
    cloud->ApplyShear(ToWorld(local, frame.basis), stream);
}

void CumulusCloudLayer::NoteSize(CumulusCloud* cloud)
{
    double w = 0.0, d = 0.0, h = 0.0;
    cloud->GetSize(&w, &d, &h);
    tallest = std::max(tallest, h);
    widest = std::max(widest, std::max(w, d));
}

void CumulusCloudLayer::Evolve(CumulusCloud* cloud, ThreadCameraStreamData* stream)
{
    // Voxels without flags that cannot turn to cloud are dropped before the steps, which then have
    // fewer to visit. StepAutomaton jumps over the draws of a missing voxel, so the others still
    // get the same random numbers.
    cloud->ReleaseBarrenVoxels();
    // Grown without slots: only the voxels drawn at the end take theirs.
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    // Calls GrowthStep directly instead of UpdateGrowth, so the steps run back to back without
    // waiting for the fade time, and also on a deck whose growth animation is off.
    for (int i = 0; i < parameters.initialEvolveSteps; ++i) cloud->GrowthStep(0, random, nullptr, stream);
}

// From here on the growth owns the cloud, until FinishClouds passes it to the stream.
void CumulusCloudLayer::KeepGrown(CumulusCloud* cloud)
{
    growth->clouds.push_back(cloud);
}

void CumulusCloudLayer::Join(const FrameContext& context, CumulusCloud* cloud, ThreadCameraStreamData* stream)
{
    cloud->TakeFogRefreshSlot(stream);
    // Asked before the vertices are made, so a cloud that is not taken gets no billboards and no
    // finish.
    if (!AddCloud(cloud, stream)) return;
    cloud->AttachBillboards(stream->GetBillboardBufferProvider());
    cloud->FinishCreation(&context, stream);
}

void CumulusCloudLayer::ResetCoverageGrid()
{
    // A voxel's cells, or larger ones over a deck that would need more than
    // kMaxCoverageCells of them.
    const double d = parameters.voxelDimension;
    // A deck of 100000 x 100000 with voxels of 10 would need 100 million cells; the square root
    // gives a side of about 24.4 instead, and so about 4096 x 4096 cells. With voxels of 100 the
    // voxel size wins, and the grid is 1000 x 1000.
    coverageCell = d > 0.0 ? std::max(d, std::sqrt(baseLength * baseWidth / kMaxCoverageCells)) : 0.0;
    const double columns = coverageCell > 0.0 ? baseLength / coverageCell : 0.0;
    const double rows = coverageCell > 0.0 ? baseWidth / coverageCell : 0.0;
    // A deck narrower than a cell has none, however long.
    gridColumns = static_cast<std::int32_t>(std::min(columns, kMaxCoverageCells));
    gridRows = static_cast<std::int32_t>(std::min(rows, kMaxCoverageCells));
    // Fits in 32 bits because the cell side above keeps the product within kMaxCoverageCells.
    gridCells = gridColumns * gridRows;
    coverageGrid.assign(static_cast<std::size_t>(gridCells), 0);
    coveredCells = 0;
}

// An empty grid counts as uncovered instead of dividing by zero. The counters outlive the grid
// itself, so this still answers after GrowClouds has let the cells go.
float CumulusCloudLayer::GetCoverage() const
{
    return gridCells > 0 ? static_cast<float>(coveredCells) / static_cast<float>(gridCells) : 0.0f;
}

void CumulusCloudLayer::MarkCoverage(CumulusCloud* cloud, const CloudGrowthFrame& frame)
{
    const double d = coverageCell;
    if (!(d > 0.0) || gridCells <= 0) return;
    const Vector3 local = ToLocal(frame.basis, cloud->worldPosition);
    // Measured from the deck's low corner in cells, so 0 is the first column and gridColumns is
    // one past the last.
    const double cx = (local.x - (frame.centerX - baseLength * 0.5)) / d;
    const double cz = (local.z - (frame.centerZ - baseWidth * 0.5)) / d;
    double w = 0.0, depthSize = 0.0, h = 0.0;
    cloud->GetSize(&w, &depthSize, &h);
    // A NaN would pass through the clamps below, and converting it to int is undefined.
    if (!std::isfinite(cx) || !std::isfinite(cz)) return;
    // The footprint's whole cells each way from the cell under the centre,
    // walked only where they lie on the grid: a cloud far wider than the
    // deck (a height factor of 1e9 made them so) walked billions of cells
    // off it, and in int its count would not fit.
    const double ci = std::trunc(cx), cj = std::trunc(cz);
    // A width of 9 cells gives a half of 4, so a centre in column 20 marks columns 16 to 23. A
    // footprint under 2 cells wide has a half of 0 and marks nothing.
    const double halfW = std::floor(std::trunc(w / d) / 2.0), halfD = std::floor(std::trunc(depthSize / d) / 2.0);
    const double columns = gridColumns, rows = gridRows;
    const int iBegin = static_cast<int>(std::clamp(ci - halfW, 0.0, columns));
    const int iEnd = static_cast<int>(std::clamp(ci + halfW, 0.0, columns));
    const int jBegin = static_cast<int>(std::clamp(cj - halfD, 0.0, rows));
    const int jEnd = static_cast<int>(std::clamp(cj + halfD, 0.0, rows));
    for (int i = iBegin; i < iEnd; ++i)
        for (int j = jBegin; j < jEnd; ++j) {
            unsigned char& cell = coverageGrid[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * gridColumns];
            // Counts a cell only the first time it is marked, so overlapping clouds do not raise
            // the coverage twice.
            if (!cell) ++coveredCells;
            cell = 1;
        }
}

void CumulusCloudLayer::AddGeneratedCloud(double w, double d, double h)
{
    const double voxel = parameters.voxelDimension;
    // Written as a negated test so that a NaN size is turned away along with one no larger than a
    // voxel.
    if (!(w > voxel && d > voxel && h > voxel)) return;
    // Where pre-made files give a cloud, the generator's size goes unused and 0 asks for no
    // scaling; the generator then only decides how many clouds are tried.
    if (AddPremadeCloud(0.0)) return;

    ThreadCameraStreamData* s = GetGrowthStream();
    const CloudGrowthFrame& frame = *GetGrowthFrame();
    parameters.width = w;
    parameters.depth = d;
    parameters.height = h;
    parameters.maxSpinRate = maxSpinRate;
    CumulusCloud* cloud = MakeCloud(s);
    if (!cloud) return;
    cloud->CreateVoxels(parameters, *GetGrowthContext(), s);
    const double cells = cloud->GetCellCount();
    // The cell count is known only once the voxels exist, so the cloud is made first and thrown
    // away if it does not fit. Filling the allowance exactly is allowed. The full flag ends both
    // loops in GrowClouds, even if a smaller cloud might still fit.
    if (growth->cells + cells > growth->allowance) {
        delete cloud;
        growth->full = true;
        return;
    }
    // Cells and size are counted before a place is sought, so a cloud the distributor turns down
    // has still used its share of the allowance.
    growth->cells += cells;
    NoteSize(cloud);
    ApplyWind(cloud, frame, s);
    if (!distributor->PlaceCloud(cloud, parameters.minimumCloudDistanceScale, GetRandomNumberGenerator(), s)) {
        delete cloud;
        return;
    }
    // Reads the cloud's world position, so it has to follow the placing.
    MarkCoverage(cloud, frame);
    // The costly steps come last, so a cloud that found no place is never grown.
    Evolve(cloud, s);
    // The deck's own clouds keep only what they draw unless the deck grows on.
    if (!growthAnimation) cloud->ReleaseUndrawnVoxels();
    KeepGrown(cloud);
}

double CumulusCloudLayer::VoxelAllowance() const
{
    // Up to 20 initial steps leave the whole budget of 4194304 cells; 40 steps leave half,
    // 2097152. The maximum also keeps a step count of 0 from dividing by zero.
    return maxDeckVoxels * kBudgetSteps / std::max(kBudgetSteps, parameters.initialEvolveSteps);
}

bool CumulusCloudLayer::SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream)
{
    return SeedInSteps(context, stream);
}

bool CumulusCloudLayer::PrepareGrowth(const FrameContext*, ThreadCameraStreamData* s)
{
    // A growth that was prepared but never finished goes here, together with the clouds it made.
    delete growth;
    growth = new Growth();
    ReadBillboardAbilities(s, &growth->shaderLayout, &growth->bindlessIndirect);
    Configuration::GetInt("cumulus-max-extra-generation-runs", growth->extraRuns);
    growth->precision = ConfigDouble("cumulus-density-precision", 0.05);
    offscreen = false;
    FindPremadeCloudFiles();
    return true;
}

void CumulusCloudLayer::GrowClouds()
{
    // Without a prepared growth, or before ReadTypeSettings has made the generator and
    // distributor, nothing is grown.
    if (!growth || !generator || !distributor) return;
    const CloudGrowthFrame& frame = *GetGrowthFrame();
    generator->SetLayerArea(baseLength * baseWidth);
    generator->SetCoverageTarget(density);
    distributor->Initialize(Vector3(frame.centerX - baseLength * 0.5, frame.altitude, frame.centerZ - baseWidth * 0.5),
                            Vector3(frame.centerX + baseLength * 0.5, frame.altitude + thickness,
                                    frame.centerZ + baseWidth * 0.5),
                            parameters.voxelDimension);
    generator->Reset();
    tallest = widest = 0.0;
    ResetCoverageGrid();
    // Taken anew for each growth, because SetGrowthAnimation may have changed the initial steps
    // since the last one.
    growth->allowance = VoxelAllowance();

    RandomNumberGenerator* random = GetRandomNumberGenerator();
    double w = 0.0, d = 0.0, h = 0.0;
    while (!growth->full && generator->GetNextCloud(&w, &d, &h, random)) AddGeneratedCloud(w, d, h);

    for (int run = 0; !growth->full;) {
        // A density of 0.5 with a precision of 0.05 is good enough at a coverage of 0.475. The run
        // is counted before the comparison, so 1 extra run allows exactly one more pass and 0
        // allows none.
        if ((1.0 - growth->precision) * density <= GetCoverage() || ++run > growth->extraRuns) break;
        generator->Reset();
        while (!growth->full && generator->GetNextCloud(&w, &d, &h, random)) {
            AddGeneratedCloud(w, d, h);
            // Within an extra run the goal is the full density, not the relaxed one that decides
            // whether a run starts.
            if (density <= GetCoverage()) break;
        }
    }
    if (growth->full)
        growth->shortfall = DescribeShortfall({typeName, baseLength, baseWidth, density, GetCoverage(),
                                               growth->clouds.size(), growth->cells, maxDeckVoxels, growth->allowance,
                                               kBudgetSteps, parameters.initialEvolveSteps});
    // The cells serve only the seeding and can take 16 MB, so they are let go; clearing alone
    // would keep the memory.
    coverageGrid.clear();
    coverageGrid.shrink_to_fit();
}

bool CumulusCloudLayer::FinishClouds(const FrameContext* context, ThreadCameraStreamData* s)
{
    if (!growth) return false;
    s->SetForceImmediate(true);
    // Clouds the stream still holds from before go here, just ahead of the new ones, which wait in
    // the growth and are not touched.
    DeleteClouds(s);
    CreateLuminanceTexture(s);
    // The texture of binary pre-made clouds, at once for a stream that asks so.
    if (!deckTextureName.empty() && s->GetStreamFlag()) GetCloudTexture(s);
    // The puffs' corners go to each vertex buffer in one upload.
    BillboardBufferProvider* provider = s->GetBillboardBufferProvider();
    if (provider) provider->OpenBatch();
    for (CumulusCloud* cloud : growth->clouds) Join(*context, cloud, s);
    if (provider) provider->CloseBatch();
    // Must come before the delete below: the growth's destructor would otherwise delete clouds
    // that have just been joined to the stream.
    growth->clouds.clear();
    // Overwritten at each finish, so a note from an earlier seeding does not outlast it.
    seedingShortfall = growth->shortfall;
    delete growth;
    growth = nullptr;
    s->SetForceImmediate(false);
    return true;
}

bool CumulusCloudLayer::AddCloudAt(const FrameContext& context, const Vector3& position, const Vector3& size,
                                   ThreadCameraStreamData* stream)
{
    if (!IsRendererInitialized(&context, stream)) return false;
    const double voxel = parameters.voxelDimension;
    // Written so that a NaN fails each test.
    const bool inside = std::fabs(position.x) <= baseLength * 0.5 && std::fabs(position.z) <= baseWidth * 0.5 &&
                        position.y >= 0.0 && position.y <= kMaxThickness;
    const bool sized = size.x >= voxel && size.y >= voxel && size.z >= voxel && size.x <= kMaxBaseSize &&
                       size.y <= kMaxThickness && size.z <= kMaxBaseSize;
    if (!inside || !sized) return false;
    ThreadCameraStreamData* s = ResolveStream(stream);
    // The stream needs the deck's record before any work is done, since that is where the cloud
    // will be kept.
    if (!GetStreamData(s)) return false;
    // Built on the spot for this one cloud, as the frame of a seeding belongs to its growth.
    const CloudGrowthFrame frame(*this, context, s);

    parameters.width = size.x;
    parameters.height = size.y;
    parameters.depth = size.z;
    parameters.maxSpinRate = maxSpinRate;
    CumulusCloud* cloud = MakeCloud(s);
    if (!cloud) return false;
    // Neither the cell allowance nor the coverage grid is consulted here; the size limits above
    // are what bound the cloud.
    cloud->CreateVoxels(parameters, context, s);
    ApplyWind(cloud, frame, s);
    // The caller's point is relative to the deck's centre and base, so both are added before
    // turning it into world axes.
    const Vector3 local(position.x + frame.centerX, position.y + frame.altitude, position.z + frame.centerZ);
    cloud->SetWorldPosition(ToWorld(local, frame.basis));
    cloud->needsReposition = true;
    cloud->layerOffset = position;
    // Unlike a seeded cloud, this one keeps its undrawn voxels even when the deck does not grow.
    Evolve(cloud, s);
    Join(context, cloud, s);
    return true;
}

} // namespace Welkara
