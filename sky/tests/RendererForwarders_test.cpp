// The Renderer's members generated from the back-end's function list, each
// called over the recording back-ends: it must make the one call the export
// would get straight from the host, with the Renderer's context in its place,
// and hand back its answer; a missing export or a Renderer that is not
// initialised must answer the neutral result without a call.
#include "support/RecordingBackend.h"

#include <WelkaraBackend/BackendInterface.h>

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Welkara::Renderer;
using WelkaraTest::kOpenGLModule;

// An argument by its position among the Renderer's parameters: pointers are
// null, so that the context is the only pointer the module sees set, and
// numbers and flags tell positions apart.
template <typename T>
T Sample(std::size_t position)
{
    if constexpr (std::is_pointer<T>::value) {
        return nullptr;
    } else if constexpr (std::is_same<T, bool>::value) {
        return position % 2 == 0;
    } else if constexpr (std::is_floating_point<T>::value) {
        return static_cast<T>(position) + static_cast<T>(1.5);
    } else {
        return static_cast<T>(position + 1);
    }
}

// A call's answer as a number (0 for the neutral result); none for void.
struct Answer {
    bool given = false;
    std::uint64_t value = 0;
    bool operator==(const Answer& other) const { return given == other.given && value == other.value; }
};

template <typename Ret, typename Call>
Answer Take(Call call)
{
    if constexpr (std::is_void<Ret>::value) {
        call();
        return Answer{};
    } else if constexpr (std::is_pointer<Ret>::value) {
        return Answer{true, reinterpret_cast<std::uintptr_t>(call())};
    } else {
        return Answer{true, static_cast<std::uint64_t>(call())};
    }
}

template <typename Ret, typename... Params, std::size_t... Position>
Answer CallMember(Renderer& renderer, Ret (Renderer::*member)(Params...), std::index_sequence<Position...>)
{
    return Take<Ret>([&] { return (renderer.*member)(Sample<Params>(Position)...); });
}

template <typename Ret, typename... Params>
Answer CallMember(Renderer& renderer, Ret (Renderer::*member)(Params...))
{
    return CallMember(renderer, member, std::index_sequence_for<Params...>{});
}

// The export's argument at a position: the context where the export takes
// it, else the sample the Renderer's parameter there was given.
template <typename T>
T ExportArgument(std::size_t position, std::size_t contextPosition, void* context)
{
    if constexpr (std::is_same<T, void*>::value)
        if (position == contextPosition) return context;
    return Sample<T>(position < contextPosition ? position : position - 1);
}

template <typename Ret, typename... Params, std::size_t... Position>
Answer CallExport(Ret (*fn)(Params...), std::size_t contextPosition, void* context, std::index_sequence<Position...>)
{
    return Take<Ret>([&] { return fn(ExportArgument<Params>(Position, contextPosition, context)...); });
}

template <typename Ret, typename... Params>
Answer CallExport(Ret (*fn)(Params...), std::size_t contextPosition, void* context)
{
    return CallExport(fn, contextPosition, context, std::index_sequence_for<Params...>{});
}

// Where "context" stands in an entry's argument names, e.g. "(x, y, context)".
std::size_t ContextPosition(std::string names)
{
    std::size_t position = 0;
    for (std::size_t start = 1; start < names.size(); ++position) {
        const std::size_t end = names.find_first_of(",)", start);
        const std::size_t first = names.find_first_not_of(' ', start);
        if (names.compare(first, end - first, "context") == 0) return position;
        start = end + 1;
    }
    return std::string::npos;
}

struct Forwarder {
    const char* name;
    Answer (*viaRenderer)(Renderer& renderer);
    Answer (*direct)(void* module, void* context);
};

const Forwarder kForwarders[] = {
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args)
#define WK_FORWARDED_FUNCTION(Ret, Name, Params, Args, RendererParams) \
    {#Name, [](Renderer& renderer) { return CallMember(renderer, &Renderer::Name); }, \
     [](void* module, void* context) { \
         const auto fn = reinterpret_cast<WelkaraBackend::Name##Fn>(dlsym(module, #Name)); \
         return CallExport(fn, ContextPosition(#Args), context); \
     }},
#include <WelkaraBackend/BackendFunctions.inc>
};

class RendererForwardersTest : public ::testing::Test {
protected:
    RendererForwardersTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        Welkara::Configuration::Clear();
    }

    // Initialises the Renderer over the module and has every export answer
    // other than neutrally where the recording lets the test choose.
    WelkaraRecording::Control* Start(Renderer& renderer, const char* builtModule)
    {
        folder_.Install(builtModule, kOpenGLModule);
        void* context = nullptr;
        EXPECT_EQ(renderer.Initialize(0, true, nullptr, &context, false, false), Renderer::kOk);
        WelkaraRecording::Control* control = folder_.Control(kOpenGLModule);
        for (const Forwarder& forwarder : kForwarders) control->results[forwarder.name] = 1;
        return control;
    }

    WelkaraTest::RecordingBackendFolder folder_;
};

TEST_F(RendererForwardersTest, EachMakesTheExportsCallWithTheRenderersContextAndHandsBackItsAnswer)
{
    Renderer renderer(nullptr);
    WelkaraRecording::Control* control = Start(renderer, WELKARA_RECORDING_MODULE);
    void* module = dlopen(folder_.ModulePath(kOpenGLModule).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    for (const Forwarder& forwarder : kForwarders) {
        control->calls.clear();
        const Answer viaRenderer = forwarder.viaRenderer(renderer);
        const std::vector<std::string> made = control->calls;
        control->calls.clear();
        const Answer direct = forwarder.direct(module, renderer.GetContext());
        ASSERT_EQ(made.size(), 1u) << forwarder.name;
        EXPECT_EQ(made, control->calls) << forwarder.name;
        EXPECT_TRUE(viaRenderer == direct) << forwarder.name << ": " << viaRenderer.value << " for " << direct.value;
    }
    dlclose(module);
}

TEST_F(RendererForwardersTest, MissingExportsAnswerNeutrallyWithoutACall)
{
    Renderer renderer(nullptr);
    WelkaraRecording::Control* control = Start(renderer, WELKARA_RECORDING_PARTIAL_MODULE);
    int missing = 0;
    for (const Forwarder& forwarder : kForwarders) {
        control->calls.clear();
        const Answer answer = forwarder.viaRenderer(renderer);
        if (Renderer::IsBackEndFunctionBound(forwarder.name)) {
            EXPECT_EQ(control->calls.size(), 1u) << forwarder.name;
            continue;
        }
        ++missing;
        EXPECT_TRUE(control->calls.empty()) << forwarder.name;
        EXPECT_EQ(answer.value, 0u) << forwarder.name;
    }
    EXPECT_GT(missing, 0);
}

TEST_F(RendererForwardersTest, ARendererWithoutAContextCallsNothing)
{
    // Every export is bound for the first Renderer; the second's Initialize
    // gets no context and so does not return 0.
    Renderer first(nullptr);
    WelkaraRecording::Control* control = Start(first, WELKARA_RECORDING_MODULE);
    control->results["SetEnvironment"] = 0;
    Renderer second(nullptr);
    void* context = nullptr;
    ASSERT_EQ(second.Initialize(0, true, nullptr, &context, false, false), Renderer::kNoContext);
    Renderer never(nullptr);
    for (Renderer* renderer : {&second, &never}) {
        control->calls.clear();
        for (const Forwarder& forwarder : kForwarders)
            EXPECT_EQ(forwarder.viaRenderer(*renderer).value, 0u) << forwarder.name;
        EXPECT_TRUE(control->calls.empty());
    }
}

} // namespace
