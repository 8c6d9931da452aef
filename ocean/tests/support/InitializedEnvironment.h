#pragma once
// An environment initialised on the staged resource folder, for tests that
// need the configuration loaded and a world shape. The configuration table is
// process-wide: keys a test sets stay until the environment goes (its
// destructor releases the table).
#include <Marova/CoordinateSystem.h>
#include <Marova/Environment.h>
#include <Marova/EnvironmentError.h>
#include <Marova/RendererType.h>
#include <Marova/ResourceLoader.h>

namespace MarovaTest {

class InitializedEnvironment {
public:
    explicit InitializedEnvironment(Marova::CoordinateSystem coordinateSystem,
                                    Marova::RendererType rendererType = Marova::NO_RENDERER);

    InitializedEnvironment(const InitializedEnvironment&) = delete;
    InitializedEnvironment& operator=(const InitializedEnvironment&) = delete;

    Marova::Environment* Get() { return &environment_; }
    Marova::Environment* operator->() { return &environment_; }
    // The Direct3D types without a device, and OpenGL without a context, end
    // in an error code yet keep their settings and the configuration.
    Marova::EnvironmentError GetInitializeResult() const { return result_; }
    // Sets the default camera's matrices (row after row).
    Marova::Camera* SetDefaultCamera(const Marova::Matrix4& modelview, const Marova::Matrix4& projection);

private:
    Marova::ResourceLoader loader_;
    Marova::Environment environment_;
    Marova::EnvironmentError result_;
};

} // namespace MarovaTest
