#pragma once
// The night sky's stars and the five visible planets of one camera stream,
// drawn as points. Positions come from the star catalogue (the built-in table
// or the file named by "star-catalog-file") and from the sky's ephemeris; the
// star vertices are rebuilt at most once per simulated year (proper motion)
// and the planets at most once per simulated day, while the rotation from
// equatorial axes into the view follows the ephemeris every frame. The
// brightest stars and the planets also get glare billboards.
#include <Welkara/Color.h>
#include <Welkara/Extension/Vertex.h>
#include <Welkara/Matrix3.h>
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class BillboardMatrixSource;
class Camera;
class Ephemeris;
class Glare;
class GlareResources;
class Renderer;
class StarCatalogue;
class StarField;
class StarShader;
class ThreadCameraStreamData;
class VertexBuffer;

class Stars : public MemObject {
public:
    // The fog the stars are seen through (the sky's haze parameters).
    struct Haze {
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        double density = 0.0;
        double distance = 1e20;
    };

    static constexpr int kPlanetCount = 6;
    // Simulated time between rebuilds, in Julian centuries.
    static constexpr double kStarRebuildInterval = 0.01;
    static constexpr double kPlanetRebuildInterval = 1.0 / 36500.0;

    // Reads "star-catalog-file" (a file loaded through the resource loader;
    // absent, "none" or unreadable: the built-in table), "geocentric-z-is-up"
    // (true) and "z-is-on-prime-meridian" (false), the star field's keys, and
    // for the glare "disable-star-glare" (false; forced on without glare
    // resources, a glare program or the stream's billboard buffer provider)
    // and "minimum-star-glare-magnitude" (1). The ephemeris and the glare
    // resources are the sky's and must outlive the stars; the stream must not
    // be null (its renderer holds the buffers and its star program draws).
    Stars(Ephemeris* ephemeris, GlareResources* glareResources, ThreadCameraStreamData* stream);
    Stars(const Stars&) = delete;
    Stars& operator=(const Stars&) = delete;

    // Replaces the records with those of a catalogue file and rebuilds the
    // star vertices. False, keeping the current records, for a null name,
    // without a resource loader or when the file cannot be read.
    virtual bool LoadCatalog(const char* file);
    virtual ~Stars();

    // Star vertices with proper motion for the ephemeris' time, and the
    // glares of the stars brighter than the glare magnitude: those already
    // made are moved and lit anew, new ones made only for added stars.
    void UpdateStars();
    // Planet vertices and glares from the ephemeris' planet positions and
    // magnitudes.
    void UpdatePlanets();

    // Rebuilds what the ephemeris' time has made stale, then draws the stars
    // and planets in the camera's frame (geocentric axes when geocentric, else
    // the local horizon), then their glare. False without a camera.
    bool Draw(const Haze& haze, bool geocentric, float lightPollution, float outputScale, unsigned timeMs,
              Camera* camera, const BillboardMatrixSource& matrixSource);
    // Draws every star and planet glare at its position turned into the view
    // frame, between the glare resources' Begin and End. Each glare's
    // luminance is tone mapped again for the viewer's present adaptation.
    void DrawGlare(const Matrix3& equatorialToView, float outputScale, unsigned timeMs, Camera* camera,
                   const BillboardMatrixSource& matrixSource);

    int GetVisibleCount() const;
    int GetRecordCount() const;
    const StarCatalogue* GetCatalogue() const { return catalogue_; }
    VertexBuffer* GetStarBuffer() const;
    VertexBuffer* GetPlanetBuffer() const { return planetBuffer_; }
    double GetLastStarUpdate() const { return lastStarUpdate_; }
    double GetLastPlanetUpdate() const { return lastPlanetUpdate_; }
    bool IsGlareDisabled() const { return glareDisabled_; }
    int GetStarGlareCount() const { return static_cast<int>(starGlares_.size()); }
    Glare* GetStarGlare(int i) const { return starGlares_[i].glare; }
    Glare* GetPlanetGlare(int planet) const { return planetGlares_[planet].glare; }

private:
    // A glare and its source in equatorial axes.
    struct PlacedGlare {
        Glare* glare = nullptr;
        double equatorial[3] = {0.0, 0.0, 0.0};
    };

    void BuildStarField();
    // A new glare in a slot of the stream's billboard buffers; null when
    // there is none to be had.
    Glare* MakeGlare();
    void DeleteStarGlares();

    Ephemeris* ephemeris_;
    Renderer* renderer_;
    StarShader* shader_;
    GlareResources* glareResources_;
    ThreadCameraStreamData* stream_;
    bool glareDisabled_ = false;
    double minimumGlareMagnitude_ = 1.0;
    WkVector<PlacedGlare> starGlares_;
    PlacedGlare planetGlares_[kPlanetCount];
    StarCatalogue* catalogue_ = nullptr;
    StarField* field_ = nullptr;
    VertexBuffer* planetBuffer_ = nullptr;
    Vertex planetVertices_[kPlanetCount];
    bool geocentricZIsUp_ = true;
    bool zIsOnPrimeMeridian_ = false;
    double lastStarUpdate_ = 0.0;
    double lastPlanetUpdate_ = 0.0;
    // The planets are placed at the first draw whatever its time: until then
    // they sit at the viewer.
    bool planetsPlaced_ = false;
};

} // namespace Welkara
