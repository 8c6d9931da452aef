// A cumulus deck's settings, its seeding with generated or pre-made clouds,
// single clouds added by the host, and its per-stream luminance texture.
#include "CumulusCloudLayer.h"

#include "CloudDistributor.h"
#include "CloudGenerator.h"
#include "CumulusCloud.h"
#include "LocalFrame.h"

#include "ConfigValue.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/BillboardShader.h>
#include <Welkara/CloudLayerTcsUserData.h>
#include <Welkara/CloudType.h>
#include <Welkara/MathFunctions.h>
#include <Welkara/MetaballTextureManager.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cmath>

namespace Welkara {

CumulusCloudLayerTcsUserData::~CumulusCloudLayerTcsUserData()
{
    Release();
}

void CumulusCloudLayerTcsUserData::Release()
{
    Renderer* renderer = stream ? stream->GetRendererIfCreated() : nullptr;
    if (renderer && luminanceTexture) renderer->ReleaseTexture(luminanceTexture);
    if (renderer && renderTarget) renderer->ReleaseRenderTarget(renderTarget);
    luminanceTexture = nullptr;
    renderTarget = nullptr;
}

CumulusCloudLayer::CumulusCloudLayer(Atmosphere* owner)
    : CloudLayer(owner)
{
    Configuration::GetBool("render-offscreen", offscreen);
    offscreen = false;
}

CumulusCloudLayer::~CumulusCloudLayer()
{
    delete generator;
    delete distributor;
}

void CumulusCloudLayer::ReadTypeSettings(const char* name)
{
    typeName = name ? name : "";
    parameters.ReadSettings(typeName.c_str());
    delete generator;
    delete distributor;
    generator = CreateCloudGenerator(typeName.c_str());
    distributor = CreateCloudDistributor(typeName.c_str());
    Configuration::GetBool("use-vrml-cloud-format", useVrmlFormat);
}

void CumulusCloudLayer::SetGrowthAnimation(double spinRate, bool grow, int initialEvolveSteps, int timeStepInterval)
{
    maxSpinRate = spinRate;
    if (type != CloudType::CumulusCongestus && type != CloudType::CumulusCongestusHiRes) return;
    growthAnimation = grow;
    if (initialEvolveSteps > 0) parameters.initialEvolveSteps = initialEvolveSteps;
    if (timeStepInterval > 0) parameters.timeStepInterval = timeStepInterval;
}

void CumulusCloudLayer::ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream)
{
    CloudLayer::ApplyWindDisplacement(dx, dy, dz, stream);
    windDisplacement += Vector3(dx, dy, dz);
}

CumulusCloudLayerTcsUserData* CumulusCloudLayer::GetStreamUserData(ThreadCameraStreamData* stream)
{
    if (!stream) return nullptr;
    if (auto* data = static_cast<CumulusCloudLayerTcsUserData*>(stream->GetUserData(this))) return data;
    auto* data = new CumulusCloudLayerTcsUserData(stream);
    if (data) stream->SetUserData(this, data);
    return data;
}

void CumulusCloudLayer::CreateLuminanceTexture(ThreadCameraStreamData* stream)
{
    CumulusCloudLayerTcsUserData* data = GetStreamUserData(stream);
    if (!data) return;
    // A texture of an earlier seeding is released, not leaked.
    data->Release();
    int dimension = 512;
    Configuration::GetInt("shadow-map-dimension", dimension);
    stream->GetRenderer()->CreateLuminanceTexture(dimension, dimension, &data->luminanceTexture,
                                                  RendererObjectName("Welkara::Cumulus Cloud Luminance Texture"));
}

bool CumulusCloudLayer::GetLuminanceTextureMatrix(int textureUnit, Matrix4* out, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CumulusCloudLayerTcsUserData* data = s ? static_cast<CumulusCloudLayerTcsUserData*>(s->GetUserData(this)) : nullptr;
    if (!data || !data->luminanceTexture) return false;
    s->GetRenderer()->EnableTexture(data->luminanceTexture, textureUnit);
    double tx = 0.0, tz = 0.0;
    if (wrapAroundCamera) {
        tx = -windDisplacement.x;
        tz = -windDisplacement.z;
    } else {
        double east = 0.0, south = 0.0;
        GetLayerPosition(&east, &south, s);
        tx = luminanceOrigin.x - east;
        tz = luminanceOrigin.z - south;
    }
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
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (AreTexturesShared() && atmosphere && atmosphere->GetDefaultStream()) s = atmosphere->GetDefaultStream();
    MetaballTextureManager* textures = s ? s->GetMetaballTextureManager() : nullptr;
    return textures ? textures->GetAtlasTexture(deckTextureName) : nullptr;
}

