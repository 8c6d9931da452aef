// Settings, world shape, ownership and base drawing behaviour of the
// projected grid, and its sea-floor plane.
#include <Marova/Camera.h>
#include <Marova/Configuration.h>

#include "water/OceanLightingModel.h"
#include "grid/ProjectedGrid.h"
#include "water/WaterModel.h"
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>

using namespace Marova;
using MarovaTest::InitializedEnvironment;

namespace {

using Settings = std::initializer_list<std::pair<const char*, const char*>>;

void ExpectNear(const Vector3& actual, const Vector3& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A water model of fixed depth that records its deletion.
class StillWater : public WaterModel {
public:
    // The flag is borrowed, not owned. The destructor writes through it, so the bool must outlive
    // the model, and with it the grid that the model is handed to.
    StillWater(Environment* environment, bool* deleted) : WaterModel(environment), deleted_(deleted) {}
    ~StillWater() override { *deleted_ = true; }
    // Leaves the normal argument untouched and reports a level of 0, whatever the position. Depth,
    // floor normal and shallow water parameters come from the base class setters instead.
    float GetHeight(const Vector3&, ProjectedGrid*, Vector3&, bool, Camera*) override { return 0.0f; }
    void GetBreakingWaveDirection(Vector3&, Environment*, Camera*) override {}

private:
    bool* deleted_;
};

// The lighting counterpart of StillWater, with the same borrowed deletion flag. Both shader
// preparations report success without touching the context, so no graphics device is involved.
class RecordingLighting : public OceanLightingModel {
public:
    RecordingLighting(Environment* environment, bool* deleted) : OceanLightingModel(environment), deleted_(deleted) {}
    ~RecordingLighting() override { *deleted_ = true; }
    bool PrepShaders(void*) override { return true; }
    bool PrepPatchShaders(void*) override { return true; }

private:
    bool* deleted_;
};

// An environment with settings applied, and a grid initialised on it.
class World {
public:
    // The order matters here. The environment is constructed first, then the settings are written,
    // and only then does Initialize read them. A setting applied after Initialize would not show
    // up in the values that the tests compare. The grid constructor has already run by the time
    // the settings are written, so a key read there cannot be tested through this class.
    World(CoordinateSystem coordinates, Settings settings = {}, RendererType renderer = NO_RENDERER)
        : environment(coordinates, renderer), grid(false)
    {
        for (const auto& setting : settings) Configuration::Set(setting.first, setting.second);
        // The result is kept rather than asserted, because gtest's ASSERT macros cannot be used in
        // a constructor. Tests that depend on success check the member themselves.
        initialized = grid.Initialize(environment.Get(), JONSWAP, 64, 32);
    }

    // The view direction is fixed along -z with y up, whatever the coordinate system, so only the
    // eye position varies between calls. Each call replaces the environment's default camera.
    Camera* CameraAt(const Vector3& eye)
    {
        return environment.SetDefaultCamera(MarovaTest::LookAlong(eye, Vector3(0, 0, -1), Vector3(0, 1, 0)),
                                            MarovaTest::Perspective(1.0, 1.0, 1.0, 10000.0));
    }

    // Declared ahead of the grid on purpose: members are destroyed in reverse order, so the grid
    // and the models it owns go while the environment they were given still exists.
    InitializedEnvironment environment;
    ProjectedGrid grid;
    bool initialized = false;
};

} // namespace

TEST(ProjectedGridTest, InitializeNeedsAnEnvironment)
{
    ProjectedGrid grid(true);
    // The request for 256 must leave no trace: the resolution stays at the 128 the constructor
    // set. The breaking wave flag is a constructor argument, so it holds even though
    // initialisation failed.
    EXPECT_FALSE(grid.Initialize(nullptr, PHILLIPS, 256, 64));
    EXPECT_EQ(grid.GetGridResolution(), 128);
    EXPECT_EQ(grid.GetEnvironment(), nullptr);
    EXPECT_TRUE(grid.HasBreakingWaves());
}

TEST(ProjectedGridTest, InitializeStoresItsArgumentsAndTheDefaults)
{
    World world(FLAT_YUP);
    ASSERT_TRUE(world.initialized);
    const ProjectedGrid& grid = world.grid;
    EXPECT_EQ(grid.GetEnvironment(), world.environment.Get());
    EXPECT_EQ(grid.GetGridResolution(), 64);
    EXPECT_EQ(grid.GetMeshResolution(), 32);
    EXPECT_EQ(grid.GetWaterModelType(), JONSWAP);
    EXPECT_EQ(grid.GetCoordinateSystem(), FLAT_YUP);
    EXPECT_FALSE(grid.HasBreakingWaves());

    // No settings were passed, so these are the built-in defaults. The comparisons are exact and
    // the literal types matter: 1.3 would not equal a value that had been narrowed to float on the
    // way, while the f suffix marks getters whose value is compared as a float.
    EXPECT_EQ(grid.GetPlanarHeight(), 100.0f);
    EXPECT_EQ(grid.GetMaximumAllowableDisplacement(), 1.5);
    EXPECT_EQ(grid.GetGridExpansionScale(), 1.3);
    EXPECT_EQ(grid.GetPlanarAdjust(), 10.0f);
    EXPECT_EQ(grid.GetPlanarReflectionBlend(), 1.0f);
    EXPECT_EQ(grid.GetDepthOffset(), 0.0f);
    EXPECT_EQ(grid.GetGridHorizonOffset(), 0.001);
    EXPECT_FALSE(grid.IsDoubleSided());
    EXPECT_FALSE(grid.HasAlphaMask());
    EXPECT_EQ(grid.GetIntersectionVectorLength(), 100000.0);
    EXPECT_EQ(grid.GetIntersectionVectorLengthAboveWater(), 100000.0);
    EXPECT_EQ(grid.GetIntersectionVectorLengthProjection(), 100000.0);
    EXPECT_EQ(grid.GetGridClipFactor(), 4.0);
    EXPECT_EQ(grid.GetNearClip(), -1.0);
    EXPECT_EQ(grid.GetFarClip(), 1.0);
    EXPECT_EQ(grid.GetReflectivityScale(), 1.0f);
    EXPECT_EQ(grid.GetFFTTileSizeX(), 512.0f);
    EXPECT_EQ(grid.GetFFTTileSizeY(), 512.0f);
    EXPECT_EQ(grid.GetMeshSwitchAltitude(), 1000.0);
    EXPECT_EQ(grid.GetMeshSize(), 50000.0);
    EXPECT_FALSE(grid.IsMeshEnabled());
    EXPECT_EQ(grid.GetDepthTextureSize(), 512);
    EXPECT_EQ(grid.GetDetailOctaves(), 3);
    ExpectNear(grid.GetDoubleRefractionColor(), Vector3(0.3, 0.7, 0.6), 0.0);
    EXPECT_EQ(grid.GetDoubleRefractionIntensity(), 1.0f);
    EXPECT_EQ(grid.GetMeanEarthRadius(), 6371009.0);
    EXPECT_EQ(grid.GetGamma(), 1.0f);
    EXPECT_EQ(grid.GetVisibility(), 1.0f);
    EXPECT_TRUE(grid.GetAdjustMeshSwitchWithZoom());
}

TEST(ProjectedGridTest, InitializeReadsEveryGridKey)
{
    // Each value differs from the default checked in the test above, so a key that is ignored
    // shows up as a failure. Values of related keys differ from one another too, such as 10, 20
    // and 30 for the intersection lengths, which exposes keys that are swapped. Both "yes" and
    // "true" have to count as true.
    World world(FLAT_ZUP, {{"grid-planar-height", "40"},
                           {"max-allowable-displacement", "0.5"},
                           {"grid-expansion-scale", "2"},
                           {"planar-adjust", "3"},
                           {"grid-horizon-offset", "0.01"},
                           {"grid-double-sided", "yes"},
                           {"alpha-mask", "true"},
                           {"intersection-vector-length", "10"},
                           {"intersection-vector-length-above-water", "20"},
                           {"intersection-vector-length-projection", "30"},
                           {"grid-clip-factor", "6"},
                           {"fft-grid-size-x", "256"},
                           {"fft-grid-size-y", "128"},
                           {"mesh-switch-altitude", "300"},
                           {"mesh-size", "9000"},
                           {"use-mesh", "yes"},
                           {"num-detail-octaves", "5"},
                           {"double-refraction-r", "0.1"},
                           {"double-refraction-g", "0.2"},
                           {"double-refraction-b", "0.4"},
                           {"double-refraction-intensity", "0.75"},
                           {"mean-earth-radius-meters", "6000000"},
                           {"adjust-mesh-switch-with-zoom", "no"}});
    const ProjectedGrid& grid = world.grid;
    EXPECT_EQ(grid.GetPlanarHeight(), 40.0f);
    EXPECT_EQ(grid.GetMaximumAllowableDisplacement(), 0.5);
    EXPECT_EQ(grid.GetGridExpansionScale(), 2.0);
    EXPECT_EQ(grid.GetPlanarAdjust(), 3.0f);
    EXPECT_EQ(grid.GetGridHorizonOffset(), 0.01);
    EXPECT_TRUE(grid.IsDoubleSided());
    EXPECT_TRUE(grid.HasAlphaMask());
    EXPECT_EQ(grid.GetIntersectionVectorLength(), 10.0);
    EXPECT_EQ(grid.GetIntersectionVectorLengthAboveWater(), 20.0);
    EXPECT_EQ(grid.GetIntersectionVectorLengthProjection(), 30.0);
    EXPECT_EQ(grid.GetGridClipFactor(), 6.0);
    EXPECT_EQ(grid.GetFFTTileSizeX(), 256.0f);
    EXPECT_EQ(grid.GetFFTTileSizeY(), 128.0f);
    EXPECT_EQ(grid.GetMeshSwitchAltitude(), 300.0);
    EXPECT_EQ(grid.GetMeshSize(), 9000.0);
    EXPECT_TRUE(grid.IsMeshEnabled());
    EXPECT_EQ(grid.GetDetailOctaves(), 5);
    ExpectNear(grid.GetDoubleRefractionColor(), Vector3(0.1, 0.2, 0.4), 0.0);
    EXPECT_EQ(grid.GetDoubleRefractionIntensity(), 0.75f);
    EXPECT_EQ(grid.GetMeanEarthRadius(), 6000000.0);
    EXPECT_FALSE(grid.GetAdjustMeshSwitchWithZoom());
}

TEST(ProjectedGridTest, ConstructorReadsTheDepthTextureSize)
{
    // World cannot be used here, since it builds its grid before applying settings. The
    // environment comes first because it loads the configuration, then the key is set, and the
    // grid is constructed last. Initialize is not called, which shows that the constructor alone
    // picks up the size.
    InitializedEnvironment environment(FLAT_ZUP);
    Configuration::Set("depth-texture-size", "1024");
    ProjectedGrid grid(false);
    EXPECT_EQ(grid.GetDepthTextureSize(), 1024);
}

struct ClipCase {
    RendererType renderer;
    double nearClip, farClip;
};

// Lets gtest print a readable parameter when a case fails; without it, the raw bytes of the struct
// would be shown.
std::ostream& operator<<(std::ostream& out, const ClipCase& c) { return out << "renderer " << c.renderer; }

class ProjectedGridClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ProjectedGridClipTest, ClipDepthsComeFromTheKeysOfTheGraphicsInterface)
{
    // Both pairs of keys are set at once with four different values, so the result tells which
    // pair was read. DIRECTX9, for example, must give 0 and 0.5; a near clip of -2 would mean that
    // the OpenGL keys were used.
    World world(FLAT_ZUP,
                {{"opengl-near-clip", "-2"}, {"opengl-far-clip", "3"}, {"directx-near-clip", "0"},
                 {"directx-far-clip", "0.5"}},
                GetParam().renderer);
    ASSERT_TRUE(world.initialized);
    EXPECT_EQ(world.grid.GetNearClip(), GetParam().nearClip);
    EXPECT_EQ(world.grid.GetFarClip(), GetParam().farClip);
}

