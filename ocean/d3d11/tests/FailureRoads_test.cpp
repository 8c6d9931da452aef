// The renderer's logged failures not reached elsewhere, each by an injected
// failure or a missing or broken file: the message is logged, the operation
// gives up, and nothing is left behind (the fixture checks the device goes
// without references at the end).
#include "support/DirectX11Ocean.h"

#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/decals/DecalDirectX11.h"
#include "d3d11/decals/DecalManagerDirectX11.h"
#include "d3d11/decals/DecalsFXContainerDirectX11.h"
#include "d3d11/godrays/GodRaysDirectX11.h"
#include "d3d11/grid/ProjectedGridDirectX11.h"
#include "d3d11/grid/ProjectedGridContextFXDirectX11.h"
#include "d3d11/particles/PSFXContainerDirectX11.h"
#include "d3d11/particles/ParticleSystemDirectX11.h"
#include "d3d11/particles/SprayManagerDirectX11.h"
#include "d3d11/wakes/WakeManagerDirectX11.h"
#include "d3d11/water/FFTWaterModelDirectX11.h"

#include <Marova/Configuration.h>

#include "water/OceanLightingModel.h"

#include <functional>
#include <utility>

using namespace MarovaTest;

namespace {

// How a case breaks things: a call made to fail (its nth call from when the
// action starts), a file hidden, or a file replaced.
struct Breakage {
    using Edit = std::function<std::string(std::string)>;
    // The defaults let a table entry name just what it needs: {"X"} fails the first X call, {"X",
    // 2} lets one through and fails the second, {nullptr, 1, "a.fx"} hides a file, and the
    // five-part form replaces one.
    Breakage(const char* call, unsigned nth = 1, const char* hide = nullptr, const char* file = nullptr, Edit edit = {})
        : call(call), nth(nth), hide(hide), file(file), edit(std::move(edit))
    {
    }
    // Null means no call is made to fail, and nth is then ignored.
    const char* call;
    unsigned nth;
    const char* hide;
    const char* file;
    // Run on the text of the file named above, so it must be set whenever file is: calling an
    // empty std::function throws.
    Edit edit;
};

// One way to fail and the message it must leave. Tables of these let a single action be run
// against many failures in a loop.
struct Road {
    const char* message;
    Breakage breakage;
};

class FailureRoadsTest : public DirectX11OceanTest {
protected:
    // Each test calls this first, before it touches camera or grid. The grid is asked for after
    // CreateOcean because it comes from the ocean.
    void SetUpOcean()
    {
        ASSERT_TRUE(InitializeEnvironment());
        ASSERT_TRUE(CreateOcean());
        camera = environment->GetDefaultCamera();
        grid = static_cast<Marova::ProjectedGridDirectX11*>(ocean->GetProjectedGrid());
    }

    // Breaks as the road says, runs the action, checks the message, mends.
    void Walk(const Road& road, const std::function<void()>& action)
    {
        // Loops run the same action for many roads, so the message is what tells a failing pass
        // from the others.
        SCOPED_TRACE(road.message);
        loader.Reset();
        if (road.breakage.hide) loader.Hide(road.breakage.hide);
        // The edit starts from the file's real text, so the replacement differs from it just by
        // the intended damage.
        if (road.breakage.file) loader.Replace(road.breakage.file, road.breakage.edit(ReadOceanResource(road.breakage.file)));
        // Cleared before the action, or a message left by an earlier road or by the setup could
        // satisfy the check below.
        messages.debug.clear();
        // Armed last, right before the action, so that nth counts the action's own calls and not
        // those made while preparing.
        if (road.breakage.call) D3DTest::FailCall(road.breakage.call, road.breakage.nth);
        action();
        // Disarmed before anything else runs. If the action made fewer calls than nth, the failure
        // would still be waiting and would hit later code.
        D3DTest::ResetFailures();
        loader.Reset();
        EXPECT_TRUE(messages.DebugContains(road.message)) << messages.DebugText();
        D3DTest::ClearDebugMessages();  // the layer's reports of what the test broke
    }

    // Builds an edit that cuts one declaration out of a shader, so that the effect lacks the
    // variable. The text is captured by value because the edit runs after this function has
    // returned.
    static std::function<std::string(std::string)> Without(const std::string& text)
    {
        return [text](std::string source) { return ReplaceOnce(std::move(source), text, ""); };
    }

    // Appends a declaration with two names and no comma, a syntax error that makes the compile
    // itself fail. The rest of the source stays as it was.
    static std::function<std::string(std::string)> Broken()
    {
        return [](std::string source) { return source + "\nfloat broken broken;\n"; };
    }

