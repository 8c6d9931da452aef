// The puff texture manager over the recording back-end: which textures it
// makes from which files, with what calls, how the noise volume decides the
// result, the named-atlas cache, and release.
#include "support/RecordingBackend.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/ResourceLoader.h>
#include <Welkara/Extension/Renderer.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Welkara::Configuration;
using Welkara::MetaballTextureManager;
using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

// An uncompressed TGA; `pixels` in file order (B, G, R(, A) or grey).
std::string TGA(int width, int height, int bits, const Bytes& pixels)
{
    // The header is 18 bytes. Those left at zero say that there is no identification field and no
    // colour map, so the pixels start right after it.
    std::string file(18, '\0');
    file[2] = static_cast<char>(bits == 8 ? 3 : 2);
    // Sizes are stored as 16 bits with the low byte first: a width of 256 becomes the bytes 0 and
    // 1.
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = static_cast<char>(bits);
    // The pixel count is not checked against the header. The caller has to pass width * height *
    // bits / 8 bytes, or the file will not match the size it declares.
    file.append(pixels.begin(), pixels.end());
    return file;
}

std::string GreyTGA(int size, unsigned char value = 100)
{
    return TGA(size, size, 8, Bytes(std::size_t(size) * size, value));
}

// A file that cannot be opened gives an empty string and no error, so callers test for emptiness.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A renderer over the recording module; images are read from a folder of
// their own once the module is loaded.
class MetaballTextureManagerTest : public ::testing::Test {
protected:
    MetaballTextureManagerTest()
        : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()), images_("images")
    {
        // The order matters. Old settings go first, the recording module has to be in the folder
        // before the renderer initialises, and the call log is cleared last so that a test sees
        // only the calls it causes itself.
        Configuration::Clear();
        folder_.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
        void* context = nullptr;
        EXPECT_EQ(renderer_.Initialize(0, true, nullptr, &context, false, false), Welkara::Renderer::kOk);
        // The texture manager is never handed a loader, so the images it finds are the ones
        // written to this folder, reached through the process loader.
        imageLoader_.SetResourceDirPath(images_.Path().c_str());
        Welkara::SetProcessResourceLoader(&imageLoader_);
        Control()->calls.clear();
    }
    ~MetaballTextureManagerTest() override { Configuration::Clear(); }

    WelkaraRecording::Control* Control() { return folder_.Control(WelkaraTest::kOpenGLModule); }

    // Keeps the recorded calls whose text contains "Texture", in the order they were made. That
    // takes in 2D loads, volume loads and releases alike, so tests that index into the result must
    // account for all of them.
    Strings TextureCalls()
    {
        Strings calls;
        for (const std::string& call : Control()->calls)
            if (call.find("Texture") != std::string::npos) calls.push_back(call);
        return calls;
    }

    // Needs at least one upload, since back() on an empty vector is undefined. The reference
    // points into the recorder's own list, so compare it before the next upload.
    const Bytes& LastUpload() { return Control()->textureUploads.back(); }

    // Members are destroyed in reverse order, so the renderer goes before the folder that its
    // module was installed in.
    WelkaraTest::RecordingBackendFolder folder_;
    Welkara::Renderer renderer_{nullptr};
    TestSupport::ScratchFolder images_;
    Welkara::ResourceLoader imageLoader_;
    Welkara::DefaultRandomNumberGenerator generator_;
};

TEST_F(MetaballTextureManagerTest, WithoutImagesMakesTheFalloffAndTheNoiseVolume)
{
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    // With no image to take a width from, the falloff uses 64. The missing files cause no back-end
    // calls at all, so only two textures are made.
    EXPECT_EQ(TextureCalls(), (Strings{"LoadTexture(ptr,64,64,ptr,false,false,null)",
                                       "Load3DTextureRGB(ptr,32,32,32,ptr,true,true,true,null)"}));
    EXPECT_EQ(manager.GetTextureDimension(), 64);
    EXPECT_EQ(manager.GetWispTexture(), nullptr);
    EXPECT_EQ(manager.GetStratusTexture(), nullptr);
    EXPECT_EQ(manager.GetCloudAtlasTexture(), nullptr);
    EXPECT_NE(manager.GetMetaballTexture(), nullptr);
    EXPECT_NE(manager.GetNoiseVolumeTexture(), nullptr);
    // Three bytes for each of 32 * 32 * 32 voxels, 98304 in total. The volume is uploaded last,
    // which is why back() finds it.
    EXPECT_EQ(Control()->textureUploads.back().size(), std::size_t(32 * 32 * 32 * 3));
    manager.ReleaseTextures();
    EXPECT_EQ(Control()->liveTextures, 0);
}