// NO_RENDERER belongs with the OpenGL group: without a graphics interface the grid takes the
// OpenGL depths.
INSTANTIATE_TEST_SUITE_P(Renderers, ProjectedGridClipTest,
                         ::testing::Values(ClipCase{OPENGL_LEGACY, -2, 3}, ClipCase{OPENGL_BINDLESS, -2, 3},
                                           ClipCase{NO_RENDERER, -2, 3}, ClipCase{DIRECTX9, 0, 0.5},
                                           ClipCase{DIRECTX11, 0, 0.5}));

struct ShapeCase {
    CoordinateSystem coordinates;
    Vector3 radii, polarAxis;
};

std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << "coordinates " << c.coordinates; }

class ProjectedGridShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ProjectedGridShapeTest, WorldShapeFollowsTheCoordinateSystem)
{
    // Three different radii show which ones each shape uses. The WGS84 systems put the polar 6000
    // on their up axis, z or y, and 7000 on the other two. The spherical ones use the mean 5000
    // throughout. Flat worlds ignore all three and keep zero radii and a zero polar axis.
    World world(GetParam().coordinates, {{"equatorial-earth-radius-meters", "7000"},
                                         {"polar-earth-radius-meters", "6000"},
                                         {"mean-earth-radius-meters", "5000"}});
    ExpectNear(world.grid.GetRadii(), GetParam().radii, 0.0);
    ExpectNear(world.grid.GetPolarAxis(), GetParam().polarAxis, 0.0);
    EXPECT_EQ(world.grid.GetCoordinateSystem(), GetParam().coordinates);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ProjectedGridShapeTest,
    ::testing::Values(ShapeCase{WGS84_ZUP, {7000, 7000, 6000}, {0, 0, 1}},
                      ShapeCase{WGS84_YUP, {7000, 6000, 7000}, {0, 1, 0}},
                      ShapeCase{SPHERICAL_ZUP, {5000, 5000, 5000}, {0, 0, 1}},
                      ShapeCase{SPHERICAL_YUP, {5000, 5000, 5000}, {0, 1, 0}},
                      ShapeCase{FLAT_ZUP, {0, 0, 0}, {0, 0, 0}}, ShapeCase{FLAT_YUP, {0, 0, 0}, {0, 0, 0}}));

