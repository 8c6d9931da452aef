#include "CloudImpostor.h"

#include "CardAtlas.h"
#include "CumulusCloudRenderingParameters.h"
#include "core/BillboardConstantValues.h"

#include <Welkara/Color.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/BillboardShadingUtilities.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScopedConstantPrep.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector4.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Welkara {

namespace {

// Nearer than this many radii the cloud's depth shows as the eye moves, and
// the card would be drawn again nearly every frame.
constexpr double kNearestInRadii = 4.0;
// The texture's sides grow in steps of this many pixels (transparent margin
// around the cloud), so that it is made anew only as the cloud's size on the
// screen changes by a step.
constexpr int kSizeStep = 8;
// A cloud wider or taller than this many target pixels is near: its puffs
// are drawn as they are.
constexpr int kLargestSide = 512;
// Pixels this far off the target belong to a box with a corner just in
// front of the eye (its projection reaches beyond int): no card.
constexpr double kFarthestPixel = 1e6;
// The most frames the puffs are drawn directly after a card that was never
// shown again.
constexpr int kLongestPause = 16;
// A card is drawn only when the eye's last step would leave it in date for
// this many frames; where the cards share one target (a rasterizer on the
// host) drawing into a card costs about what drawing the puffs would, and a
// card that serves one frame more pays: a cloud drifting near the eye is
// drawn into its card there, where it drew its puffs every frame.
constexpr double kShortestLife = 4.0;
constexpr double kShortestSharedLife = 2.0;
// How much larger or smaller than it was drawn the card may be shown.
constexpr double kLargestScale = 1.2;
// A card tinted by less than this shows the same in eight bits.
constexpr double kSameColour = 1.0 / 256.0;
// The card stands for a cloud faded a little more or less than it was drawn
// by its own fade. Scaling an opaque cloud's coverage by the change
// underestimates it by as much (the puffs' own coverage would saturate), so
// 1 percent: two or three levels at most.
constexpr double kLargestFadeChange = 0.01;
// On a rasterizer on the host the card's coverage a is shown as a thin
// medium's, 1 - (1 - a)^k for the ratio k of the fades: exact where many
// faint puffs overlap, it errs most where one puff covers alone, by about
// (F + (1 - F) ln(1 - F)) times the change for a puff drawn at F, at most
// the cloud's fade (a deck's clouds are drawn at its alpha, 0.6 in the
// demo's flight). The change is held to a level and a half of that, and to
// a tenth: over puffs up to that opaque, one to sixty deep, the coverage
// stays within some two levels of theirs.
constexpr double kPowerFadeLevels = 1.5 / 255.0;
constexpr double kLargestPowerFadeChange = 0.1;

// Corner offsets in the order the shared buffer's strip takes them.
const float kCornerX[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
const float kCornerY[4] = {1.0f, -1.0f, -1.0f, 1.0f};

Vector4 Transform(const Matrix4& m, const Vector4& v)
{
    return m.MultiplyVector4(v);
}

// The point of the eye's plane at depth z (eye coordinates) that the
// projection takes to (x, y) in normalised device coordinates.
Vector3 Unproject(const Matrix4& p, double x, double y, double z)
{
    const double (*e)[4] = p.elem;
    const double a = e[0][0] - x * e[3][0], b = e[0][1] - x * e[3][1];
    const double c = e[1][0] - y * e[3][0], d = e[1][1] - y * e[3][1];
    const double r = x * (e[3][2] * z + e[3][3]) - (e[0][2] * z + e[0][3]);
    const double s = y * (e[3][2] * z + e[3][3]) - (e[1][2] * z + e[1][3]);
    const double det = a * d - b * c;
    if (det == 0.0) return Vector3(0.0, 0.0, z);
    return Vector3((r * d - b * s) / det, (a * s - r * c) / det, z);
}

// The largest difference between the matrices' upper size x size elements.
double Difference(const Matrix4& a, const Matrix4& b, int size)
{
    double largest = 0.0;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            largest = std::max(largest, std::fabs(a.elem[row][column] - b.elem[row][column]));
    return largest;
}

// How far the card drawn with the fog colour of before stands from the puffs
// drawn with today's, at most: a puff's colour takes the fog colour times its
// coverage, the boost and one minus its fog factor (premultiplied), so the
// card's pixels are off by the change times that share, which is largest for
// the farthest puffs and full coverage. The fog's own settings are compared
// apart; without fog the colour does not show.
double FogTint(const CloudImpostor::Look& now, const CloudImpostor::Look& before, double farthest)
{
    if (now.fog[4] == 0.0f) return 0.0;
    double change = 0.0;
    for (int i = 0; i < 3; ++i)
        change = std::max(change, static_cast<double>(std::fabs(now.fog[i] - before.fog[i])));
    const double share = 1.0 - std::exp(-static_cast<double>(now.fog[3]) * farthest);
    return change * std::fabs(now.fog[5]) * now.outputScale * share;
}

// How much the fade a card is shown at may differ from the fade it was drawn
// at, as a share of the latter.
double FadeTolerance(double drawnAt, bool power)
{
    if (!power) return kLargestFadeChange;
    const double f = std::min(drawnAt, 1.0);
    const double worst = f >= 1.0 ? 1.0 : f + (1.0 - f) * std::log(1.0 - f);
    return worst * kLargestPowerFadeChange > kPowerFadeLevels ? kPowerFadeLevels / worst : kLargestPowerFadeChange;
}

// How far, in radians, points of a cloud of this radius off the card's plane
// move against it as the eye moves from before to now (both from the
// cloud's centre): by (sideways step) r / D^2, and by (step along the view)
// r^2 / D^3.
double DepthShift(const Vector3& before, const Vector3& now, double r)
{
    const double from = before.Length(), distance = now.Length();
    if (from <= 0.0 || distance <= 0.0) return 1e30;
    const Vector3 step = now - before;
    const Vector3 along = now / distance;
    const double forward = step.Dot(along);
    const double sideways = (step - along * forward).Length();
    return sideways * r / (from * distance) + std::fabs(forward) * r * r / (from * distance * distance);
}

} // namespace

bool CloudImpostor::Look::operator==(const Look& other) const
{
    // The fog colour follows the eye, a shade a frame in fast flight: see
    // FogTint.
    return texture == other.texture && compilation == other.compilation && outputScale == other.outputScale &&
           std::memcmp(fog + 3, other.fog + 3, sizeof fog - 3 * sizeof(float)) == 0 &&
           std::memcmp(colour, other.colour, sizeof colour) == 0 && std::memcmp(spin, other.spin, sizeof spin) == 0;
}

bool CloudImpostor::Look::SameButForGrowth(const Look& other) const
{
    Look grown = other;
    grown.compilation = compilation;
    grown.spin[1] = spin[1];
    return *this == grown;
}

CloudImpostor::~CloudImpostor()
{
    ReleaseTexture();
    if (slot_.buffer) slot_.buffer->Release();
}

void CloudImpostor::ReleaseTexture()
{
    Renderer* renderer = stream_ ? stream_->GetRendererIfCreated() : nullptr;
    if (texture_ && renderer) renderer->ReleaseRenderTexture(texture_);
    CumulusCloudRenderingParameters* cumulus = stream_ ? stream_->GetCumulusCloudRenderingParameters() : nullptr;
    if (inAtlas_ && cumulus && renderer) cumulus->GetCardAtlas(renderer)->Free(region_);
    if (HasTexture() && cumulus) cumulus->CountCardTextures(-1);
    texture_ = nullptr;
    inAtlas_ = false;
    captured_.valid = false;
}

CardAtlas* CloudImpostor::Atlas() const
{
    Renderer* renderer = stream_->GetRenderer();
    CumulusCloudRenderingParameters* cumulus = stream_->GetCumulusCloudRenderingParameters();
    return renderer && cumulus && renderer->SharesCloudCardTexture() ? cumulus->GetCardAtlas(renderer) : nullptr;
}

void CloudImpostor::TextureRectangle(float (&rectangle)[4]) const
{
    if (!inAtlas_) {
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::copy(whole, whole + 4, rectangle);
        return;
    }
    const float side = static_cast<float>(Atlas()->GetSide());
    rectangle[0] = region_.x / side;
    rectangle[1] = region_.y / side;
    rectangle[2] = (region_.x + region_.width) / side;
    rectangle[3] = (region_.y + region_.height) / side;
}

void CloudImpostor::ReleaseIfIdle()
{
    const CumulusCloudRenderingParameters* cumulus = stream_->GetCumulusCloudRenderingParameters();
    if (HasTexture() && cumulus && cumulus->GetPassCount() - drawnAt_ > CumulusCloudRenderingParameters::kCardIdlePasses) ReleaseTexture();
}

bool CloudImpostor::Frame(const Camera& camera, const Vector3& position, const Vector3 (&box)[8],
                          const Vector3& centre, double radius, int width, int height)
{
    const Vector3 lastEye = framed_.eye;
    const bool framedBefore = framed_.valid;
    framed_.valid = false;
    step_ = 1e30;
    if (radius <= 0.0 || width <= 0 || height <= 0) return false;
    const Matrix4& modelview = camera.GetModelview();
    const Matrix4& projection = camera.GetProjection();
    const Vector4 c = Transform(modelview, Vector4(centre, 1.0));
    const double distance = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    if (distance < kNearestInRadii * radius) return false;

    // The box projected: every corner in front of the eye.
    const Matrix4 toClip = projection * modelview;
    double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
    for (const Vector3& corner : box) {
        const Vector4 clip = Transform(toClip, Vector4(corner, 1.0));
        if (clip.w <= 1e-9) return false;
        lo[0] = std::min(lo[0], clip.x / clip.w);
        hi[0] = std::max(hi[0], clip.x / clip.w);
        lo[1] = std::min(lo[1], clip.y / clip.w);
        hi[1] = std::max(hi[1], clip.y / clip.w);
    }
    // Whole target pixels, so that texels and pixels coincide.
    const double size[2] = {static_cast<double>(width), static_cast<double>(height)};
    int first[2] = {}, count[2] = {};
    for (int axis = 0; axis < 2; ++axis) {
        const double a = std::floor((lo[axis] + 1.0) * 0.5 * size[axis]);
        const double b = std::ceil((hi[axis] + 1.0) * 0.5 * size[axis]);
        if (b - a > kLargestSide || !(a >= -kFarthestPixel && b <= size[axis] + kFarthestPixel)) return false;
        first[axis] = static_cast<int>(a);
        count[axis] = (static_cast<int>(b - a) + kSizeStep) / kSizeStep * kSizeStep;
    }
    if (count[0] > kLargestSide || count[1] > kLargestSide) return false;

    framed_.targetWidth = width;
    framed_.targetHeight = height;
    framed_.left = first[0];
    framed_.bottom = first[1];
    framed_.width = count[0];
    framed_.height = count[1];
    framed_.eye = camera.GetPosition() - centre;
    framed_.radius = radius;
    framed_.pixelsPerRadian = std::fabs(projection.elem[1][1]) * 0.5 * height;
    framed_.projection = projection;

    // The card: those pixels on the plane through the centre facing along
    // the view axis, from the cloud's position.
    const double x0 = 2.0 * first[0] / size[0] - 1.0, x1 = 2.0 * (first[0] + count[0]) / size[0] - 1.0;
    const double y0 = 2.0 * first[1] / size[1] - 1.0, y1 = 2.0 * (first[1] + count[1]) / size[1] - 1.0;
    const Matrix4 toWorld = modelview.Inverse();
    auto world = [&](double x, double y) {
        const Vector3 e = Unproject(projection, x, y, c.z);
        const Vector4 w = Transform(toWorld, Vector4(e, 1.0));
        return Vector3(w.x, w.y, w.z) - position;
    };
    const Vector3 a = world(x0, y0), right = (world(x1, y0) - a) * 0.5, up = (world(x0, y1) - a) * 0.5;
    const Vector3 middle = a + right + up;
    framed_.card = Matrix4(right.x, up.x, 0.0, middle.x,
                           right.y, up.y, 0.0, middle.y,
                           right.z, up.z, 0.0, middle.z,
                           0.0, 0.0, 0.0, 1.0);
    framed_.valid = true;
    if (framedBefore) step_ = DepthShift(lastEye, framed_.eye, radius) * framed_.pixelsPerRadian;
    return true;
}

double CloudImpostor::Shift(const Look& look, const Matrix4& billboards, double reach, double spinRate,
                           unsigned now, int lagFrames) const
{
    constexpr double kUnusable = 1e30;
    const Framing& f = framed_;
    const Framing& c = captured_;
    if (!HasTexture() || !f.valid || !c.valid || now < capturedAt_) return kUnusable;
    const bool lagging = reuses_ < lagFrames && inAtlas_ && look.SameButForGrowth(look_);
    if (!(look == look_) && !lagging) return kUnusable;
    if (look_.fade <= 0.0f || std::fabs(look.fade / look_.fade - 1.0) > FadeTolerance(look_.fade, PowerFade()))
        return kUnusable;
    if (f.targetWidth != c.targetWidth || f.targetHeight != c.targetHeight) return kUnusable;
    // Only the rows that place points across the view: the depth range may
    // follow the eye, and the card takes the depth of the view it is drawn in.
    for (int row : {0, 1, 3})
        for (int column = 0; column < 4; ++column)
            if (std::fabs(f.projection.elem[row][column] - c.projection.elem[row][column]) > 1e-9) return kUnusable;
    const double before = c.eye.Length(), distance = f.eye.Length();
    if (distance <= 0.0 || before <= 0.0) return kUnusable;
    if (FogTint(look, look_, distance + f.radius) > kSameColour) return kUnusable;
    const double scale = before / distance;
    if (scale > kLargestScale || scale < 1.0 / kLargestScale) return kUnusable;

    const double depth = DepthShift(c.eye, f.eye, c.radius);
    // A puff's corner moves by its reach times the angle it turned.
    const double turn = Difference(billboards, billboards_, 3) + spinRate * 0.001 * (now - capturedAt_);
    return (depth + turn * reach / distance) * f.pixelsPerRadian;
}

Camera CloudImpostor::CaptureCamera(const Camera& placed) const
{
    Camera capture(placed);
    const double w = framed_.targetWidth, h = framed_.targetHeight;
    const double x0 = 2.0 * framed_.left / w - 1.0, x1 = 2.0 * (framed_.left + framed_.width) / w - 1.0;
    const double y0 = 2.0 * framed_.bottom / h - 1.0, y1 = 2.0 * (framed_.bottom + framed_.height) / h - 1.0;
    const Matrix4 narrow(2.0 / (x1 - x0), 0.0, 0.0, -(x1 + x0) / (x1 - x0),
                         0.0, 2.0 / (y1 - y0), 0.0, -(y1 + y0) / (y1 - y0),
                         0.0, 0.0, 1.0, 0.0,
                         0.0, 0.0, 0.0, 1.0);
    capture.SetProjection(narrow * placed.GetProjection());
    return capture;
}

bool CloudImpostor::WorthCapturing(double largestShift)
{
    if (step_ * (CapturesTogether() ? kShortestSharedLife : kShortestLife) > largestShift) return false;
    if (waiting_ > 0) {
        --waiting_;
        return false;
    }
    if (captured_.valid && reuses_ == 0) {
        pause_ = std::min(std::max(1, 2 * pause_), kLongestPause);
        waiting_ = pause_ - 1;
        reuses_ = 1;  // the next capture is tried after the pause
        return false;
    }
    if (reuses_ > 1) pause_ = 0;
    return true;
}

void CloudImpostor::NoteFade(float fade)
{
    fadeStep_ = fade_ > 0.0f ? fade - fade_ : 0.0f;
    fade_ = fade;
}

bool CloudImpostor::PowerFade() const
{
    Renderer* renderer = stream_ ? stream_->GetRendererIfCreated() : nullptr;
    return renderer && renderer->FadesCloudCardsAsMedium();
}

float CloudImpostor::CaptureFade(float fade) const
{
    // Leaned no further than a few steps reach, so that a fade that stops
    // leaves the card near it; the tolerance shrinks as the fade grows, so
    // it is taken where the lean could take the fade.
    const bool power = PowerFade();
    const double reach = fade * (1.0 + FadeTolerance(fade, power));
    const double tolerance = FadeTolerance(reach, power);
    const double lean = std::min(tolerance / (1.0 + tolerance) * fade, kShortestLife * std::fabs(fadeStep_));
    const double leaned = fadeStep_ >= 0.0f ? std::min(1.0, fade + lean) : fade - lean;
    return fade > 1.0f ? fade : static_cast<float>(std::max(leaned, 0.0));
}

bool CloudImpostor::BeginCapture()
{
    Renderer* renderer = stream_->GetRenderer();
    if (!framed_.valid || !renderer) return false;
    if (!HasTexture() || framed_.width != textureWidth_ || framed_.height != textureHeight_) {
        ReleaseTexture();
        CardAtlas* atlas = Atlas();
        inAtlas_ = atlas && atlas->Allocate(framed_.width, framed_.height, &region_);
        if (!inAtlas_ &&
            !renderer->InitRenderTexture(framed_.width, framed_.height, &texture_, "Welkara::CloudImpostor")) {
            texture_ = nullptr;
            return false;
        }
        if (CumulusCloudRenderingParameters* cumulus = stream_->GetCumulusCloudRenderingParameters())
            cumulus->CountCardTextures(1);
        textureWidth_ = framed_.width;
        textureHeight_ = framed_.height;
    }
    if (inAtlas_) {
        Atlas()->BeginCapture(region_);
        return true;
    }
    renderer->MakeRenderTextureCurrent(texture_, false);
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    renderer->ClearScreen(none);
    return true;
}

void CloudImpostor::EndCapture(Camera* camera, const Look& look, const Matrix4& billboards, unsigned now)
{
    if (inAtlas_)
        Atlas()->EndCapture(camera);
    else
        stream_->GetRenderer()->BindRenderTexture(texture_, camera);
    captured_ = framed_;
    look_ = look;
    billboards_ = billboards;
    capturedAt_ = now;
    reuses_ = 0;
    // A card drawn into counts as in use: it may first be shown in the next
    // frame.
    if (const CumulusCloudRenderingParameters* cumulus = stream_->GetCumulusCloudRenderingParameters())
        drawnAt_ = cumulus->GetPassCount();
}

bool CloudImpostor::WriteCard()
{
    BillboardBufferProvider* provider = stream_->GetBillboardBufferProvider();
    if (!provider || !provider->AllocateQuad(&slot_) || !slot_.buffer || static_cast<int>(slot_.start) < 0) {
        slot_ = BillboardBufferSlot();
        return false;
    }
    slot_.buffer->Retain();
    return WriteCorners();
}

bool CloudImpostor::WriteCorners()
{
    float r[4];
    TextureRectangle(r);
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i].x = kCornerX[i];
        corners[i].y = kCornerY[i];
        corners[i].SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        corners[i].SetUV(kCornerX[i] > 0.0f ? r[2] : r[0], kCornerY[i] > 0.0f ? r[3] : r[1]);
    }
    if (!slot_.buffer->GetVertexBuffer()->Update(static_cast<int>(slot_.start), corners, 4, false)) return false;
    std::copy(r, r + 4, written_);
    return true;
}

