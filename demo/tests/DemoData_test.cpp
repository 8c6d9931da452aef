// The generated data files as the demo reads them: the coast lies where the
// scene's cameras and objects need it, every tile texture carries its whole
// chain, the overlay pictures and the models read back as the scene expects,
// and generating again gives the same files.
#include "gl/DdsImage.h"
#include "models/Model3D.h"
#include "terrain/TerrainTile.h"

#include <TestSupport/ScratchFolder.h>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace {

const std::string kData = HALVANE_DEMO_DATA "/";

std::string TileName(int i, int j, const char* suffix)
{
    char name[64];
    std::snprintf(name, sizeof name, "terrain-olympic/tiles/%03d-%03d-%s", i, j, suffix);
    return kData + name;
}

// The refined heights of the whole coast, as the scene loads them.
class Coast {
public:
    Coast()
    {
        for (int i = 2; i <= 8; ++i)
            for (int j = 0; j <= 5; ++j) {
                auto tile = std::make_unique<TerrainTile>();
                std::string error;
                if (!tile->Load(TileName(i, j, "lo.til"), error))
                    ADD_FAILURE() << TileName(i, j, "lo.til") << " " << error;
                tiles.push_back(std::move(tile));
            }
    }

    // NaN where no tile lies.
    float Height(double x, double z) const
    {
        for (const auto& tile : tiles)
            if (tile->Contains(x, z))
                return tile->GetHeight(x, z);
        return std::numeric_limits<float>::quiet_NaN();
    }

    std::vector<std::unique_ptr<TerrainTile>> tiles;
};

TEST(DemoData, CoastLiesWhereTheScenesCamerasAndObjectsNeedIt)
{
    const Coast coast;
    ASSERT_EQ(coast.tiles.size(), 42u);
    // Water under the ships, the buoy, the helicopter, the low water camera
    // and the low end of the first fly-through.
    const double water[][2] = {{52706, -77350}, {54000, -78000}, {55000, -79000}, {54000, -80000}, {55503, -81671},
                               {62482, -74692}, {60201, -74654}};
    for (const auto& p : water)
        EXPECT_LT(coast.Height(p[0], p[1]), 0.0f) << p[0] << "," << p[1];
    // The first camera stands 200 m up over low land by a sound: looking
    // east-south-east it sees water 3 to 5 km away, then land rising.
    const float ground = coast.Height(60134, -17222);
    EXPECT_GT(ground, 0.0f);
    EXPECT_LT(ground, 150.0f);
    auto along = [&](double distance) { return coast.Height(60134 + 0.951 * distance, -17222 + 0.309 * distance); };
    EXPECT_LT(along(4000), 0.0f);
    EXPECT_GT(along(8000), 0.0f);
    // The user's camera stands 1304 m up east of the sound and looks
    // south-east (yaw -233): across an arm of the sound, whose water no hill
    // before it hides.
    auto view = [&](double distance) { return coast.Height(68091 + 0.7986 * distance, -36952 + 0.6018 * distance); };
    double arm = 0.0;
    for (double d = 1000; d <= 25000 && arm == 0.0; d += 100)
        if (view(d) <= 0.0f)
            arm = d;
    EXPECT_GT(arm, 5000.0);
    EXPECT_LT(arm, 20000.0);
    for (double d = 100; d < arm; d += 100)
        EXPECT_LT(view(d), 1304.0 * (1.0 - d / arm)) << "a hill at " << d << " m hides the arm";
    // Land lower than the fly-through over the sound, which starts at 818 m.
    for (double t = 0.0; t <= 1.0; t += 0.1)
        EXPECT_LT(coast.Height(60134 + t * (73711 - 60134), -17222 - t * (22931 - 17222)), 700.0f) << t;
    // Mountains with snow, a deep sea floor, and land over most of the
    // interactive area.
    float highest = 0.0f, deepest = 0.0f;
    int land = 0, samples = 0;
    for (double x = 47000; x <= 130000; x += 500)
        for (double z = -67000; z <= -10000; z += 500) {
            const float h = coast.Height(x, z);
            highest = std::max(highest, h);
            land += h > 0.0f;
            ++samples;
        }
    for (double x = 30000; x < 140000; x += 1000)
        deepest = std::min(deepest, coast.Height(x, -90000));
    EXPECT_GT(highest, 1800.0f);
    EXPECT_LE(deepest, -999.0f);
    EXPECT_GT(land, samples * 9 / 10);
}

