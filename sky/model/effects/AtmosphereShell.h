#pragma once
// The atmosphere seen from high above: a ring of AtmosphereSegments lying in
// the plane of the horizon circle that the camera sees, from the planet's
// limb out to the top of the atmosphere, glowing blue where the air is dense
// and darkening on the night side. Positions are geocentric (the Earth's
// centre at the origin), so only hosts that place the camera in geocentric
// coordinates see it, and only once the camera is above one scale height;
// the shell fades in up to two scale heights.
#include "AtmosphereSegment.h"

#include <Welkara/Extension/AtmosphereFromSpace.h>
#include <Welkara/Matrix4.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

struct SkyObjectFactories;

class AtmosphereShell : public AtmosphereFromSpace {
public:
    // Reads the shell's keys; lengths are in metres times the unit scale.
    AtmosphereShell(const FrameContext* context, ThreadCameraStreamData* stream);
    AtmosphereShell(const AtmosphereShell&) = delete;
    AtmosphereShell& operator=(const AtmosphereShell&) = delete;
    ~AtmosphereShell() override;

    // One segment per arc of the ring ("num-atmosphere-segments").
    void CreateSegments() override;
    // Draws the shell for the camera at the location's altitude, with the
    // sun's geocentric direction; the origin argument is not used.
    void Draw(const Vector3& sunPositionGeocentric, const Vector3& origin, double altitude, const FrameContext* context,
              Camera* camera, ThreadCameraStreamData* stream) override;

    // Where the ring lies for a camera at this geocentric position.
    struct Placement {
        Matrix4 billboard;     // ring coordinates onto the horizon circle's plane
        Matrix4 rotation;      // the same without the translation
        double horizonRadius;  // Lr
    };
    // False when the camera is not above the planet's surface: no horizon
    // circle exists there.
    bool Place(const Vector3& cameraPosition, Placement* placement) const;
    // K: 0 at one scale height and below, 1 from two scale heights up.
    double FadeAt(double altitude) const;

    const WkVector<AtmosphereSegment*>& GetSegments() const { return segments_; }
    double GetEarthRadius() const { return earthRadius_; }
    double GetScaleHeight() const { return scaleHeight_; }

private:
    void DeleteSegments();

    double earthRadius_ = 6371000.0;
    double scaleHeight_ = 8435.0;
    double atmosphereHeight_ = 1000000.0;
    double brightness_ = 3.0;
    double fadeDistance_ = 1000000.0;
    int lateralResolution_ = 10;
    int verticalResolution_ = 10;
    int segmentCount_ = 20;
    bool shadowFromEarth_ = true;
    WkVector<AtmosphereSegment*> segments_;
    ThreadCameraStreamData* stream_;
};

// Registers AtmosphereShell as the façade's atmosphere seen from space.
void RegisterAtmosphereShell(SkyObjectFactories& factories);

} // namespace Welkara