TEST_F(MetaballTextureManagerTest, EveryFileInOrderWithNamesWhenAsked)
{
    // The names are passed as the last argument of each load. Without this setting that argument
    // is null, as the test above shows.
    Configuration::Set("enable-renderer-object-names", "yes");
    images_.Write("wispy-metaball.tga", GreyTGA(16));
    images_.Write("puff-alpha.tga", TGA(8, 8, 32, Bytes(8 * 8 * 4, 200)));
    images_.Write("CloudAtlas.tga", GreyTGA(32));
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    // The images have different widths, so the log ties each file to its call. The falloff comes
    // after them at 32, the width of the atlas, and the noise volume ends the sequence.
    EXPECT_EQ(TextureCalls(),
              (Strings{"LoadTexture(ptr,16,16,ptr,false,false,Welkara::Metaball Wisp Texture)",
                       "LoadTexture(ptr,8,8,ptr,false,false,Welkara::Metaball Stratus Texture)",
                       "LoadTexture(ptr,32,32,ptr,false,false,Welkara::Metaball Atlas Texture)",
                       "LoadTexture(ptr,32,32,ptr,false,false,Welkara::Metaball Texture)",
                       "Load3DTextureRGB(ptr,32,32,32,ptr,true,true,true,"
                       "Welkara::Stratocumulus Cloud Layer Noise Volume Texture)"}));
    EXPECT_NE(manager.GetWispTexture(), nullptr);
    EXPECT_NE(manager.GetStratusTexture(), nullptr);
    EXPECT_NE(manager.GetCloudAtlasTexture(), nullptr);
    EXPECT_EQ(Control()->liveTextures, 5);
    manager.ReleaseTextures();
}

TEST_F(MetaballTextureManagerTest, FileNamesComeFromTheConfiguration)
{
    // The names may contain a subfolder and are resolved against the loader's resource folder.
    Configuration::Set("cumulus-texture-name", "mine/wisp.tga");
    Configuration::Set("stratocumulus-particles-texture-name", "mine/puff.tga");
    Configuration::Set("cloud-atlas-texture-name", "mine/atlas.tga");
    images_.Write("mine/wisp.tga", GreyTGA(4));
    images_.Write("mine/puff.tga", TGA(4, 4, 32, Bytes(4 * 4 * 4, 9)));
    images_.Write("mine/atlas.tga", GreyTGA(4));
    images_.Write("wispy-metaball.tga", GreyTGA(8)); // not asked for
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    EXPECT_NE(manager.GetWispTexture(), nullptr);
    EXPECT_NE(manager.GetStratusTexture(), nullptr);
    EXPECT_NE(manager.GetCloudAtlasTexture(), nullptr);
    // The configured atlas is read last and is 4 wide, so the falloff is 4 wide too.
    EXPECT_EQ(manager.GetTextureDimension(), 4);
    manager.ReleaseTextures();
}

// The falloff takes the width of the last image read, unless configured.
TEST_F(MetaballTextureManagerTest, FalloffDimensionFollowsTheLastImage)
{
    images_.Write("wispy-metaball.tga", GreyTGA(16));
    images_.Write("CloudAtlas.tga", GreyTGA(256));
    {
        MetaballTextureManager manager(&renderer_);
        ASSERT_TRUE(manager.LoadTextures(&generator_));
        EXPECT_EQ(manager.GetTextureDimension(), 256);
        // Index 2 is the falloff: the wisp is 0, the atlas is 1, and the absent stratus puff
        // leaves no entry.
        EXPECT_EQ(TextureCalls()[2], "LoadTexture(ptr,256,256,ptr,false,false,null)");
        manager.ReleaseTextures();
    }
    // The release above was recorded too. Without this clear, its entries would shift the index
    // used for the second manager.
    Control()->calls.clear();
    // Both images are still read and still come first, but the configured 32 now wins over the
    // atlas width of 256.
    Configuration::Set("metaball-texture-dimension", "32");
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    EXPECT_EQ(manager.GetTextureDimension(), 32);
    EXPECT_EQ(TextureCalls()[2], "LoadTexture(ptr,32,32,ptr,false,false,null)");
    manager.ReleaseTextures();
}