bool CloudImpostor::DrawCard(Camera* placed, float fade, unsigned now, double hazeDensity)
{
    Renderer* renderer = stream_->GetRenderer();
    BillboardShader* shader = stream_->GetBillboardShader(false);
    void* program = shader ? shader->GetShader() : nullptr;
    if (!program || !HasTexture() || !captured_.valid) return false;
    if (!slot_.buffer && !WriteCard()) return false;
    float r[4];
    TextureRectangle(r);
    if (!std::equal(r, r + 4, written_) && !WriteCorners()) return false;
    if (const CumulusCloudRenderingParameters* cumulus = stream_->GetCumulusCloudRenderingParameters())
        drawnAt_ = cumulus->GetPassCount();
    void* handle = nullptr;
    if (inAtlas_)
        handle = Atlas()->GetTextureHandle();
    else
        renderer->GetRenderTextureTextureHandle(texture_, &handle);
    if (!handle) return false;

    // The capture holds the puffs' fog, fade and scale already; a haze goes
    // over it as the puffs' fog goes over them, premultiplied, in the fog's
    // colour.
    BillboardRenderingParameters* b = stream_->GetBillboardRenderingParameters();
    const bool fogOn = b->GetFogEnabled();
    const double density = b->GetFogDensity();
    const bool haze = hazeDensity > 0.0;
    b->SetFogEnabled(haze);
    if (haze) b->SetFogDensity(hazeDensity);
    renderer->EnableTexture(handle, 0);
    BillboardMatrixSource card(captured_.card);
    BillboardShadingUtilities shading(program, shader->GetLocations(), stream_);
    bool fogWasEnabled = false;
    {
        ScopedConstantPrep prep(renderer, program, false);
        BillboardConstantValues values =
            GatherBillboardConstants(stream_, 1.0, 1.0f, false, now, placed, &card, false);
        const float k = look_.fade > 0.0f ? fade / look_.fade : 1.0f;
        const bool power = PowerFade();
        if (power) values.outputScale[1] = k;
        values.outputScale[2] = 2.0f; // a card
        shading.SetBillboardConstants(values, &fogWasEnabled);
        if (!power) shading.SetBillboardColor(Color(k, k, k, k));
    }
    VertexBuffer* vertices = slot_.buffer->GetVertexBuffer();
    const int start = static_cast<int>(slot_.start);
    if (IndexBuffer* indices = slot_.buffer->GetIndexBuffer())
        renderer->DrawStrip(vertices->GetHandle(), indices->GetHandle(), start, 4, vertices->GetCount(), true, true);
    else
        renderer->DrawQuads(vertices->GetHandle(), 4, start, true);
    shading.UnbindAndEnableFog(fogWasEnabled);
    b->SetFogEnabled(fogOn);
    b->SetFogDensity(density);
    return true;
}

} // namespace Welkara
