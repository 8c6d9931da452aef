#include <Marova/Environment.h>

#include <Marova/Allocator.h>
#include <Marova/Configuration.h>
#include <Marova/EnvironmentListener.h>

#include "DefaultRandomNumberGenerator.h"
#include "base/EnvironmentRendererHelper.h"
#include "base/LocalBasis.h"
#include "base/LogMessage.h"
#include "base/MutexLock.h"
#include "RendererHelperRegistry.h"
#include "base/ValueChecks.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace Marova {

Environment::Environment()
{
    defaultRandomNumberGenerator_ = new DefaultRandomNumberGenerator;
    randomNumberGenerator_ = defaultRandomNumberGenerator_;
    heightMapMutex_ = CreateMutexCell();
}

Environment::~Environment()
{
    // Oceans may outlive their environment. Their parts were built with its
    // graphics helper, settings and height-map lock, so they are told first,
    // while all of those still stand.
    const OceanList oceans = oceans_;
    for (EnvironmentListener* ocean : oceans) ocean->OnEnvironmentDeleted();
    oceans_.clear();

    DestroyMutexCell(heightMapMutex_);
    heightMapMutex_ = nullptr;
    windFetches_.clear();
    if (holdsConfiguration_) Configuration::Unload();

    // Each camera's destruction listeners run while the camera is still valid.
    for (Camera* camera : cameras_) delete camera;
    cameras_.clear();
    defaultCamera_ = nullptr;

    delete defaultRandomNumberGenerator_;
    GetAllocator()->Free(userVertexShaderText_);
    GetAllocator()->Free(userFragmentShaderText_);
    delete rendererHelper_;
}

EnvironmentError Environment::Initialize(CoordinateSystem coordinateSystem, RendererType rendererType,
                                         ResourceLoader* loader, void* device, bool hdr)
{
    // Refused values change nothing, not even an earlier success.
    if (coordinateSystem < WGS84_ZUP || coordinateSystem > FLAT_YUP) {
        LogMessage("Invalid coordinate system passed into Environment::Initialize; valid values are 0-5.");
        return INVALID_ARGUMENT;
    }
    if (!IsKnownRendererType(rendererType)) {
        LogMessage("Invalid renderer type passed into Environment::Initialize; valid values are 0-8.");
        return INVALID_ARGUMENT;
    }
    // The oceans' renderers hold objects of the graphics helper and settings
    // of this configuration; replacing either would leave them pointing at
    // what is gone.
    if (!oceans_.empty()) {
        const std::size_t count = oceans_.size();
        char message[256];
        std::snprintf(message, sizeof message,
                      "Environment::Initialize refused: %zu ocean%s made from this environment still exist%s; "
                      "delete %s before initializing it again. The environment stays as it was.",
                      count, count == 1 ? "" : "s", count == 1 ? "s" : "", count == 1 ? "it" : "them");
        LogMessage(message);
        return OCEANS_EXIST;
    }
    initialized_ = false;

    coordinateSystem_ = coordinateSystem;
    rendererType_ = rendererType;
    resourceLoader_ = loader;
    device_ = device;
    hdr_ = hdr;

    // A helper of an earlier Initialize belongs to the earlier renderer type.
    delete rendererHelper_;
    rendererHelper_ = nullptr;

    // The default camera exists even when a check below fails. A repeated
    // Initialize keeps it unless the world changed shape.
    if (!defaultCamera_ || defaultCamera_->GetCoordinateSystem() != coordinateSystem)
        defaultCamera_ = CreateCamera();

    if (!loader) {
        LogMessage("Null ResourceLoader passed into the Environment constructor.");
        return NULL_RESOURCE_LOADER;
    }

    // Release an earlier Initialize's hold first, so that the last holder
    // still clears the table and a new folder is read.
    if (holdsConfiguration_) {
        Configuration::Unload();
        holdsConfiguration_ = false;
    }
    if (!Configuration::Load(loader)) {
        LogMessage("Marova.config failed to load - did you set the correct path to the resources folder?");
        return CONFIG_LOAD_FAILED;
    }
    holdsConfiguration_ = true;

    const EnvironmentError helperResult = InitializeRendererHelper();
    if (helperResult != SUCCEEDED) return helperResult;

    ReadSettings();
    initialized_ = true;
    return SUCCEEDED;
}

