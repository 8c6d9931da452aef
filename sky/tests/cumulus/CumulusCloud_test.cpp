// A cumulus cloud's voxels: the grid and extent built for a size, the puffs'
// optics and atlas cells, fading, ray tests, the lean in the wind, culling
// and the lighting through the cloud.
#include "support/CumulusFixture.h"

#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/SharedVertexBuffer.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Welkara::CumulusCloud;
using Welkara::Vector3;
using Welkara::Voxel;

constexpr double kMargin = 4.0 * 1.4142 * 100.0;

class CumulusCloudTest : public CumulusTest::CumulusFixture {
protected:
    // A cloud of the deck's class with the deck's settings at this size.
    std::unique_ptr<CumulusCloud> Make(double width, double height, double depth,
                                       Welkara::CumulusCloudLayer* deck = nullptr)
    {
        if (!deck) deck = deck_ ? deck_ : (deck_ = MakeDeck());
        std::unique_ptr<CumulusCloud> cloud(deck->CreateCloud(0.5, true, false, Stream()));
        Welkara::CumulusCloudParameters p = deck->GetParameters();
        p.width = width;
        p.height = height;
        p.depth = depth;
        cloud->CreateVoxels(p, *atmosphere_.GetFrameContext(), Stream());
        return cloud;
    }
    static Vector3 PositionOf(const Voxel* voxel)
    {
        float p[3];
        voxel->GetPosition(p);
        return Vector3(p[0], p[1], p[2]);
    }
    // The four vertices of a voxel's billboard.
    static void Vertices(const Voxel* voxel, Welkara::Vertex out[4])
    {
        voxel->GetSharedBuffer()->GetVertexBuffer()->Read(voxel->GetStartIndex(), out, 4);
    }

    Welkara::CumulusCloudLayer* deck_ = nullptr;
};

TEST_F(CumulusCloudTest, TheGridFillsTheSizeInWholeVoxelsAndTheExtentAddsTheMargin)
{
    auto cloud = Make(450, 320, 420);
    ASSERT_EQ(cloud->GetCountX(), 4);
    ASSERT_EQ(cloud->GetCountY(), 3);
    ASSERT_EQ(cloud->GetCountZ(), 4);
    double w = 0, d = 0, h = 0;
    cloud->GetSize(&w, &d, &h);
    EXPECT_DOUBLE_EQ(w, 600 + kMargin);
    EXPECT_DOUBLE_EQ(d, 600 + kMargin);
    EXPECT_DOUBLE_EQ(h, 300 + kMargin);
    // Every voxel has a billboard whose puff covers its cell's corners and an
    // opacity from its optical depth: pi r^2 x path x droplets per cubic
    // metre; its vertices come when it is first drawn.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k) {
                Voxel* voxel = cloud->GetVoxel(i, j, k);
                ASSERT_TRUE(voxel->HasBillboard());
                EXPECT_EQ(voxel->GetSharedBuffer(), nullptr);
                voxel->Set(Voxel::kCloud, (i + j + k) % 2 == 0);
                const double path = voxel->GetRadius() / 1.4142f;
                EXPECT_NEAR(path, 100.0, 10.0 + 1e-3) << "the size varies by at most a tenth either way";
                EXPECT_NEAR(voxel->opticalDepth, 3.14159265 * 1e-10 * path * 1e9, 1e-3);
                EXPECT_NEAR(voxel->GetLitColor().a, 1.0 - std::exp(-voxel->opticalDepth), 1e-6);
                EXPECT_NEAR(PositionOf(voxel).y, k * 100.0, 50.0);
            }
    cloud->AttachBillboards(Stream()->GetBillboardBufferProvider());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k) {
                const Voxel* voxel = cloud->GetVoxel(i, j, k);
                ASSERT_EQ(voxel->GetSharedBuffer() != nullptr, voxel->Has(Voxel::kCloud)) << "cloud voxels only";
                if (!voxel->GetSharedBuffer()) continue;
                Welkara::Vertex v[4];
                Vertices(voxel, v);
                EXPECT_EQ(v[3].y, static_cast<float>(PositionOf(voxel).y)) << "written as the puff stands";
                EXPECT_NEAR(std::fabs(v[0].u), voxel->GetHalfSize(), 1e-6);
            }

    // A cloud lower than a voxel has no grid; its height is the margin alone,
    // and a growth step finds nothing to change.
    auto flat = Make(450, 90, 450);
    EXPECT_EQ(flat->GetCountY(), 0);
    flat->GetSize(&w, &d, &h);
    EXPECT_DOUBLE_EQ(h, kMargin);
    EXPECT_TRUE(flat->GrowthStep(5000, atmosphere_.GetRandomNumberGenerator(), nullptr, Stream()));
    EXPECT_EQ(flat->GetLastGrowthTime(), 5000u);
    // Narrow clouds get smaller voxels: a quarter of the narrower side.
    auto narrow = Make(300, 300, 120);
    EXPECT_DOUBLE_EQ(narrow->GetVoxelSize(), 30.0);
}