bool CumulusCloudLayer::SetupDrawState(int, const Vector3*, const Color*, ThreadCameraStreamData* stream)
{
    Renderer* renderer = ResolveStream(stream)->GetRenderer();
    renderer->EnableBlending(1, 5, false);
    renderer->EnableDepthReads(true);
    renderer->EnableDepthWrites(false);
    renderer->EnableTexture2D(true);
    renderer->EnableLighting(false);
    return true;
}

CumulusCloud* CumulusCloudLayer::MakeCloud(Atmosphere& owner, ThreadCameraStreamData* stream)
{
    BillboardShader* shader = stream->GetBillboardShader(false);
    const bool shaderLayout = shader && shader->GetShader();
    const double random = GetRandomNumberGenerator()->UniformRandomDouble();
    return CreateCloud(random, shaderLayout, stream->CanDrawCumulusBindlessIndirect(), stream);
}

void CumulusCloudLayer::ApplyWind(Atmosphere& owner, CumulusCloud* cloud, ThreadCameraStreamData* stream)
{
    double speed = 0.0, direction = 0.0;
    if (AtmosphericConditions* conditions = owner.GetConditions())
        conditions->GetWindAtAltitude(&speed, &direction, GetBaseAltitude(stream));
    const double radians = DegreesToRadians(direction);
    const Vector3 local(std::sin(radians) * speed + driftX, 0.0, std::cos(radians) * speed + driftZ);
    cloud->ApplyShear(ToWorld(local, stream->GetCamera()->GetBasis3x3()), stream);
}

void CumulusCloudLayer::NoteSize(CumulusCloud* cloud)
{
    double w = 0.0, d = 0.0, h = 0.0;
    cloud->GetSize(&w, &d, &h);
    tallest = std::max(tallest, h);
    widest = std::max(widest, std::max(w, d));
}

void CumulusCloudLayer::AddAndEvolve(Atmosphere& owner, CumulusCloud* cloud, ThreadCameraStreamData* stream)
{
    if (!AddCloud(cloud, stream)) return;
    cloud->ReleaseBarrenVoxels();
    // Grown without slots: only the voxels drawn at the end take theirs.
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    for (int i = 0; i < parameters.initialEvolveSteps; ++i) cloud->GrowthStep(0, random, nullptr, stream);
    cloud->AttachBillboards(stream->GetBillboardBufferProvider());
    cloud->FinishCreation(&owner, stream);
}

void CumulusCloudLayer::ResetCoverageGrid()
{
    const double d = parameters.voxelDimension;
    gridColumns = d > 0.0 ? static_cast<std::int32_t>(baseLength / d) : 0;
    gridRows = d > 0.0 ? static_cast<std::int32_t>(baseWidth / d) : 0;
    if (gridColumns < 0 || gridRows < 0) gridColumns = gridRows = 0;
    gridCells = gridColumns * gridRows;
    coverageGrid.assign(static_cast<std::size_t>(gridCells), 0);
    coveredCells = 0;
}

float CumulusCloudLayer::GetCoverage() const
{
    return gridCells > 0 ? static_cast<float>(coveredCells) / static_cast<float>(gridCells) : 0.0f;
}

void CumulusCloudLayer::MarkCoverage(CumulusCloud* cloud, ThreadCameraStreamData* stream)
{
    const double d = parameters.voxelDimension;
    if (!(d > 0.0) || gridCells <= 0) return;
    CloudLayerTcsUserData* data = GetStreamData(stream);
    const Vector3 local = ToLocal(stream->GetCamera()->GetBasis3x3(), cloud->worldPosition);
    const double cx = (local.x - (data->centerX - baseLength * 0.5)) / d;
    const double cz = (local.z - (data->centerZ - baseWidth * 0.5)) / d;
    double w = 0.0, depthSize = 0.0, h = 0.0;
    cloud->GetSize(&w, &depthSize, &h);
    const int nw = static_cast<int>(w / d), nd = static_cast<int>(depthSize / d);
    const int i0 = static_cast<int>(cx), j0 = static_cast<int>(cz);
    for (int i = i0 - nw / 2; i < i0 + nw / 2; ++i)
        for (int j = j0 - nd / 2; j < j0 + nd / 2; ++j) {
            // A footprint over an edge covers nothing beyond it.
            if (i < 0 || i >= gridColumns || j < 0 || j >= gridRows) continue;
            unsigned char& cell = coverageGrid[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * gridColumns];
            if (!cell) ++coveredCells;
            cell = 1;
        }
}