    // Both are null until SetUpOcean fills them, and neither is used again once a test has deleted
    // the ocean.
    Marova::Camera* camera = nullptr;
    Marova::ProjectedGridDirectX11* grid = nullptr;
};

} // namespace

TEST_F(FailureRoadsTest, GridPassesAndThePatchLayout)
{
    SetUpOcean();
    const Marova::Matrix4 model;
    // The first Apply of the whole draw fails. The ocean is drawn through the usual entry point,
    // so this also shows that the grid draw is skipped when its pass can't be applied.
    Walk({"Failed to apply DX11 grid shader.", {"ID3DX11EffectPass::Apply"}}, [&] { DrawOcean(1.0); });
    EXPECT_TRUE(DrawsWith("flat-fft.fx").empty());
    Walk({"Failed to apply DX11 patch shader.", {"ID3DX11EffectPass::Apply"}}, [&] {
        EXPECT_FALSE(grid->SetPatchShader(1.0, 12, 0, false, &model, true, false, false, nullptr, camera));
    });
    // The second argument is 20 here and was 12 in the step before. The expected message needs
    // CreateInputLayout to be reached, so this call must ask for a new layout and not reuse one.
    Walk({"Failed to create input layout for patch shader.", {"ID3D11Device::CreateInputLayout"}}, [&] {
        EXPECT_FALSE(grid->SetPatchShader(1.0, 20, 0, false, &model, true, false, false, nullptr, camera));
    });
}