TEST(DemoData, TileTexturesCarryTheirWholeChainAndThePicturesTheirSizes)
{
    for (int i = 2; i <= 8; ++i)
        for (int j = 0; j <= 5; ++j) {
            DdsImage image;
            std::string error;
            ASSERT_TRUE(image.Read(TileName(i, j, "512.dds"), error)) << i << "," << j << " " << error;
            EXPECT_EQ(image.width, 512);
            EXPECT_EQ(image.format, DdsImage::Format::Dxt1);
            EXPECT_EQ(image.levels.size(), 10u);
        }
    DdsImage detail;
    std::string error;
    ASSERT_TRUE(detail.Read(kData + "terrain-olympic/tiles/detail.dds", error)) << error;
    EXPECT_EQ(detail.levels.size(), static_cast<std::size_t>(detail.FullChainLength()));

    struct Picture {
        const char* name;
        int width, height;
        DdsImage::Format format;
    };
    const DdsImage::Format dxt5 = DdsImage::Format::Dxt5, dxt1 = DdsImage::Format::Dxt1;
    const Picture pictures[] = {{"view", 64, 64, dxt5}, {"pause", 64, 64, dxt5}, {"play", 64, 64, dxt5},
        {"wind", 64, 64, dxt5}, {"time", 64, 64, dxt5}, {"location", 64, 64, dxt5}, {"cumulus", 64, 64, dxt5},
        {"stratus", 64, 64, dxt5}, {"cirrus", 89, 89, dxt5}, {"vornis", 128, 64, dxt5},
        {"vornis-logo", 700, 400, dxt1}, {"splash", 800, 600, dxt1}, {"outro", 800, 600, dxt1}};
    for (const Picture& p : pictures) {
        DdsImage image;
        ASSERT_TRUE(image.Read(kData + "DemoResources/" + p.name + ".dds", error)) << p.name << " " << error;
        EXPECT_EQ(image.width, p.width) << p.name;
        EXPECT_EQ(image.height, p.height) << p.name;
        EXPECT_EQ(image.format, p.format) << p.name;
        EXPECT_EQ(image.levels.size(), 1u) << p.name;
    }
}

struct Bounds {
    aiVector3D low{1e30f, 1e30f, 1e30f};
    aiVector3D high{-1e30f, -1e30f, -1e30f};
    aiVector3D sum{0, 0, 0};
    int count = 0;
    void Add(const aiVector3D& p)
    {
        low = aiVector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = aiVector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        sum += p;
        ++count;
    }
};

// Every vertex under node (or only under nodes whose name starts with
// `under`), through the node transforms as the demo applies them, scaled.
void Collect(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent, float scale, const std::string& under,
             bool inside, Bounds& bounds)
{
    const aiMatrix4x4 transform = parent * node->mTransformation;
    inside = inside || std::string(node->mName.C_Str()).rfind(under, 0) == 0;
    if (inside)
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
            for (unsigned v = 0; v < mesh->mNumVertices; ++v)
                bounds.Add((transform * mesh->mVertices[v]) * scale);
        }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        Collect(scene, node->mChildren[c], transform, scale, under, inside, bounds);
}

const aiNode* FindNode(const aiNode* node, const char* name)
{
    if (std::string(node->mName.C_Str()) == name)
        return node;
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        if (const aiNode* found = FindNode(node->mChildren[c], name))
            return found;
    return nullptr;
}