EnvironmentError Environment::InitializeRendererHelper()
{
    if (IsDirect3DRenderer(rendererType_) && !device_) {
        LogMessage("No device was passed into the Environment constructor, and you're using a DirectX renderer.");
        return NO_DEVICE;
    }
    if (!IsOpenGLRenderer(rendererType_) && !IsDirect3DRenderer(rendererType_)) return SUCCEEDED;

    const EnvironmentError failure = IsOpenGLRenderer(rendererType_) ? OPENGL_INIT_FAILED : NO_DEVICE;
    RendererHelperRegistry::Factory factory = RendererHelperRegistry::Find(rendererType_);
    if (!factory) {
        LogMessage(IsOpenGLRenderer(rendererType_)
                       ? "No OpenGL renderer is available for the renderer type passed into Environment::Initialize."
                       : "No DirectX renderer is available for the renderer type passed into Environment::Initialize: "
                         "a host drawing with DIRECTX11 links Marova::marova_d3d11, one drawing with DIRECTX9 or "
                         "DIRECTX9_EX Marova::marova_d3d9.");
        return failure;
    }
    EnvironmentRendererHelper* helper = factory(*this);
    if (!helper) {
        LogMessage("Could not create the renderer's environment object in Environment::Initialize.");
        return failure;
    }
    // A helper that fails reports its own message.
    if (!helper->Initialize()) {
        delete helper;
        return failure;
    }
    rendererHelper_ = helper;
    return SUCCEEDED;
}

void Environment::ReadSettings()
{
    // The configuration file is expected to hold the fog and visibility keys;
    // without them the constructor's values apply (black fog, 1e9 and 100).
    float fogAbove[3] = {0.0f, 0.0f, 0.0f};
    float fogBelow[3] = {0.0f, 0.0f, 0.0f};
    float visibilityAbove = 1e9f;
    float visibilityBelow = 100.0f;
    Configuration::GetFloat("default-fog-color-above-r", &fogAbove[0]);
    Configuration::GetFloat("default-fog-color-above-g", &fogAbove[1]);
    Configuration::GetFloat("default-fog-color-above-b", &fogAbove[2]);
    Configuration::GetFloat("default-fog-color-below-r", &fogBelow[0]);
    Configuration::GetFloat("default-fog-color-below-g", &fogBelow[1]);
    Configuration::GetFloat("default-fog-color-below-b", &fogBelow[2]);
    Configuration::GetFloat("default-visibility-above", &visibilityAbove);
    Configuration::GetFloat("default-visibility-below", &visibilityBelow);
    fogColorAbove_ = Vector3(fogAbove[0], fogAbove[1], fogAbove[2]);
    fogColorBelow_ = Vector3(fogBelow[0], fogBelow[1], fogBelow[2]);
    visibilityAbove_ = visibilityAbove / unitScale_;
    visibilityBelow_ = visibilityBelow / unitScale_;

    doHeightMapCopy_ = true;
    Configuration::GetBool("do-height-map-copy", &doHeightMapCopy_);

    douglasShortWavelength_ = 50.0f;
    douglasAverageWavelength_ = 100.0f;
    douglasLongWavelength_ = 200.0f;
    douglasLowWaveHeight_ = 1.0f;
    douglasModerateWaveHeight_ = 3.0f;
    douglasHighWaveHeight_ = 4.5f;
    Configuration::GetFloat("douglas-short-wavelength", &douglasShortWavelength_);
    Configuration::GetFloat("douglas-average-wavelength", &douglasAverageWavelength_);
    Configuration::GetFloat("douglas-long-wavelength", &douglasLongWavelength_);
    Configuration::GetFloat("douglas-low-wave-height", &douglasLowWaveHeight_);
    Configuration::GetFloat("douglas-moderate-wave-height", &douglasModerateWaveHeight_);
    Configuration::GetFloat("douglas-high-wave-height", &douglasHighWaveHeight_);
    const float scale = static_cast<float>(unitScale_);
    for (float* value : {&douglasShortWavelength_, &douglasAverageWavelength_, &douglasLongWavelength_,
                         &douglasLowWaveHeight_, &douglasModerateWaveHeight_, &douglasHighWaveHeight_})
        *value /= scale;
}

void Environment::RegisterOcean(EnvironmentListener* ocean)
{
    oceans_.push_back(ocean);
}

void Environment::UnregisterOcean(EnvironmentListener* ocean)
{
    oceans_.erase(std::remove(oceans_.begin(), oceans_.end(), ocean), oceans_.end());
}

Camera* Environment::CreateCamera()
{
    Camera* camera = new Camera(coordinateSystem_);
    if (camera) cameras_.insert(camera);
    return camera;
}

