#pragma once
// The star points of a sky: vertices built from a star catalogue with proper
// motion applied, and their draw through the stream's renderer with the star
// program (or fixed-function grey points without one). The equatorial-to-view
// rotation comes from the ephemeris frames.
#include "StarRecord.h"

#include <Welkara/Matrix3.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MemObject.h>

namespace Welkara {

class Camera;
class Renderer;
class StarCatalogue;
class StarShader;
class VertexBuffer;

class StarField : public MemObject {
public:
    // Reads "minimum-star-magnitude" (10), "star-magnitude-adjustment" (0),
    // "star-maximum-light-pollution" (0.01) and "sky-box-size" (100, x unit
    // scale; stars lie at half of it). The catalogue must outlive the field.
    StarField(const StarCatalogue* catalogue, Renderer* renderer, StarShader* shader);
    StarField(const StarField&) = delete;
    StarField& operator=(const StarField&) = delete;
    virtual ~StarField();

    // B(m) = 0.05 exp(-0.921 m).
    static double Brightness(double magnitude);
    // Equatorial position after (100 T + 50) years of proper motion from the
    // catalogue epoch 1950.0, T in Julian centuries from J2000.
    static void Position(const StarRecord& star, double centuries, double distance, double out[3]);

    struct Frames {
        bool geocentric = false;
        bool geocentricZIsUp = true;
        bool zIsOnPrimeMeridian = false;
        bool rightHanded = true;
        Matrix3 equatorialToHorizon;
        Matrix3 equatorialToGeocentric;
    };
    // The rotation from equatorial axes to the drawing frame.
    static Matrix3 EquatorialToView(const Frames& frames);

    // Rewrites the vertices of the visible stars for the time T.
    void UpdateStars(double centuries);

    struct DrawInputs {
        float hazeColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        double hazeDensity = 0.0;
        double hazeDistance = 1e20;
        bool geocentric = false;
        float lightPollution = 0.0f;
        float outputScale = 1.0f;
        Matrix3 equatorialToView;
        // The planets' points, drawn with the stars when given.
        VertexBuffer* planetPoints = nullptr;
    };
    // Sets the state and constants, draws the star (and planet) points and
    // restores the camera's modelview with lighting and blending off.
    bool Draw(const DrawInputs& inputs, Camera* camera);

    int GetVisibleCount() const { return visibleCount_; }
    double GetMagnitudeAdjustment() const { return magnitudeAdjustment_; }
    double GetMinimumMagnitude() const { return minimumMagnitude_; }
    float GetStarDistance() const { return starDistance_; }
    VertexBuffer* GetVertexBuffer() const { return buffer_; }

private:
    void SetConstants(const DrawInputs& inputs, Camera* camera, const Matrix4& modelview, const Matrix4& mvp);

    const StarCatalogue* catalogue_;
    Renderer* renderer_;
    StarShader* shader_;
    VertexBuffer* buffer_ = nullptr;
    int visibleCount_ = 0;
    double minimumMagnitude_ = 10.0;
    double magnitudeAdjustment_ = 0.0;
    float maximumLightPollution_ = 0.01f;
    float starDistance_ = 50.0f;
};

} // namespace Welkara