TEST_F(CumulusCloudTest, AGridOfMoreCellsThanTheBudgetTakesLargerVoxels)
{
    // A narrow cloud's quarter-width voxels made millions of cells (2.4 GB for
    // the first); a side of no cells let the others pass the limit, and a
    // count of 1.6e14 was cast to int.
    const double widest = Welkara::CloudLayer::kMaxBaseSize, highest = Welkara::CloudLayer::kMaxThickness;
    struct Case {
        const char* what;
        double width, height, depth;
        bool empty;
    };
    for (const Case& c : {Case{"narrow", 4000, 2400, 9.875, false}, Case{"slim", 1168.75, 2400, 5, false},
                          Case{"no height, hardly any depth", 4000, 0, 1e-10, true},
                          Case{"as large as a deck may be", widest, highest, widest, false},
                          Case{"a metre wide, as deep and high as a deck may be", 1, highest, widest, true}}) {
        auto cloud = Make(c.width, c.height, c.depth);
        const double cells = static_cast<double>(cloud->GetCountX()) * cloud->GetCountY() * cloud->GetCountZ();
        EXPECT_LE(cells, CumulusCloud::kMaxVoxels) << c.what;
        EXPECT_EQ(cells == 0.0, c.empty) << c.what;
        if (c.empty) continue;
        EXPECT_GT(cells, CumulusCloud::kMaxVoxels / 4) << c.what << ": no coarser than the budget needs";
        // The voxels still span the cloud.
        EXPECT_NEAR(cloud->GetCountX() * cloud->GetVoxelSize(), c.width, cloud->GetVoxelSize()) << c.what;
        EXPECT_NEAR(cloud->GetCountY() * cloud->GetVoxelSize(), c.height, cloud->GetVoxelSize()) << c.what;
    }
    // The largest a deck may be: voxels of some 900 m instead of 100.
    auto largest = Make(widest, highest, widest);
    EXPECT_NEAR(largest->GetVoxelSize(), 900.0, 50.0);
    // Sizes that are not finite make no grid.
    for (double size : {HUGE_VAL, std::nan("")}) EXPECT_EQ(Make(size, 500, 500)->GetCountX(), 0) << size;
}

TEST_F(CumulusCloudTest, HiResPuffsOfALowCloudBillowAndSpinUnlessMadeLazily)
{
    Welkara::CumulusCloudLayer* hiRes = MakeDeck(Welkara::CloudType::CumulusCongestusHiRes);
    ASSERT_TRUE(hiRes->IsHighResolution());
    auto made = Make(450, 350, 450, hiRes);
    ASSERT_EQ(made->GetCountY(), 3) << "not above the minimum spin height";
    for (int i = 0; i < made->GetCountX(); ++i) made->GetVoxel(i, 0, 2)->Set(Voxel::kCloud, true);
    made->AttachBillboards(Stream()->GetBillboardBufferProvider());
    for (int i = 0; i < made->GetCountX(); ++i) {
        const Voxel* voxel = made->GetVoxel(i, 0, 2);
        const int cell = voxel->GetAtlasIndex();
        EXPECT_TRUE(cell == 9 || cell == 13 || cell == 8) << cell;
        Welkara::Vertex v[4];
        Vertices(voxel, v);
        EXPECT_NEAR(v[0].w, 2.0 * cell, 1e-6) << "the cell travels in w";
        EXPECT_GT(std::fabs(v[0].angle), 1e-5) << "spins";
    }

    Welkara::Configuration::Set("lazy-voxel-creation", "yes");
    auto lazy = Make(450, 350, 450, hiRes);
    Voxel* voxel = lazy->GetVoxel(1, 1, 2);
    EXPECT_EQ(voxel->GetSharedBuffer(), nullptr);
    lazy->CreateVoxelBillboard(voxel, 2, atmosphere_.GetRandomNumberGenerator(), Stream()->GetBillboardBufferProvider(),
                               Stream());
    ASSERT_NE(voxel->GetSharedBuffer(), nullptr);
    const int cell = voxel->GetAtlasIndex();
    EXPECT_TRUE(cell != 9 && cell != 13 && cell >= 1 && cell <= 16) << cell;
    Welkara::Vertex v[4];
    Vertices(voxel, v);
    EXPECT_FLOAT_EQ(std::fabs(v[0].angle), Welkara::GetEpsilon()) << "does not spin";
    EXPECT_NEAR(v[0].x, PositionOf(voxel).x, 1e-3) << "the position is written to the new vertices";
}