void CumulusCloudLayer::AddGeneratedCloud(Atmosphere& owner, double w, double d, double h,
                                          ThreadCameraStreamData* stream)
{
    const double voxel = parameters.voxelDimension;
    if (!(w > voxel && d > voxel && h > voxel)) return;
    if (AddPremadeCloud(owner, 0.0, stream)) return;

    parameters.width = w;
    parameters.depth = d;
    parameters.height = h;
    parameters.maxSpinRate = maxSpinRate;
    CumulusCloud* cloud = MakeCloud(owner, stream);
    if (!cloud) return;
    cloud->CreateVoxels(parameters, owner, stream);
    NoteSize(cloud);
    ApplyWind(owner, cloud, stream);
    if (!distributor->PlaceCloud(cloud, parameters.minimumCloudDistanceScale, GetRandomNumberGenerator(),
                                 stream)) {
        delete cloud;
        return;
    }
    MarkCoverage(cloud, stream);
    AddAndEvolve(owner, cloud, stream);
}

bool CumulusCloudLayer::SeedClouds(Atmosphere* owner, ThreadCameraStreamData* stream)
{
    if (!owner || !owner->IsRendererInitialized(stream)) return false;
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (!s) return false;
    s->SetForceImmediate(true);
    offscreen = false;
    DeleteClouds(s);
    RestartRandom();
    FindPremadeCloudFiles();
    CreateLuminanceTexture(s);

    CloudLayerTcsUserData* data = GetStreamData(s);
    if (generator && distributor && data) {
        generator->SetLayerArea(baseLength * baseWidth);
        generator->SetCoverageTarget(density);
        const double base = data->altitude;
        distributor->Initialize(Vector3(data->centerX - baseLength * 0.5, base, data->centerZ - baseWidth * 0.5),
                                Vector3(data->centerX + baseLength * 0.5, base + thickness,
                                        data->centerZ + baseWidth * 0.5),
                                parameters.voxelDimension);
        generator->Reset();
        tallest = widest = 0.0;
        ResetCoverageGrid();

        RandomNumberGenerator* random = GetRandomNumberGenerator();
        double w = 0.0, d = 0.0, h = 0.0;
        while (generator->GetNextCloud(&w, &d, &h, random)) AddGeneratedCloud(*owner, w, d, h, s);

        int maxRuns = 1;
        Configuration::GetInt("cumulus-max-extra-generation-runs", maxRuns);
        const double precision = ConfigDouble("cumulus-density-precision", 0.05);
        for (int run = 0;;) {
            if ((1.0 - precision) * density <= GetCoverage() || ++run > maxRuns) break;
            generator->Reset();
            while (generator->GetNextCloud(&w, &d, &h, random)) {
                AddGeneratedCloud(*owner, w, d, h, s);
                if (density <= GetCoverage()) break;
            }
        }
        coverageGrid.clear();
        coverageGrid.shrink_to_fit();
    }
    s->SetForceImmediate(false);
    return true;
}

bool CumulusCloudLayer::AddCloudAt(Atmosphere& owner, const Vector3& position, const Vector3& size,
                                   ThreadCameraStreamData* stream)
{
    if (!owner.IsRendererInitialized(stream)) return false;
    const double voxel = parameters.voxelDimension;
    if (std::fabs(position.x) > baseLength * 0.5 || std::fabs(position.z) > baseWidth * 0.5 || position.y < 0.0 ||
        size.x < voxel || size.y < voxel || size.z < voxel)
        return false;
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data) return false;

    parameters.width = size.x;
    parameters.height = size.y;
    parameters.depth = size.z;
    parameters.maxSpinRate = maxSpinRate;
    CumulusCloud* cloud = MakeCloud(owner, s);
    if (!cloud) return false;
    cloud->CreateVoxels(parameters, owner, s);
    ApplyWind(owner, cloud, s);
    const Vector3 local(position.x + data->centerX, position.y + data->altitude, position.z + data->centerZ);
    cloud->SetWorldPosition(ToWorld(local, s->GetCamera()->GetBasis3x3()));
    cloud->needsReposition = true;
    cloud->layerOffset = position;
    AddAndEvolve(owner, cloud, s);
    return true;
}

} // namespace Welkara