TEST(ProjectedGridTest, Wgs84DefaultsAreTheStandardRadii)
{
    World world(WGS84_ZUP);
    ExpectNear(world.grid.GetRadii(), Vector3(6378137.0, 6378137.0, 6356752.3142), 0.0);
}

TEST(ProjectedGridTest, BaseDrawingOperationsDrawNothing)
{
    World world(FLAT_YUP);
    ProjectedGrid& grid = world.grid;
    Camera* camera = world.environment->GetDefaultCamera();
    const Matrix4 model;
    // The base class answers true only here and for ReloadShaders, where having nothing to do
    // counts as success. The patch and state calls return false and the handles are 0. A null
    // context is accepted throughout.
    EXPECT_TRUE(grid.SetupContext(nullptr, camera));
    EXPECT_FALSE(grid.SetPatchShader(0.0, 16, 0, false, &model, true, false, false, nullptr, camera));
    EXPECT_FALSE(grid.SetPatchMatrix(model, nullptr, camera));
    EXPECT_FALSE(grid.UnsetPatchShader(false, false, nullptr, camera));
    grid.Draw(0.0, true, true, false, nullptr, camera);
    EXPECT_EQ(grid.GetShader(nullptr, camera), 0u);
    EXPECT_EQ(grid.GetPatchShader(nullptr, camera), 0u);
    grid.D3D9DeviceLost();
    grid.D3D9DeviceReset();
    EXPECT_FALSE(grid.PushState(nullptr));
    EXPECT_FALSE(grid.PopState(nullptr));
    EXPECT_FALSE(grid.SetDefaultState(nullptr));
    EXPECT_TRUE(grid.ReloadShaders(UserShaderList(), true));
    EXPECT_EQ(grid.GetDepthTexture(nullptr, camera), 0u);
}