TEST_F(CumulusCloudTest, ShowAndHideFadeOnlyWhenTheStateChanges)
{
    auto cloud = Make(250, 250, 250);
    timer_.now = 5000;
    cloud->Show(&timer_, atmosphere_.GetFrameContext());
    EXPECT_EQ(cloud->GetFadeStartTime(), 0u) << "already shown";

    cloud->Hide(&timer_, atmosphere_.GetFrameContext());
    EXPECT_EQ(cloud->GetVisibilityState(), Welkara::Cloud::kHidden);
    EXPECT_EQ(cloud->GetFadeStartTime(), 5000u);
    EXPECT_TRUE(cloud->lightingDirty);
    // A puff first drawn after the fade began is drawn fading.
    cloud->GetVoxel(0, 0, 0)->Set(Voxel::kCloud, true);
    cloud->AttachBillboards(Stream()->GetBillboardBufferProvider());
    Welkara::Vertex v[4];
    Vertices(cloud->GetVoxel(0, 0, 0), v);
    EXPECT_FLOAT_EQ(v[0].fadeRate, -0.1f) << "out over the 10 s time step";
    timer_.now = 9000;
    cloud->Hide(&timer_, atmosphere_.GetFrameContext());
    EXPECT_EQ(cloud->GetFadeStartTime(), 5000u);

    // Culled once hidden for longer than its fade.
    cloud->SetWorldPosition(Vector3(0, 2000, -3000));
    EXPECT_FALSE(cloud->IsCulled(Stream()->GetCamera(), Stream()));
    timer_.now = 15001;
    EXPECT_TRUE(cloud->IsCulled(Stream()->GetCamera(), Stream()));
}

TEST_F(CumulusCloudTest, IsCulledOutsideTheFrustumOrFoggedOutOrHazedOutOrAtItsDecksEnd)
{
    auto cloud = Make(450, 450, 450);
    Welkara::Camera* camera = Stream()->GetCamera();
    cloud->SetWorldPosition(Vector3(0, 100, -3000));
    EXPECT_FALSE(cloud->IsCulled(camera, Stream()));
    cloud->SetWorldPosition(Vector3(0, 100, 3000));
    EXPECT_TRUE(cloud->IsCulled(camera, Stream())) << "behind the camera";
    // Behind the camera, but its box reaches into view.
    cloud->SetWorldPosition(Vector3(0, 100, 450));
    EXPECT_FALSE(cloud->IsCulled(camera, Stream()));

    cloud->SetWorldPosition(Vector3(0, 100, -3000));
    Welkara::BillboardRenderingParameters* billboards = Stream()->GetBillboardRenderingParameters();
    billboards->SetFogDensity(1.0 / 3000.0);
    EXPECT_TRUE(cloud->IsCulled(camera, Stream())) << "fog factor 0";
    billboards->SetFogDensity(0.0);

    // The clear air's haze leaves 2 % at 4 km, level: a cloud whose middle
    // stands 2 km off keeps 14 % and is drawn, 2.5 km off 8.6 % and is not.
    // Risen 1.5 km, in haze thinning over 500 m above the eye, it keeps 35 %
    // 3 km off; as far below, as much as level.
    double w = 0, d = 0, h = 0;
    cloud->GetSize(&w, &d, &h);
    const double base = -h / 2; // the middle level with the eye
    billboards->SetHazeDensity(3.912 / 4000.0);
    billboards->SetHazeScaleHeight(0.0);
    cloud->SetWorldPosition(Vector3(0, base, -2000));
    EXPECT_FALSE(cloud->IsCulled(camera, Stream()));
    cloud->SetWorldPosition(Vector3(0, base, -2500));
    EXPECT_TRUE(cloud->IsCulled(camera, Stream()));
    billboards->SetHazeScaleHeight(500.0);
    cloud->SetWorldPosition(Vector3(0, base + 1500, -3000));
    EXPECT_FALSE(cloud->IsCulled(camera, Stream())) << "risen into thinner haze";
    cloud->SetWorldPosition(Vector3(0, base - 1500, -2500));
    EXPECT_TRUE(cloud->IsCulled(camera, Stream())) << "below the eye";
    billboards->SetHazeScaleHeight(0.0);

    // A deck that follows the eye ends 2 km off (a 4 km square), nearer than
    // the haze hides it: within four fifths of the way there its clouds keep
    // the haze's share alone, beyond it the haze closes in to the end.
    for (double away : {1200.0, 1950.0}) {
        cloud->SetWorldPosition(Vector3(0, base, -away));
        deck_->SetWrapAroundCamera(false);
        const double clear = cloud->HazeKept(camera, Stream());
        deck_->SetWrapAroundCamera(true);
        const double kept = cloud->HazeKept(camera, Stream());
        if (away < 1300.0)
            EXPECT_DOUBLE_EQ(kept, clear) << away;
        else
            EXPECT_LT(kept, 0.1 * clear) << away;
    }
    EXPECT_TRUE(cloud->IsCulled(camera, Stream())) << "hazed out near the deck's end";
    deck_->SetWrapAroundCamera(false);
    EXPECT_FALSE(cloud->IsCulled(camera, Stream())) << "a deck that stays where it was put";
    billboards->SetHazeDensity(0.0);
}

