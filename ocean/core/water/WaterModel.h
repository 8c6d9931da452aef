#pragma once
// Graphics-neutral base of the wave field the projected grid draws. The one
// concrete model is FFTWaterModel; the renderers derive from it to own its
// textures. The grid owns its water model.
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>
#include <Marova/WaterModelInitRecord.h>

#include <complex>

namespace Marova {

struct SeaFrame;

class Camera;
class Environment;
class FFT;
class ProjectedGrid;
class Stream;

class WaterModel : public MemObject {
public:
    // Reads "fft-choppiness" (0.2) and "fft-depth" (1000 m).
    explicit WaterModel(Environment* environment);

    WaterModel(const WaterModel&) = delete;
    WaterModel& operator=(const WaterModel&) = delete;

    virtual ~WaterModel();
    virtual void SetupContext(Stream* context);
    // Stores the grid. directUpload is handed to the back-end's Setup.
    virtual bool Initialize(const WaterModelInitRecord& record, bool directUpload);
    // Advances the field to time (seconds) under the frame's wind.
    virtual bool Update(double time, const SeaFrame& frame);
    virtual bool PrepShaders(double time, Stream* context, Camera* camera);
    virtual bool PrepPatchShaders(Stream* context, Camera* camera);
    virtual double GetLengthScale();
    virtual bool D3D9DeviceLost();
    virtual bool D3D9DeviceReset();
    virtual const char* GetFFTName();
    virtual FFT* GetFFT();
    // Height relative to the mean surface at a world point, with the normal.
    virtual float GetHeight(const Vector3& point, ProjectedGrid* grid, Vector3& normal, bool highResolution,
                            Camera* camera) = 0;
    virtual void ReloadShaders();
    virtual void SetSprayEnabled(int enabled);
    // The renderer's texture handles, slope-foam first; null here.
    virtual void GetTextures(void*& slopeFoam, void*& displacement);
    virtual void GetBreakingWaveDirection(Vector3& direction, Environment* environment, Camera* camera) = 0;
    // A host-made H0 used in place of the wind spectrum. False here.
    virtual bool SetUserSpectrum(const std::complex<float>* values, int count);
    virtual void ClearUserSpectrum();

    // The floor normal (the camera's up vector when the floor normal is zero)
    // and the water depth, for the grid's sea-floor plane.
    float GetDepthAndFloorNormal(Vector3& floorNormal, Camera* camera) const;

    Environment* GetEnvironment() const { return environment_; }
    ProjectedGrid* GetGrid() const { return grid_; }

    // The setters report and ignore values no caller can mean: numbers that
    // are not finite, and negative choppiness, depth, periods or distances.
    float GetChoppiness() const { return choppiness_; }
    void SetChoppiness(float choppiness);
    float GetDepth() const { return depth_; }
    void SetDepth(float depth);
    float GetLoopPeriod() const { return loopPeriod_; }
    // A positive period makes the surface repeat after that many seconds.
    void SetLoopPeriod(float seconds);
    const Vector3& GetFloorNormal() const { return floorNormal_; }
    void SetFloorNormal(const Vector3& normal);
    float GetShallowWaterParameter() const { return shallowWaterParameter_; }
    float GetShallowWaterWaveDirection() const { return shallowWaterWaveDirection_; }
    void SetShallowWaterParameters(float parameter, float waveDirection);
    float GetWaveDirection() const { return waveDirection_; }
    // The direction (radians) the wind spectrum is aligned with; the ocean
    // sets it before each update.
    void SetWaveDirection(float direction);
    float GetDisplacementDampingDistance() const { return displacementDampingDistance_; }
    void SetDisplacementDampingDistance(float distance);
    int GetSprayEnabled() const { return sprayEnabled_; }
    double GetPeriodLimit() const { return periodLimit_; }
    // Spectrum bins of a longer period than this (seconds) are left out.
    void SetPeriodLimit(double seconds);

    // How far the sea the model holds now can move a point of the surface
    // (world units): its highest crests, with their horizontal displacement
    // at the current choppiness added. Negative when the model cannot tell.
    // The projected grid leaves this margin for the waves around the view.
    double GetDisplacementBound() const;

protected:
    float choppiness_ = 0.2f;
    float depth_ = 1000.0f;                  // world units
    float shallowWaterParameter_ = 0.0f;
    float shallowWaterWaveDirection_ = 0.0f; // radians
    float loopPeriod_ = 0.0f;                // seconds; 0: no loop
    Vector3 floorNormal_{0.0, 1.0, 0.0};
    Environment* environment_ = nullptr;     // not owned
    ProjectedGrid* grid_ = nullptr;          // not owned (the grid owns the model)
    double lengthScale_ = 0.0;
    float waveDirection_ = 0.0f;             // radians
    float displacementDampingDistance_ = 300.0f; // world units
    int sprayEnabled_ = 1;
    double periodLimit_ = 1e9;               // seconds
    // The surface's height deviation (world units, its significant wave
    // height over 4) for the sea the model holds; negative: not known.
    double heightDeviation_ = -1.0;
    bool horizontalDisplacement_ = true;     // the surface also moves sideways by choppiness x height
};

} // namespace Marova