TEST(ProjectedGridTest, OwnsItsModels)
{
    // Declared outside the inner block because the models write to these flags while World is
    // being destroyed at the end of it.
    bool waterDeleted = false, lightingDeleted = false;
    {
        World world(FLAT_YUP);
        world.grid.SetWaterModel(new StillWater(world.environment.Get(), &waterDeleted));
        world.grid.SetLightingModel(new RecordingLighting(world.environment.Get(), &lightingDeleted));
        // Still false at this point, so the deletions seen after the block come from the grid's
        // destruction and not from handing the models over.
        EXPECT_FALSE(waterDeleted);
        EXPECT_FALSE(lightingDeleted);
    }
    EXPECT_TRUE(waterDeleted);
    EXPECT_TRUE(lightingDeleted);
}

TEST(ProjectedGridTest, WaterQueriesAnswerZeroWithoutAWaterModel)
{
    World world(FLAT_YUP);
    // Starts at a recognisable value to show that a depth query without a model leaves the normal
    // alone. The second shallow water value behaves differently: it is overwritten, from 7 to 0.
    Vector3 normal(1, 2, 3);
    EXPECT_EQ(world.grid.GetWaterDepth(normal, nullptr), 0.0f);
    ExpectNear(normal, Vector3(1, 2, 3), 0.0);
    float second = 7.0f;
    EXPECT_EQ(world.grid.GetShallowWaterDirections(second), 0.0f);
    EXPECT_EQ(second, 0.0f);
}