TEST_F(MetaballTextureManagerTest, TexelsTakeTheChannelsEachTextureUses)
{
    // 2 x 2 true-colour wisp in B, G, R: luminance and alpha are its red.
    images_.Write("wispy-metaball.tga", TGA(2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Stratus puff: luminance is green, or white where alpha is 0.
    images_.Write("puff-alpha.tga", TGA(2, 2, 32, {1, 20, 3, 0, 1, 21, 3, 50, 1, 22, 3, 255, 1, 23, 3, 0}));
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    const auto& uploads = Control()->textureUploads;
    // Wisp, stratus puff, falloff and noise volume. No atlas file was written, so there is no
    // upload for one.
    ASSERT_EQ(uploads.size(), 4u);
    // Each texel is uploaded as a luminance and alpha pair, in file order. The first pixel 1, 2, 3
    // has red 3 and gives 3, 3.
    EXPECT_EQ(uploads[0], (Bytes{3, 3, 6, 6, 9, 9, 12, 12}));
    // Pixel 1, 20, 3, 0 has alpha 0, so its green 20 is replaced by 255. Pixel 1, 21, 3, 50 keeps
    // its green and gives 21, 50.
    EXPECT_EQ(uploads[1], (Bytes{255, 0, 21, 50, 22, 255, 255, 0}));
    manager.ReleaseTextures();
}

TEST_F(MetaballTextureManagerTest, AtlasNormalBlendReadsGreenAndAlpha)
{
    images_.Write("atlas.tga", TGA(2, 2, 32, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    MetaballTextureManager manager(&renderer_);
    void* plain = manager.LoadAtlasTexture("atlas.tga");
    ASSERT_NE(plain, nullptr);
    // Without the blend setting the red channel fills both bytes, and the file's alpha is ignored:
    // 1, 2, 3, 4 gives 3, 3.
    EXPECT_EQ(LastUpload(), (Bytes{3, 3, 7, 7, 11, 11, 15, 15}));

    // Changed while the manager is alive, and the next load follows it, so the setting is not
    // fixed at construction.
    Configuration::Set("cloud-atlas-normal-blend", "yes");
    void* blended = manager.LoadAtlasTexture("atlas.tga");
    ASSERT_NE(blended, nullptr);
    // Green goes to the first byte and alpha to the second: 1, 2, 3, 4 gives 2, 4.
    EXPECT_EQ(LastUpload(), (Bytes{2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(manager.GetTextureDimension(), 2);

    // Textures from LoadAtlasTexture belong to the caller. Loading the same file twice made two of
    // them, and each has to be released through the renderer.
    renderer_.ReleaseTexture(plain);
    renderer_.ReleaseTexture(blended);
    EXPECT_EQ(Control()->liveTextures, 0);
}

// Images are used as square textures of their width; channels read from
// four-byte pixels need four-byte pixels. Anything else would be read past
// its end, so it counts as a file that did not load.
TEST_F(MetaballTextureManagerTest, ImagesThatWouldBeOverReadAreRefused)
{
    // Each file is valid by itself but too short for its use. The wisp holds 32 bytes where a 16 x
    // 16 square needs 256, the puff holds 48 where 4 x 4 four-byte pixels need 64, and the atlas
    // holds 32 where 8 x 8 needs 64.
    images_.Write("wispy-metaball.tga", TGA(16, 2, 8, Bytes(32, 1)));
    images_.Write("puff-alpha.tga", TGA(4, 4, 24, Bytes(48, 1)));
    images_.Write("CloudAtlas.tga", TGA(8, 4, 8, Bytes(32, 1)));
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    EXPECT_EQ(manager.GetWispTexture(), nullptr);
    EXPECT_EQ(manager.GetStratusTexture(), nullptr);
    EXPECT_EQ(manager.GetCloudAtlasTexture(), nullptr);
    // A refused image does not pass on its width either, so the falloff keeps the default.
    EXPECT_EQ(manager.GetTextureDimension(), 64);

    // The grey atlas is square, so only its one-byte pixels can be the reason for the refusal once
    // green and alpha are wanted.
    Configuration::Set("cloud-atlas-normal-blend", "yes");
    images_.Write("grey-atlas.tga", GreyTGA(4));
    EXPECT_EQ(manager.LoadAtlasTexture("grey-atlas.tga"), nullptr);
    manager.ReleaseTextures();
}

TEST_F(MetaballTextureManagerTest, FailsCleanlyWithoutTheNoiseVolume)
{
    images_.Write("wispy-metaball.tga", GreyTGA(8));
    // A result of 0 makes the recorder report failure for this call alone; the 2D loads still
    // succeed.
    Control()->results["Load3DTextureRGB"] = 0;
    MetaballTextureManager manager(&renderer_);
    // False does not mean that nothing was made. The wisp and the falloff exist afterwards, so the
    // caller still has to release.
    EXPECT_FALSE(manager.LoadTextures(&generator_));
    EXPECT_EQ(manager.GetNoiseVolumeTexture(), nullptr);
    EXPECT_NE(manager.GetWispTexture(), nullptr) << "the other textures are still made";
    EXPECT_NE(manager.GetMetaballTexture(), nullptr);
    manager.ReleaseTextures();
    EXPECT_EQ(Control()->liveTextures, 0);

    Control()->results.erase("Load3DTextureRGB");
    // No release stands between this failed load and the next one, so a partly filled manager must
    // also be able to load again.
    EXPECT_FALSE(manager.LoadTextures(nullptr)) << "no generator, no volume";
    EXPECT_TRUE(manager.LoadTextures(&generator_)) << "loads again after a release";
    manager.ReleaseTextures();
}

TEST_F(MetaballTextureManagerTest, WithoutARendererNothingIsMade)
{
    MetaballTextureManager manager(nullptr);
    EXPECT_FALSE(manager.LoadTextures(&generator_));
    EXPECT_EQ(manager.GetMetaballTexture(), nullptr);
    // The file exists, so the null below comes from the missing renderer and not from a missing
    // image.
    images_.Write("atlas.tga", GreyTGA(4));
    EXPECT_EQ(manager.GetAtlasTexture("atlas.tga"), nullptr);
    // Releasing has to cope with having no renderer, since a caller may do it without looking at
    // the result of the load.
    manager.ReleaseTextures();
}

// When the back-end refuses the wispy puff it would refuse the stratus puff
// too, so that is not tried.
TEST_F(MetaballTextureManagerTest, RefusedWispSkipsTheStratusPuff)
{
    images_.Write("wispy-metaball.tga", GreyTGA(8));
    images_.Write("puff-alpha.tga", TGA(8, 8, 32, Bytes(8 * 8 * 4, 1)));
    // Affects 2D loads only. The noise volume goes through another call and still succeeds, and it
    // alone decides the result, so LoadTextures returns true even though no puff texture was made.
    Control()->results["LoadTexture"] = 0;
    MetaballTextureManager manager(&renderer_);
    EXPECT_TRUE(manager.LoadTextures(&generator_));
    EXPECT_EQ(Control()->Count("LoadTexture"), 2) << "wisp and falloff only";
    EXPECT_EQ(manager.GetWispTexture(), nullptr);
    EXPECT_EQ(manager.GetStratusTexture(), nullptr);
    manager.ReleaseTextures();
}

TEST_F(MetaballTextureManagerTest, MissingWispStillMakesTheStratusPuff)
{
    // Here the wisp file is absent, which is not the same as a refusal by the back-end: no load
    // was attempted, so nothing argues against trying the stratus puff.
    images_.Write("puff-alpha.tga", TGA(8, 8, 32, Bytes(8 * 8 * 4, 1)));
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    EXPECT_NE(manager.GetStratusTexture(), nullptr);
    EXPECT_EQ(manager.GetTextureDimension(), 8);
    manager.ReleaseTextures();
}

TEST_F(MetaballTextureManagerTest, ReleaseGoesInOrderAndALoadTwiceDoesNotLeak)
{
    images_.Write("wispy-metaball.tga", GreyTGA(8));
    images_.Write("puff-alpha.tga", TGA(8, 8, 32, Bytes(8 * 8 * 4, 1)));
    images_.Write("CloudAtlas.tga", GreyTGA(8));
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    // Loading again without a release must not leave the first set behind: the live count stays at
    // 5 where a leak would give 10.
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    EXPECT_EQ(Control()->liveTextures, 5);
    // The named cache is separate from the manager's own atlas, so asking for the same file by
    // name makes a sixth texture.
    manager.GetAtlasTexture("CloudAtlas.tga");
    EXPECT_EQ(Control()->liveTextures, 6);

    // Cleared so that the count below covers this release only, without any releases made by the
    // second load.
    Control()->calls.clear();
    manager.ReleaseTextures();
    // The five textures of the load and the one named atlas: a single call releases both groups.
    EXPECT_EQ(Control()->Count("ReleaseTexture"), 6);
    EXPECT_EQ(Control()->liveTextures, 0);
    EXPECT_EQ(manager.GetWispTexture(), nullptr);
    EXPECT_EQ(manager.GetCloudAtlasTexture(), nullptr);
    EXPECT_EQ(manager.GetMetaballTexture(), nullptr);
    EXPECT_EQ(manager.GetNoiseVolumeTexture(), nullptr);
    EXPECT_EQ(manager.GetStratusTexture(), nullptr);
    EXPECT_TRUE(manager.GetAtlasTextures().empty());
}

TEST_F(MetaballTextureManagerTest, NamedAtlasesAreCachedOnceInFirstRequestOrder)
{
    images_.Write("b.tga", GreyTGA(4));
    images_.Write("a.tga", GreyTGA(4));
    MetaballTextureManager manager(&renderer_);
    // An empty name is turned away before the cache. It leaves no entry, as the three-element list
    // further down shows.
    EXPECT_EQ(manager.GetAtlasTexture(""), nullptr);
    void* b = manager.GetAtlasTexture("b.tga");
    void* a = manager.GetAtlasTexture("a.tga");
    void* missing = manager.GetAtlasTexture("missing.tga");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(manager.GetAtlasTexture("b.tga"), b);
    // Two loads for five requests: the repeated name came from the cache, and neither the empty
    // name nor the missing file reached the back-end.
    EXPECT_EQ(Control()->Count("LoadTexture"), 2);

    // A missing file is cached as null, so it is tried once.
    images_.Write("missing.tga", GreyTGA(4));
    EXPECT_EQ(manager.GetAtlasTexture("missing.tga"), nullptr);
    // The list follows the order of first requests, not of names, and the missing atlas keeps its
    // place as null. Code that walks the list has to expect null entries.
    EXPECT_EQ(manager.GetAtlasTextures(), (MetaballTextureManager::AtlasList{b, a, nullptr}));

    manager.ReleaseAtlasTextures();
    EXPECT_EQ(Control()->liveTextures, 0);
    EXPECT_TRUE(manager.GetAtlasTextures().empty());
    // The file was written after the first failed request, so only a fresh attempt can find it.
    EXPECT_NE(manager.GetAtlasTexture("missing.tga"), nullptr) << "a release forgets the cache";
    manager.ReleaseTextures();
}

TEST_F(MetaballTextureManagerTest, ConcurrentRequestsLoadEachAtlasOnce)
{
    const int names = 8;
    for (int i = 0; i < names; ++i) images_.Write("atlas" + std::to_string(i) + ".tga", GreyTGA(4));
    MetaballTextureManager manager(&renderer_);
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can append to its own inner
    // vector without a lock.
    std::vector<std::vector<void*>> seen(4);
    // Each thread starts at a different name, so they ask for different atlases at first and then
    // meet on the same ones. The index t is captured by value because the loop changes it while
    // the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (int i = 0; i < names; ++i)
                    seen[t].push_back(manager.GetAtlasTexture("atlas" + std::to_string((i + t) % names) + ".tga"));
        });
    // The results are checked only after all threads have joined, so nothing is still writing to
    // them.
    for (auto& thread : threads) thread.join();
    // 640 requests in total, 4 threads * 20 rounds * 8 names, but one load per name. Looking up
    // and loading must therefore act as one step, or two threads could both miss and load the same
    // atlas.
    EXPECT_EQ(Control()->Count("LoadTexture"), names);
    EXPECT_EQ(manager.GetAtlasTextures().size(), std::size_t(names));
    for (const auto& textures : seen)
        for (void* texture : textures) EXPECT_NE(texture, nullptr);
    manager.ReleaseTextures();
    EXPECT_EQ(Control()->liveTextures, 0);
}

// The generated puff images of the staged resource folder load as they are.
TEST_F(MetaballTextureManagerTest, StagedPuffImagesLoad)
{
    // The staged files are copied under their default names into the test's own folder, because
    // that is where the loader looks.
    const std::string staged = std::string(HALVANE_RESOURCE_DIR) + "/sky/";
    for (const char* name : {"wispy-metaball.tga", "puff-alpha.tga", "CloudAtlas.tga"}) {
        const std::string bytes = ReadFile(staged + name);
        ASSERT_FALSE(bytes.empty()) << name << " is made by make_sky_textures";
        images_.Write(name, bytes);
    }
    MetaballTextureManager manager(&renderer_);
    ASSERT_TRUE(manager.LoadTextures(&generator_));
    EXPECT_NE(manager.GetWispTexture(), nullptr);
    EXPECT_NE(manager.GetStratusTexture(), nullptr);
    EXPECT_NE(manager.GetCloudAtlasTexture(), nullptr);
    EXPECT_EQ(manager.GetTextureDimension(), 256) << "the atlas is read last";
    manager.ReleaseTextures();
}

} // namespace