TEST_F(CumulusCloudTest, RaysMeetTheCloudVoxelSpheres)
{
    struct Case {
        double a, b, c;
        bool roots;
        double t0, t1;
    };
    for (const Case& c : {Case{1, -3, 2, true, 1, 2}, Case{1, 2, 1, true, -1, -1}, Case{1, 0, 1, false, 0, 0},
                          Case{2, 0, -8, true, -2, 2}, Case{-1, 0, 4, true, -2, 2}}) {
        double t0 = 0, t1 = 0;
        ASSERT_EQ(Welkara::SolveQuadratic(c.a, c.b, c.c, &t0, &t1), c.roots) << c.a << " " << c.b << " " << c.c;
        if (!c.roots) continue;
        EXPECT_DOUBLE_EQ(t0, c.t0);
        EXPECT_DOUBLE_EQ(t1, c.t1);
    }

    Welkara::Configuration::Set("cumulus-minimum-voxel-size-factor", "1");
    auto cloud = Make(150, 150, 150);
    ASSERT_EQ(cloud->GetCountX() * cloud->GetCountY() * cloud->GetCountZ(), 1);
    Voxel* voxel = cloud->GetVoxel(0, 0, 0);
    const float origin[3] = {0, 0, 0};
    voxel->SetPosition(origin);
    cloud->SetWorldPosition(Vector3(0, 2000, 0));
    const double radius = voxel->GetRadius();
    Welkara::WkVector<double> hits;
    cloud->IntersectRay(Vector3(0, 1000, 0), Vector3(0, 1, 0), &hits, Stream());
    EXPECT_TRUE(hits.empty()) << "only cloud voxels count";

    voxel->Set(Voxel::kCloud, true);
    cloud->IntersectRay(Vector3(0, 1000, 0), Vector3(0, 1, 0), &hits, Stream());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0], 1000 - radius, 1e-6);
    cloud->IntersectRay(Vector3(0, 2000, 0), Vector3(0, 0, 2), &hits, Stream());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[1], radius / 2, 1e-6) << "from inside: the far side";
    cloud->IntersectRay(Vector3(0, 1000, 0), Vector3(0, -1, 0), &hits, Stream());
    EXPECT_EQ(hits.size(), 2u) << "pointing away";
}

