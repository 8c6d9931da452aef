#pragma once
// A distant cumulus cloud drawn as one textured card instead of its hundreds
// of overlapping puffs. The puffs are drawn, as the view sees them, into a
// texture that covers the cloud's pixels of the target it fills, texel for
// pixel; the card is that rectangle of the picture set on the plane through
// the cloud's centre that faces along the view axis. Seen from the eye that
// drew it, the card shows what the puffs showed at any turn of the view, so
// it is drawn again only when the eye moved far enough, seen from the cloud,
// for the cloud's depth to shift its puffs by a fraction of a pixel, when
// the card would be shown much larger or smaller than it was drawn, when the
// puffs' look changed (sorting, light, fog, fades, spin) or their
// billboards turned. On a rasterizer on the host the texture is a region of
// the one the stream's cards share (CardAtlas), or the card's own when that
// is full; in the shared texture a change of the puffs' growth or light is
// taken up a few frames late (Shift).
#include "CardShelves.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/SharedVertexBuffer.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>

#include <cstdint>

namespace Welkara {

class CardAtlas;
class Renderer;
class ThreadCameraStreamData;

class CloudImpostor {
public:
    // What the puffs' draw shows beside the view and the billboards' turn:
    // compared value for value.
    struct Look {
        void* texture = nullptr;
        unsigned compilation = 0;  // the cloud's count of compiled batches
        float fade = 0.0f;  // compared apart: see Shift
        float outputScale = 0.0f;
        float fog[8] = {};         // colour (compared apart), density, on, boost, fade start
        float colour[4] = {};      // the billboard colour (the override's)
        float spin[4] = {};        // spin on, no-spin term, spin parameter, flattening
        bool operator==(const Look& other) const;
        // The same but for what changes as the cloud grows and its light
        // moves: its puffs' compilation (their set, order and colours) and
        // the base's floor of light (the no-spin term).
        bool SameButForGrowth(const Look& other) const;
    };

    explicit CloudImpostor(ThreadCameraStreamData* stream) : stream_(stream) {}
    ~CloudImpostor();
    CloudImpostor(const CloudImpostor&) = delete;
    CloudImpostor& operator=(const CloudImpostor&) = delete;

    // Frames the cloud in the camera's view of a target of width x height
    // pixels: the card covers the corners of a box around its puffs (world
    // axes), and the sphere around them (centre, radius) measures how its
    // depth shows; the cloud stands at position. False when the cloud is too
    // near for a card, or spans too many pixels.
    bool Frame(const Camera& camera, const Vector3& position, const Vector3 (&box)[8], const Vector3& centre,
               double radius, int width, int height);
    // How far, in target pixels, the last capture's puffs stand from where
    // the framed view with these billboards shows them: their depth against
    // the card as the eye moved, and their corners (reach from their centres)
    // as the billboards turned or spun (spin rate in radians a second, times
    // in milliseconds). Infinite when the capture cannot serve: none, another
    // look, another projection or target, shown at another scale, or faded
    // more than a little otherwise. Where the cards share one texture (a
    // rasterizer on the host), a capture whose look differs only as the
    // cloud grew (Look::SameButForGrowth) still serves until it has been
    // shown lagFrames times: a time-lapse sky changes every cloud's look in
    // every frame, and drawing each into its card again every few frames
    // rather than every frame spares most of the puffs' drawing, at a lag of
    // a few frames in their growth and light.
    double Shift(const Look& look, const Matrix4& billboards, double reach, double spinRate, unsigned now,
                 int lagFrames) const;
    // The placed camera (the view moved to the cloud's position) narrowed to
    // the framed pixels: the puffs drawn with it fill the texture.
    Camera CaptureCamera(const Camera& placed) const;
    // The card was drawn as it was.
    void NoteReuse() { ++reuses_; }
    // Whether the cards are drawn into the stream's shared texture (on a
    // rasterizer on the host), all in one target a frame.
    bool CapturesTogether() const { return Atlas() != nullptr; }
    // Whether drawing the puffs into the card is worth it now: not while the
    // eye's last step, repeated a few times (twice where the cards share one
    // target), would shift the puffs by more than largestShift pixels (fast
    // flight); and a card that went out of
    // date before it was ever shown again (a fast fade) lets the puffs be
    // drawn directly for a while, twice as long after each such card, up to
    // a limit. Called once a frame when the card is out of date; false
    // counts one frame of waiting.
    bool WorthCapturing(double largestShift);
    // Notes the cloud's fade this frame (once a frame, before Shift).
    void NoteFade(float fade);
    // The fade to draw the puffs into the card at: the cloud's now, leaned
    // by up to the change a card may be scaled by toward where its last
    // step takes it (a deck's edge fade as the eye flies), so that the card
    // serves twice as many steps; never past 1.
    float CaptureFade(float fade) const;
    // Starts drawing into the texture (or region of the shared one), cleared,
    // sized for the framing; false when the back-end gave none.
    bool BeginCapture();
    // Ends it: the framebuffer and viewport of before come back, and the
    // capture keeps the framing, look, billboards and time.
    void EndCapture(Camera* camera, const Look& look, const Matrix4& billboards, unsigned now);
    // Draws the card with the plain billboard program over what is there
    // (blending as set), moved with the cloud: placed is the view moved to
    // the cloud's position now; fade is the cloud's now. A haze density
    // above 0 lays that fog, in the stream's fog colour (the cloud's, which
    // its draw sets), over the card as it is shown.
    bool DrawCard(Camera* placed, float fade, unsigned now, double hazeDensity);
    // Lets the texture go when the card was last drawn more than the idle
    // passes of the stream ago (CumulusCloudRenderingParameters; the cloud
    // out of view, or drawn as puffs): a deck's clouds would otherwise each
    // keep the card of the last time they were seen far off, for good. The
    // next capture makes a new one.
    void ReleaseIfIdle();

private:
    struct Framing {
        bool valid = false;
        int targetWidth = 0, targetHeight = 0;
        int left = 0, bottom = 0, width = 0, height = 0;  // pixels of the target
        Vector3 eye;                                     // from the cloud's centre
        double radius = 0.0;
        double pixelsPerRadian = 0.0;
        Matrix4 projection;
        Matrix4 card;  // unit square to the card, from the cloud's position
    };
    bool WriteCard();
    bool WriteCorners();
    void ReleaseTexture();
    bool HasTexture() const { return texture_ || inAtlas_; }
    // The shared texture, on a rasterizer on the host.
    CardAtlas* Atlas() const;
    // The corners' texture coordinates: the region's, or the whole texture.
    void TextureRectangle(float (&rectangle)[4]) const;
    // Whether a card shown at another fade than it was drawn at takes a
    // thin medium's coverage (a rasterizer on the host) rather than its
    // own scaled.
    bool PowerFade() const;

    ThreadCameraStreamData* stream_;
    Framing framed_, captured_;
    Look look_;
    Matrix4 billboards_;
    unsigned capturedAt_ = 0;
    int reuses_ = 0;
    int waiting_ = 0, pause_ = 0;
    double step_ = 0.0;  // pixels the eye's last step shifted the puffs by
    float fade_ = 0.0f, fadeStep_ = 0.0f;  // the last fade noted and its change
    void* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    bool inAtlas_ = false;
    CardShelves::Region region_;
    float written_[4] = {};  // the texture coordinates in the slot
    std::uint32_t drawnAt_ = 0;  // the stream's pass the card was last drawn or drawn into
    BillboardBufferSlot slot_;
};

} // namespace Welkara
