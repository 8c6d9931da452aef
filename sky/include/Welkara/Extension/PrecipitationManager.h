#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Rain, snow and sleet of one camera stream, as the façade and the stream
// drive them. The cloud code supplies the implementation through
// SkyObjectFactories.
#include <Welkara/MemObject.h>

namespace Welkara {

class Rain;
class Sleet;
class Snow;
class ThreadCameraStreamData;
class Color;

class PrecipitationManager : public MemObject {
public:
    virtual ~PrecipitationManager() = default;

    virtual void ClearAll() = 0;
    // Made for the frame key and stream on first use.
    virtual Rain* GetRain(void* frameKey, ThreadCameraStreamData* stream) = 0;
    virtual Sleet* GetSleet(void* frameKey, ThreadCameraStreamData* stream) = 0;
    virtual Snow* GetSnow(void* frameKey, ThreadCameraStreamData* stream) = 0;
    virtual void SetFrameKey(void* frameKey) = 0;
    // The setting of the conditions for one kind (a PrecipitationType); None
    // or a type above Sleet clears every kind. False, changing nothing, for
    // an effect range the decks' setting refuses too.
    virtual bool SetPrecipitation(int type, double intensity, double nearClip, double volumeRadius, bool flag) = 0;
    // This frame's intensity and effect range of one kind, from a deck above
    // the camera.
    virtual void SetIntensity(int type, double intensity) = 0;
    virtual void SetEffectRange(int type, double nearClip, double volumeRadius, bool flag) = 0;
    virtual void ResetIntensities() = 0;
    virtual void ApplySettings() = 0;
    virtual double GetVisibilityReduction() = 0;
    virtual void Draw(const Color& lightColor) = 0;
    virtual void DeleteCurrentObjects() = 0;
};

} // namespace Welkara