TEST_F(CumulusCloudTest, TheWindLeansTheCloudAroundItsMiddleLevel)
{
    struct Case {
        double wind;
        double topOverBottom;
    };
    // 4 voxels across, 5 levels; updraft 10 m/s. A light wind leans with the
    // updraft, a strong one at most the cloud's width.
    for (const Case& c : {Case{5.0, 200.0}, Case{10.0, 400.0}, Case{100.0, 400.0}}) {
        auto cloud = Make(450, 550, 450);
        ASSERT_EQ(cloud->GetCountY(), 5);
        const Vector3 bottom = PositionOf(cloud->GetVoxel(1, 1, 0));
        const Vector3 middle = PositionOf(cloud->GetVoxel(1, 1, 2));
        const Vector3 top = PositionOf(cloud->GetVoxel(1, 1, 4));
        cloud->ShearByWind(10.0, Vector3(c.wind, 0, 0), Stream());
        EXPECT_NEAR(PositionOf(cloud->GetVoxel(1, 1, 2)).x, middle.x, 1e-3) << c.wind;
        EXPECT_NEAR(PositionOf(cloud->GetVoxel(1, 1, 4)).x - top.x, c.topOverBottom / 2, 1e-3) << c.wind;
        EXPECT_NEAR(PositionOf(cloud->GetVoxel(1, 1, 0)).x - bottom.x, -c.topOverBottom / 2, 1e-3) << c.wind;
        EXPECT_EQ(PositionOf(cloud->GetVoxel(1, 1, 4)).z, top.z);
    }
    // The congestus deck leans its clouds by itself, the mediocris deck not.
    auto congestus = Make(450, 550, 450);
    auto mediocris = Make(450, 550, 450, MakeDeck(Welkara::CloudType::CumulusMediocris));
    const Vector3 a = PositionOf(congestus->GetVoxel(0, 0, 4)), b = PositionOf(mediocris->GetVoxel(0, 0, 4));
    congestus->ApplyShear(Vector3(20, 0, 0), Stream());
    mediocris->ApplyShear(Vector3(20, 0, 0), Stream());
    EXPECT_NEAR(PositionOf(congestus->GetVoxel(0, 0, 4)).x - a.x, 200.0, 1e-3);
    EXPECT_EQ(PositionOf(mediocris->GetVoxel(0, 0, 4)).x, b.x);
}

TEST_F(CumulusCloudTest, SunlightFadesWithTheDepthTowardTheLight)
{
    auto cloud = Make(650, 650, 650);
    const Welkara::Color light(0.8f, 0.9f, 1.0f, 1.0f);
    cloud->ComputeVoxelLighting(Vector3(0, 1, 0), light, Stream());
    double w = 0, d = 0, h = 0;
    cloud->GetSize(&w, &d, &h);
    const double k = 0.9 / (4.0 * 3.14159265);
    for (int j = 0; j < cloud->GetCountZ(); ++j)
        for (int level = 0; level < cloud->GetCountY(); ++level) {
            const Voxel* voxel = cloud->GetVoxel(3, j, level);
            const Vector3 p = PositionOf(voxel);
            // Straight up to the ellipsoid x^2/(w/2)^2 + y^2/h^2 + z^2/(d/2)^2 = 1.
            const double top = h * std::sqrt(1.0 - p.x * p.x / (w * w / 4) - p.z * p.z / (d * d / 4));
            const double f = k * voxel->opticalDepth * (1.0 - (top - p.y) / 2000.0);
            EXPECT_NEAR(voxel->GetLitColor().r, 0.8 * f, 1e-4) << j << " " << level;
            EXPECT_NEAR(voxel->GetLitColor().b, 1.0 * f, 1e-4);
        }
    EXPECT_GT(cloud->GetVoxel(3, 3, 5)->GetLitColor().r, 1.2f * cloud->GetVoxel(3, 3, 0)->GetLitColor().r)
        << "the top is brighter than the base";

    // Leaning in the wind, a voxel is lit as it was upright (in a calm,
    // which leaves it where it is): a low sun from downwind lights it no
    // more and no less.
    Vector3 lowSun(1, 0.1, 0.2);
    lowSun.Normalize();
    cloud->ApplyShear(Vector3(0, 0, 0), Stream());
    cloud->ComputeVoxelLighting(lowSun, light, Stream());
    std::vector<float> upright;
    for (int i = 0; i < cloud->GetCountX(); ++i)
        for (int j = 0; j < cloud->GetCountZ(); ++j)
            for (int level = 0; level < cloud->GetCountY(); ++level)
                upright.push_back(cloud->GetVoxel(i, j, level)->GetLitColor().r);
    cloud->ApplyShear(Vector3(20, 0, 0), Stream());
    cloud->ComputeVoxelLighting(lowSun, light, Stream());
    std::size_t n = 0;
    for (int i = 0; i < cloud->GetCountX(); ++i)
        for (int j = 0; j < cloud->GetCountZ(); ++j)
            for (int level = 0; level < cloud->GetCountY(); ++level)
                EXPECT_NEAR(cloud->GetVoxel(i, j, level)->GetLitColor().r, upright[n++], 0.01)
                    << i << " " << j << " " << level;

    // A voxel whose way to the light misses the ellipsoid gets the full light.
    Voxel* outside = cloud->GetVoxel(0, 0, 0);
    const float far[3] = {0.0f, static_cast<float>(10 * h), 0.0f};
    outside->SetPosition(far);
    cloud->ComputeVoxelLighting(Vector3(1, 0, 0), light, Stream());
    EXPECT_NEAR(outside->GetLitColor().g, 0.9 * k * outside->opticalDepth, 1e-5);
}

} // namespace