void Environment::SetCameraMatrix(const double* matrix)
{
    if (defaultCamera_) defaultCamera_->SetCameraMatrix(matrix);
}

void Environment::SetProjectionMatrix(const double* matrix)
{
    if (defaultCamera_) defaultCamera_->SetProjectionMatrix(matrix);
}

void Environment::SetViewport(int x, int y, int width, int height)
{
    if (defaultCamera_) defaultCamera_->SetViewport(x, y, width, height);
}

void Environment::GetLocalBasis(const Vector3& position, Vector3& up, Vector3& east, Vector3& north) const
{
    ComputeLocalBasis(coordinateSystem_, position, up, east, north);
}

void Environment::SetDirectionalLight(const Vector3& direction, const Vector3& color)
{
    if (!CheckFinite("Environment::SetDirectionalLight", "the direction", direction)
        || !CheckFinite("Environment::SetDirectionalLight", "the colour", color))
        return;
    auto outside = [](double c) { return c > 1.0 || c < 0.0; };
    if (outside(color.x) || outside(color.y) || outside(color.z))
        LogMessage("You passed in a color to Environment::SetDirectionalLight with a component outside the range "
                   "of 0-1.");
    lightDirection_ = direction;
    lightDirection_.Normalize();
    lightColor_ = color;
}

void Environment::SetAmbientLight(double r, double g, double b)
{
    const Vector3 color(r, g, b);
    if (CheckFinite("Environment::SetAmbientLight", "the colour", color)) ambientLight_ = color;
}

void Environment::SetAboveWaterVisibility(double visibility, double r, double g, double b)
{
    if (!CheckNonNegative("Environment::SetAboveWaterVisibility", "the visibility", visibility)
        || !CheckFinite("Environment::SetAboveWaterVisibility", "the fog colour", Vector3(r, g, b)))
        return;
    visibilityAbove_ = visibility;
    fogColorAbove_ = Vector3(r, g, b);
}

void Environment::SetBreakingWavesParameters(const BreakingWavesParameters& parameters)
{
    const BreakingWavesParameters& p = parameters;
    const float values[] = {p.kexpNumerator, p.wavelength,     p.wavelengthVariance, p.amplitude,
                            p.surgeDepth,    p.steepnessVariance, p.phaseConstant,   p.kexp,
                            p.phaseSpeed,    p.depthFalloff};
    for (float value : values) {
        if (!CheckFinite("Environment::SetBreakingWavesParameters", "every value", value)) return;
    }
    if (!CheckFinite("Environment::SetBreakingWavesParameters", "the direction", p.direction)) return;
    breakingWaves_ = parameters;
}

void Environment::SetEnvironmentMap(std::uint64_t cubeMap, const Matrix3& orientation)
{
    environmentMap_ = cubeMap;
    environmentMapMatrix_ = orientation;
}

void Environment::SetPlanarReflectionMap(std::uint64_t map, const Matrix3& orientation, float displacementScale)
{
    planarReflectionMap_ = map;
    planarReflectionMatrix_ = orientation;
    planarReflectionDisplacementScale_ = displacementScale;
}

bool Environment::SetHeightMap(std::uint64_t texture, const Matrix4* worldToTexture, void* context, Camera* camera)
{
    if (!worldToTexture) {
        LogMessage("Null matrix received in Environment::SetHeightMap.");
        return false;
    }
    MutexLock lock(heightMapMutex_);
    if (!camera) camera = defaultCamera_;
    HeightMap& entry = heightMaps_[camera];
    entry.texture = texture;
    entry.worldToTexture = *worldToTexture;
    if (doHeightMapCopy_) {
        for (EnvironmentListener* ocean : oceans_) ocean->CopyHeightMap(context, camera, texture, entry.worldToTexture);
    }
    return true;
}

std::uint64_t Environment::GetHeightMap(Matrix4& worldToTexture, Camera* camera) const
{
    MutexLock lock(heightMapMutex_);
    const auto found = heightMaps_.find(camera ? camera : defaultCamera_);
    if (found == heightMaps_.end()) return 0;
    worldToTexture = found->second.worldToTexture;
    return found->second.texture;
}

std::uint64_t Environment::GetHeightMapTexture(Camera* camera) const
{
    MutexLock lock(heightMapMutex_);
    const auto found = heightMaps_.find(camera ? camera : defaultCamera_);
    return found == heightMaps_.end() ? 0 : found->second.texture;
}

void Environment::NotifySwellsChanged()
{
    for (EnvironmentListener* ocean : oceans_) ocean->OnSwellsChanged();
}

} // namespace Marova