TEST(ProjectedGridTest, WaterQueriesComeFromTheWaterModel)
{
    // Declared before the world so that it is destroyed after it; the water model writes to it
    // when the grid deletes the model.
    bool deleted = false;
    World world(FLAT_YUP);
    auto* water = new StillWater(world.environment.Get(), &deleted);
    // The numbers are exact in binary floating point, which lets the checks below use plain
    // equality. The model is configured before the grid takes ownership of it.
    water->SetDepth(25.0f);
    water->SetFloorNormal(Vector3(0.6, 0.8, 0));
    water->SetShallowWaterParameters(0.25f, 1.5f);
    world.grid.SetWaterModel(water);

    Vector3 normal;
    EXPECT_EQ(world.grid.GetWaterDepth(normal, nullptr), 25.0f);
    ExpectNear(normal, Vector3(0.6, 0.8, 0), 0.0);
    float second = 0.0f;
    EXPECT_EQ(world.grid.GetShallowWaterDirections(second), 0.25f);
    EXPECT_EQ(second, 1.5f);
}

TEST(ProjectedGridFloorTest, FloorLiesTheWaterDepthBelowTheSurfaceUnderTheCamera)
{
    bool deleted = false;
    World world(FLAT_YUP);
    Vector3 point, normal;
    // Without a water model the floor is the surface itself.
    ASSERT_TRUE(world.grid.ComputeFloorPlane(point, normal, world.CameraAt(Vector3(5, 50, 7))));
    // Straight below the eye at (5, 50, 7) the surface lies at y = 0, and a depth of zero adds
    // nothing to that. The normal falls back to the world's up direction.
    ExpectNear(point, Vector3(5, 0, 7), 1e-9);
    ExpectNear(normal, Vector3(0, 1, 0), 0.0);

    auto* water = new StillWater(world.environment.Get(), &deleted);
    water->SetDepth(30.0f);
    water->SetFloorNormal(Vector3(0.6, 0.8, 0));
    world.grid.SetWaterModel(water);
    ASSERT_TRUE(world.grid.ComputeFloorPlane(point, normal, world.CameraAt(Vector3(5, 50, 7))));
    // The depth counts from the surface and not from the eye: 0 - 30 = -30, although the camera is
    // at 50. The normal is now the model's own, not the up direction.
    ExpectNear(point, Vector3(5, -30, 7), 1e-9);
    ExpectNear(normal, Vector3(0.6, 0.8, 0), 0.0);

    // From under water the surface is found overhead.
    ASSERT_TRUE(world.grid.ComputeFloorPlane(point, normal, world.CameraAt(Vector3(5, -10, 7))));
    // From y = -10 the surface is still at 0, so the floor stays at -30. Measuring from the eye
    // would have given -40.
    ExpectNear(point, Vector3(5, -30, 7), 1e-9);
}

TEST(ProjectedGridFloorTest, WithoutASurfaceInReachTheFloorIsAThousandUnitsDown)
{
    // A search length of 100 cannot bridge the 500 units between the eye and the sea.
    World world(FLAT_YUP, {{"intersection-vector-length", "100"}});
    Vector3 point, normal;
    EXPECT_FALSE(world.grid.ComputeFloorPlane(point, normal, world.CameraAt(Vector3(5, 500, 7))));
    // The outputs are filled in even though the call returns false: 500 - 1000 = -500, straight
    // under the eye, with the up direction as normal. Callers that ignore the result still get a
    // usable plane here.
    ExpectNear(point, Vector3(5, -500, 7), 1e-9);
    ExpectNear(normal, Vector3(0, 1, 0), 0.0);

    EXPECT_FALSE(world.grid.ComputeFloorPlane(point, normal, nullptr));
    // This grid was never initialised, so it has no environment, and a valid camera from another
    // world does not make up for that.
    ProjectedGrid withoutEnvironment(false);
    EXPECT_FALSE(withoutEnvironment.ComputeFloorPlane(point, normal, world.CameraAt(Vector3(5, 50, 7))));
}