TEST(DemoData, ModelsReadBackWithTheDemosImportStepsInTheScenesFrame)
{
    struct Model {
        const char* file;
        float scale;
        aiVector3D low, high; // metres, y up, ships' waterline at 0
        bool textured;
    };
    const Model models[] = {
        {"Cruise_Ship_2.3DS", 0.3048f, {-20, -10, -140}, {20, 58, 200}, true},   // bow along +z
        {"BuoyG.3DS", 0.3048f, {-1.5f, 0.5f, -1.5f}, {1.5f, 7.6f, 1.5f}, false}, // waterline 2 m up
        {"mi24.3ds", 0.0508f, {-18.3f, -1.5f, -8.8f}, {9.1f, 3.8f, 8.8f}, true}, // nose along +x
        {"Cargo_ship.obj", 0.0254f, {-100, -11, -16}, {100, 35, 16}, true},      // bow along +x
    };
    for (const Model& model : models) {
        const std::string path = kData + "DemoResources/" + model.file;
        const aiScene* scene = aiImportFile(path.c_str(), Model3D::kImportFlags);
        ASSERT_NE(scene, nullptr) << model.file << ": " << aiGetErrorString();
        Bounds bounds;
        Collect(scene, scene->mRootNode, aiMatrix4x4(), model.scale, "", true, bounds);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(bounds.low[k], model.low[k], 0.5f) << model.file << " axis " << k;
            EXPECT_NEAR(bounds.high[k], model.high[k], 0.5f) << model.file << " axis " << k;
        }
        // Every face a triangle, every textured material's picture present.
        for (unsigned m = 0; m < scene->mNumMeshes; ++m)
            EXPECT_EQ(scene->mMeshes[m]->mPrimitiveTypes, static_cast<unsigned>(aiPrimitiveType_TRIANGLE)) << model.file;
        for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
            aiString texture;
            const bool has = aiGetMaterialTexture(scene->mMaterials[m], aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS;
            EXPECT_EQ(has, model.textured) << model.file << " material " << m;
            std::string name = texture.C_Str();
            if (name == "ROTOR.JPG")
                name = "rotor.tga";
            if (has) {
                EXPECT_TRUE(std::filesystem::exists(kData + "DemoResources/tex/" + name)) << model.file << ": " << name;
            }
        }
        aiReleaseImport(scene);
    }

    // The helicopter's main rotor turns about the model's vertical axis under
    // "MAINROTOR"; its tail rotor hangs under "TAILROTOR".
    const std::string path = kData + "DemoResources/mi24.3ds";
    const aiScene* helicopter = aiImportFile(path.c_str(), Model3D::kImportFlags);
    ASSERT_NE(helicopter, nullptr);
    const aiNode* mainRotor = FindNode(helicopter->mRootNode, "MAINROTOR");
    ASSERT_NE(mainRotor, nullptr);
    ASSERT_NE(FindNode(mainRotor, "Propeller1"), nullptr);
    ASSERT_NE(FindNode(helicopter->mRootNode, "TAILROTOR"), nullptr);
    Bounds blades;
    Collect(helicopter, helicopter->mRootNode, aiMatrix4x4(), 0.0508f, "Propeller", false, blades);
    ASSERT_GT(blades.count, 0);
    EXPECT_NEAR(blades.sum.x / blades.count, 0.0f, 0.2f);
    EXPECT_NEAR(blades.sum.z / blades.count, 0.0f, 0.2f);
    EXPECT_NEAR(blades.high.x, 8.8f, 0.2f);
    aiReleaseImport(helicopter);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DemoData, GeneratingAgainGivesTheSameFiles)
{
    TestSupport::ScratchFolder again;
    const std::string command = std::string(HALVANE_MAKE_DEMO_DATA) + " " + again.Path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HALVANE_DEMO_DATA)) {
        if (!entry.is_regular_file())
            continue;
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), HALVANE_DEMO_DATA);
        EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(again.Path() / relative)) << relative;
        ++compared;
    }
    EXPECT_EQ(compared, 42 * 2 + 1 + 13 + 5 + 8);
}

} // namespace