TEST_F(FailureRoadsTest, LightingAndWaterUploads)
{
    SetUpOcean();
    // The container for the immediate context and the default camera, built while nothing is
    // broken. The first three roads share it, so their failures come from the uploads and not from
    // the build.
    Marova::ProjectedGridDirectX11ContextFX* container = grid->GetEffectContainer(context, camera);
    auto* water = static_cast<Marova::FFTWaterModelDirectX11*>(ocean->GetWaterModel());
    Marova::OceanLightingModel* lighting = grid->GetLightingModel();
    // PrepShaders is called directly and not through a draw. The first SetFloat after arming then
    // belongs to the model under test, whereas in a whole draw another upload could take the
    // failure.
    Walk({"Failed to set one or more shader parameters for the DX11 ocean lighting model.",
          {"ID3DX11EffectScalarVariable::SetFloat"}},
         [&] { EXPECT_FALSE(lighting->PrepShaders(container)); });
    Walk({"Failed to set shader parameters for DX11 FFT water model.", {"ID3DX11EffectScalarVariable::SetFloat"}},
         [&] { EXPECT_FALSE(water->PrepShaders(1.0, container)); });
    // The patch upload has a message of its own, so it is failed apart from the grid upload
    // although the injected call is the same.
    Walk({"Failed to set shader parameters for DX11 FFT patch water model.", {"ID3DX11EffectScalarVariable::SetFloat"}},
         [&] { EXPECT_FALSE(water->PrepPatchShaders(1.0, container)); });

    // Containers whose effects are missing or lack the water's variables.
    Walk({"Null shader passed into FFTWaterModelDirectX11ContextFX.", {nullptr, 1, "flat-fft.fx"}}, [&] {
        // Containers are kept per context and camera, so a new camera forces a build from the
        // files as they are now. The default camera would give back the whole effects built
        // earlier.
        Marova::ProjectedGridDirectX11ContextFX* without = grid->GetEffectContainer(context, environment->CreateCamera());
        EXPECT_FALSE(water->PrepShaders(1.0, without));
        EXPECT_FALSE(lighting->PrepShaders(without));
    });
    // Walk checks one message, but the action above provokes two. This one can still be read here
    // because the messages are cleared at the start of the next Walk and not at the end of the
    // last.
    EXPECT_TRUE(messages.DebugContains("Null shader passed into OceanLightingModelDirectX11ContextFX."));
    // With one declaration cut the effect still compiles and the container is built. The loss
    // shows up when the water model looks up its variables.
    Walk({"Null effect variables in DX11 FFT water model shader.",
          {nullptr, 1, nullptr, "flat-fft.fx", Without("float noiseAmplitude;")}},
         [&] {
             Marova::ProjectedGridDirectX11ContextFX* lacking = grid->GetEffectContainer(context, environment->CreateCamera());
             EXPECT_FALSE(water->PrepShaders(1.0, lacking)) << "the noise amplitude is written all the same";
         });
    // Here the message alone is checked. The result of PrepPatchShaders is left open, unlike that
    // of the grid upload above.
    Walk({"Null effect variables in DX11 FFT water model patch shader.",
          {nullptr, 1, nullptr, "flat-fft-patch.fx", Without("float invDampingDistance;")}},
         [&] { water->PrepPatchShaders(1.0, grid->GetEffectContainer(context, environment->CreateCamera())); });

    // A small texture standing for a host's height map. The test owns both the texture and its
    // view and has to release them itself.
    ID3D11Texture2D* texture = MakeTexture(4, 4, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    ID3D11ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    const Marova::Matrix4 identity;
    // Setting the map makes the water model create a texture for its system copy. When that fails,
    // the model must report no height map for the same camera the map was set for.
    Walk({"Height map system copy failed.", {"ID3D11Device::CreateTexture2D"}}, [&] {
        environment->SetHeightMap(Marova::AsTextureHandle(view), &identity, nullptr, camera);
        EXPECT_FALSE(water->HasHeightMap(camera));
    });
    // The ocean goes first, so that anything it still holds of the view is let go before the test
    // gives up its own references.
    DeleteOcean();
    view->Release();
    texture->Release();
}

TEST_F(FailureRoadsTest, WakeTexturesArraysAndTheirParticleEffect)
{
    SetUpOcean();
    // The number is the position in the order Initialize creates its textures: spray, rotor wash,
    // tidal stream, wake. With 3, for instance, the first two succeed and the tidal stream texture
    // fails, so a change of that order must be followed here.
    const Road initializing[] = {
        {"Could not load spray texture.", {nullptr, 1, "spray.bmp"}},
        {"Failed to create the DX11 spray texture.", {"D3DX11CreateTextureFromMemory", 1}},
        {"Failed to create the DX11 rotor wash texture.", {"D3DX11CreateTextureFromMemory", 2}},
        {"Failed to create the DX11 tidal stream texture.", {"D3DX11CreateTextureFromMemory", 3}},
        {"Failed to create the DX11 wake texture.", {"D3DX11CreateTextureFromMemory", 4}},
    };
    for (const Road& road : initializing)
        Walk(road, [&] {
            // A manager of its own for every road, so that textures made in one pass can't hide
            // the failure of the next. It is destroyed inside the action, half initialized.
            Marova::WakeManagerDirectX11 wakes(environment.get(), 1.0);
            EXPECT_FALSE(wakes.Initialize(grid, Marova::Matrix3()));
        });
    // Failures the wake manager survives: they are logged, yet Initialize still returns true. A
    // missing tidal stream file belongs here, while a failure to create the texture from a file
    // that was found is fatal and stands in the table above.
    const Road going[] = {
        {"Could not load tidal stream texture.", {nullptr, 1, "tidal-stream.dds"}},
        {"Failed to load DX11 particle shader.", {nullptr, 1, "particle.fx"}},
        {"Failed to compile DX11 particle shader:", {nullptr, 1, nullptr, "particle.fx", Broken()}},
        {"Failed to create DX11 particle effect", {"D3DX11CreateEffectFromMemory"}},
    };
    for (const Road& road : going)
        Walk(road, [&] {
            Marova::WakeManagerDirectX11 wakes(environment.get(), 1.0);
            EXPECT_TRUE(wakes.Initialize(grid, Marova::Matrix3()));
        });

    // Each road cuts one declaration the wake manager looks up in the grid effect. The last two
    // expect the same message, since the Kelvin wake and prop wash arrays are reported in the same
    // words.
    const Road arrays[] = {
        {"doWakes parameter not found in DX11 wake manager.", {nullptr, 1, nullptr, "flat-fft.fx", Without("bool doWakes;")}},
        {"waves shader parameter not found in DX11 wake manager.",
         {nullptr, 1, nullptr, "flat-fft.fx", Without("CircularWave circularWaves[MAX_CIRCULAR_WAVES];")}},
        {"wakes shader parameter not found in DX11 wake manager.",
         {nullptr, 1, nullptr, "flat-fft.fx", Without("KelvinWake wakes[MAX_KELVIN_WAKES];")}},
        {"wakes shader parameter not found in DX11 wake manager.",
         {nullptr, 1, nullptr, "flat-fft.fx", Without("PropWash washes[MAX_PROP_WASHES];")}},
    };
    for (const Road& road : arrays)
        Walk(road, [&] {
            // The new camera makes the grid build its effect from the cut file. The container of
            // the default camera would still have all the variables.
            Marova::ProjectedGridDirectX11ContextFX* container =
                grid->GetEffectContainer(context, environment->CreateCamera());
            // PrepShaders takes a Stream pointer, and what it gets here is the effect container in
            // disguise. Passing a real context in its place would compile just as well and be
            // misread.
            ocean->GetWakeManager()->PrepShaders(reinterpret_cast<Marova::Stream*>(container), camera);
        });
}

TEST_F(FailureRoadsTest, ParticleSystemsTheirContainersAndTheSpray)
{
    SetUpOcean();
    // The particle container takes the address of an environment pointer. The fixture keeps the
    // environment in a smart pointer, so a plain one is needed, and it must outlive the containers
    // built below.
    Marova::Environment* environmentCell = environment.get();
    // One road for each step of the build: load, compile, create the effect, find the uniforms,
    // find the technique, create the layout. Renaming the technique leaves the source valid, so
    // the lookup by name is what fails.
    const Road containers[] = {
        {"Failed to load DX11 particle shader.", {nullptr, 1, "particle.fx"}},
        {"Failed to compile DX11 particle shader:", {nullptr, 1, nullptr, "particle.fx", Broken()}},
        {"Failed to create DX11 particle effect", {"ID3DX11Effect::IsValid"}},
        {"Could not find expected uniform parameters in particle shader.",
         {nullptr, 1, nullptr, "particle.fx", Without("float fogDensity;")}},
        {"ColorTech technique not found in the DX11 particle shader.",
         {nullptr, 1, nullptr, "particle.fx",
          [](std::string text) { return ReplaceOnce(std::move(text), "technique11 ColorTech", "technique11 Other"); }}},
        {"Failed to create input layout for DX11 particle shader.", {"ID3D11Device::CreateInputLayout"}},
    };
    for (const Road& road : containers)
        Walk(road, [&] {
            // Building the container and asking for its layout is the whole action. The layout
            // stays null whichever step failed, so one check serves all six roads.
            Marova::PSFXContainerDirectX11 container(context, &environmentCell);
            EXPECT_EQ(container.GetLayout(), nullptr);
        });

    auto* spray = static_cast<Marova::SprayManagerDirectX11*>(ocean->GetSprayManager());
    // Borrows the ocean's own spray texture, so the particle systems below have a valid view
    // without the test making and releasing one.
    const std::uint64_t texture = Marova::AsTextureHandle(spray->GetSprayTexture().view);
    const Road states[] = {
        {"Could not create depth stencil state for DX11 particles.", {"ID3D11Device::CreateDepthStencilState"}},
        {"Could not create rasterizer state for DX11 particles.", {"ID3D11Device::CreateRasterizerState"}},
        {"Failed to create particle blend state", {"ID3D11Device::CreateBlendState"}},
    };
    for (const Road& road : states)
        Walk(road, [&] {
            // The system is new on each pass, so every state object has to be created again and
            // the armed call is sure to be reached.
            Marova::ParticleSystemDirectX11 system(environment.get());
            EXPECT_FALSE(system.Initialize(grid, 8, texture));
        });

    const Marova::ParticleSystem::PositionList positions(3, Marova::Vector3(0, 100, 0));
    // The first buffer is the vertex buffer, the second the staging buffer. Counting starts before
    // the container and the system are built, so these numbers hold just as long as neither
    // creates a buffer earlier than StartMultiple.
    const Road drawing[] = {
        {"Failed to create vertex buffer.", {"ID3D11Device::CreateBuffer", 1}},
        {"Failed to create staging buffer.", {"ID3D11Device::CreateBuffer", 2}},
    };
    for (const Road& road : drawing)
        Walk(road, [&] {
            Marova::PSFXContainerDirectX11 container(context, &environmentCell);
            Marova::ParticleSystemDirectX11 system(environment.get());
            ASSERT_TRUE(system.Initialize(grid, 8, texture));
            EXPECT_FALSE(system.StartMultiple(1.0, positions, Marova::Vector3(0, 0, 1), 0, 1, 0, 0, 1, 0, &container, camera));
            // The injected failure is used up by the first call, so a second attempt at the
            // buffers would succeed. That it still returns false shows the system remembers the
            // failure.
            EXPECT_FALSE(system.StartMultiple(1.0, positions, Marova::Vector3(0, 0, 1), 0, 1, 0, 0, 1, 0, &container, camera))
                << "a failed pair is not tried again";
        });
    // Built outside Walk, with nothing armed, so the two roads below start from a working
    // container and an initialized system and fail at the map and at the pass.
    Marova::PSFXContainerDirectX11 container(context, &environmentCell);
    Marova::ParticleSystemDirectX11 system(environment.get());
    ASSERT_TRUE(system.Initialize(grid, 8, texture));
    Walk({"Failed to map vertex buffer for particles.", {"ID3D11DeviceContext::Map"}}, [&] {
        EXPECT_FALSE(system.Start(1.0, 2.0, Marova::Vector3(0, 0, 1), 0, 1, 0, Marova::Vector3(), 0, 1, 0, &container, camera));
    });
    // The start above failed, so no particle has been added by now. Draw must reach Apply all the
    // same for this message to appear.
    Walk({"Failed to apply DX11 particle shader.", {"ID3DX11EffectPass::Apply"}},
         [&] { EXPECT_FALSE(system.Draw(&container, camera)); });

    // The same two failures the wake manager is put through, here for the spray manager, which
    // loads the texture by itself.
    const Road sprays[] = {
        {"Could not load spray texture.", {nullptr, 1, "spray.bmp"}},
        {"Failed to create the DX11 spray texture.", {"D3DX11CreateTextureFromMemory"}},
    };
    for (const Road& road : sprays)
        Walk(road, [&] {
            Marova::SprayManagerDirectX11 manager(environment.get());
            EXPECT_FALSE(manager.Initialize(grid));
        });
}

TEST_F(FailureRoadsTest, DecalStatesBuffersAndEffect)
{
    SetUpOcean();
    // The decal makes two depth stencil states, two rasterizer states and two buffers, so the
    // number picks the one to fail. With 2 on CreateDepthStencilState the ordinary state succeeds
    // and the one without depth fails.
    const Road decals[] = {
        {"Could not create depth stencil state for DX11 decal.", {"ID3D11Device::CreateDepthStencilState", 1}},
        {"Could no create no-depth stencil state for DX11 decal.", {"ID3D11Device::CreateDepthStencilState", 2}},
        {"Could not create rasterizer state for DX11 decal.", {"ID3D11Device::CreateRasterizerState", 1}},
        {"Could no create no-cull rasterizer state for DX11 decal.", {"ID3D11Device::CreateRasterizerState", 2}},
        {"Could not create blend state for DX11 decal.", {"ID3D11Device::CreateBlendState", 1}},
        {"Failed to create decal vertex buffer.", {"ID3D11Device::CreateBuffer", 1}},
        {"Failed to create decal index buffer.", {"ID3D11Device::CreateBuffer", 2}},
    };
    for (const Road& road : decals)
        Walk(road, [&] {
            // Whichever object fails, state or buffer, CreateBuffers has to return false and the
            // decal must not count as complete.
            Marova::DecalDirectX11 decal(environment.get(), 0, 10.0);
            EXPECT_FALSE(decal.CreateBuffers());
            EXPECT_FALSE(decal.IsComplete());
        });
    auto* manager = static_cast<Marova::DecalManagerDirectX11*>(ocean->GetDecalManager());
    const Road effects[] = {
        {"Failed to load DX11 decal shader.", {nullptr, 1, "decal.fx"}},
        {"Failed to compile DX11 decal shader:", {nullptr, 1, nullptr, "decal.fx", Broken()}},
        {"Failed to create DX11 decal effect", {"D3DX11CreateEffectFromMemory"}},
        {"Failed to create input layout for decal shader.", {"ID3D11Device::CreateInputLayout"}},
    };
    // All four roads reload the effect of the ocean's own manager, so each starts from what the
    // failure before it left behind.
    for (const Road& road : effects)
        Walk(road, [&] { EXPECT_FALSE(manager->ReloadEffect(Marova::UserShaderList(), nullptr)); });
    // With everything mended the same manager loads its effect again. A failed reload is therefore
    // not final, unlike the god rays' effect, which is refused for good once it failed.
    EXPECT_TRUE(manager->ReloadEffect(Marova::UserShaderList(), nullptr));
}

TEST_F(FailureRoadsTest, GodRayEffects)
{
    SetUpOcean();
    const Road roads[] = {
        {"Failed to compile DX11 god rays shader:", {nullptr, 1, nullptr, "godrays.fx", Broken()}},
        {"Failed to create DX11 god rays effect", {"D3DX11CreateEffectFromMemory"}},
        {"Failed to create input layout for god rays shader.", {"ID3D11Device::CreateInputLayout"}},
    };
    auto* rays = static_cast<Marova::GodRaysDirectX11*>(ocean->GetGodRays());
    for (const Road& road : roads)
        Walk(road, [&] {
            // The failure is remembered for the camera it happened on. With one camera for all
            // roads, the first failure would refuse the later draws before they reached the step
            // they mean to break.
            Marova::Camera* fresh = environment->CreateCamera();
            EXPECT_FALSE(rays->DrawRays(Marova::GodRaysParameters(), nullptr, fresh));
            EXPECT_FALSE(rays->DrawRays(Marova::GodRaysParameters(), nullptr, fresh)) << "refused from then on";
        });
}
