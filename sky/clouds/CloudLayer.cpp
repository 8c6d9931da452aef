// The deck's settings, its per-stream records, enabling with a fade,
// lightning listeners and release.
#include <Welkara/Extension/CloudDeck.h>

#include "CloudGrowthFrame.h"
#include "CloudLayerCullSet.h"
#include "CloudLayerLimits.h"
#include "core/ConfigValue.h"

#include <Welkara/CloudType.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/FrameContext.h>
#include <Welkara/LightningListener.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>

namespace Welkara {

CloudLayer::CloudLayer(const FrameContext* context)
    : context(context)
{
    Configuration::GetDouble("cloud-edge-fade-threshold", edgeFadeThreshold);
    Configuration::GetBool("enable-cloud-layer-culling", cullingEnabled);

    // The configured metres become world units, since altitudes are later compared with these
    // radii and added to a radius made from them. The polar radius goes on z when geocentric z is
    // up, otherwise on y.
    const double equatorial = ConfigDouble("earth-radius-meters-equatorial", 6378137.0) * UnitScale;
    const double polar = ConfigDouble("earth-radius-meters-polar", 6356752.3142) * UnitScale;
    if (ConfigBool("geocentric-z-is-up", true)) earthRadii = Vector3(equatorial, equatorial, polar);
    else earthRadii = Vector3(equatorial, polar, equatorial);

    // Decks made in the same order from an alike-seeded atmosphere get alike
    // seeds, and so the same clouds, whenever and wherever they grow.
    if (RandomNumberGenerator* generator = context ? context->random : nullptr)
        randomSeed = generator->UniformRandomIntRange(0, 0x7FFFFFFEu);
    // Must follow the drawing of randomSeed, so that the deck's sequence starts from its own seed.
    RestartRandom();
}

CloudDeck::CloudDeck(const FrameContext* context) : CloudLayer(context)
{
    Configuration::GetInt("cloud-relight-budget", relightBudget);
}

CloudLayer::~CloudLayer()
{
    // Still set when a growth was begun but never finished.
    delete growthFrame;
    for (ThreadCameraStreamData* stream : recordStreams.streams) {
        // The listener is a member of this deck and the stream may outlive it, so it is taken off
        // before the deck's memory goes.
        stream->RemoveListener(&recordStreams);
        stream->RetireRecordsOf(this);
    }
}

void CloudLayer::RecordStreams::ObjectBeingDeleted(ThreadCameraStreamData* stream)
{
    // A dying stream leaves the list, so that the destructor does not call into it later.
    streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
}

// Lists each stream once, however many records the deck keeps in it, so that the destructor's
// single RemoveListener matches a single AddListener.
void CloudLayer::NoteRecordStream(ThreadCameraStreamData* stream)
{
    WkVector<ThreadCameraStreamData*>& streams = recordStreams.streams;
    if (std::find(streams.begin(), streams.end(), stream) != streams.end()) return;
    streams.push_back(stream);
    stream->AddListener(&recordStreams);
}

// First of three steps, followed by Grow and FinishGrowth. An unfinished growth is dropped first,
// and a false return leaves the state idle, so the later steps do nothing. The context and stream
// are kept as plain pointers and must live until FinishGrowth.
bool CloudLayer::BeginGrowth(const FrameContext* context, ThreadCameraStreamData* stream)
{
    growthState = kIdle;
    delete growthFrame;
    growthFrame = nullptr;
    if (!context || !IsRendererInitialized(context, stream)) return false;
    ThreadCameraStreamData* s = stream ? stream : context->defaultStream;
    if (!s) return false;
    // Each growth starts its sequence afresh, so the result does not depend on how many numbers an
    // earlier one drew.
    RestartRandom();
    growthContext = context;
    growthStream = s;
    // Made before PrepareGrowth, so that GetPlacingBasis already answers with the captured basis
    // for this stream.
    growthFrame = new CloudGrowthFrame(*this, *context, s);
    if (!CloudDeck::Of(this)->PrepareGrowth(context, s)) {
        delete growthFrame;
        growthFrame = nullptr;
        return false;
    }
    growthState = kBegun;
    return true;
}

void CloudLayer::Grow()
{
    // Passes only after a successful BeginGrowth; a repeated call finds kGrown and does nothing.
    if (growthState != kBegun) return;
    CloudDeck::Of(this)->GrowClouds();
    growthState = kGrown;
}

bool CloudLayer::FinishGrowth()
{
    // Refuses to finish what Grow has not grown. The state goes idle at once, so a second call
    // also returns false.
    if (growthState != kGrown) return false;
    growthState = kIdle;
    // The finish, on the drawing thread, reads the atmosphere itself.
    delete growthFrame;
    growthFrame = nullptr;
    return CloudDeck::Of(this)->FinishClouds(growthContext, growthStream);
}

const Matrix3& CloudLayer::GetPlacingBasis(ThreadCameraStreamData* stream) const
{
    // From BeginGrowth until FinishGrowth the growing stream gets the captured basis, so clouds
    // are placed alike even if the camera turns meanwhile. Other streams get their camera's
    // current basis.
    if (growthFrame && stream == growthStream) return growthFrame->basis;
    return stream->GetCamera()->GetBasis3x3();
}

// Runs the three growth steps back to back on the calling thread; stops with false when the growth
// cannot begin.
bool CloudDeck::SeedInSteps(const FrameContext* context, ThreadCameraStreamData* stream)
{
    if (!BeginGrowth(context, stream)) return false;
    Grow();
    return FinishGrowth();
}

ThreadCameraStreamData* CloudLayer::ResolveStream(ThreadCameraStreamData* stream) const
{
    // The qualified name reaches the namespace's function, which the member of the same name would
    // hide.
    return Welkara::ResolveStream(context, stream);
}

// Makes the record on first use, so even a plain query through this method can create one.
// FindStreamData is the lookup that creates nothing. The stream must already be resolved; null
// gives null.
CloudLayerTcsUserData* CloudLayer::GetStreamData(ThreadCameraStreamData* stream)
{
    if (!stream) return nullptr;
    CloudLayerTcsUserData* data = FindStreamData(stream);
    if (data) return data;
    data = new CloudLayerTcsUserData(stream, this);
    if (!data) return nullptr;
    stream->SetCloudLayerUserData(this, data);
    NoteRecordStream(stream);
    return data;
}

CloudLayerTcsUserData* CloudLayer::FindStreamData(ThreadCameraStreamData* stream) const
{
    return stream ? static_cast<CloudLayerTcsUserData*>(stream->GetCloudLayerUserData(this)) : nullptr;
}

void CloudLayer::KeepUserData(ThreadCameraStreamData* stream, TcsUserData* data)
{
    stream->SetUserData(this, data);
    // Noted as with the cloud records, so that the destructor also visits a stream that holds only
    // this data.
    NoteRecordStream(stream);
}

TcsUserData* CloudLayer::FindUserData(ThreadCameraStreamData* stream) const
{
    return stream->GetUserData(this);
}

// Takes ownership of the cloud either way: it joins the stream's list, or is deleted when no
// record can be had. The caller must not use it after a false return.
bool CloudLayer::AddCloud(Cloud* cloud, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) {
        delete cloud;
        return false;
    }
    data->clouds.push_back(cloud);
    return true;
}

void CloudDeck::DeleteClouds(ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = FindStreamData(ResolveStream(stream));
    if (!data) return;
    WkVector<Cloud*> clouds;
    // The list is emptied before the first cloud is deleted, so nothing reached from a cloud's
    // destructor finds half-deleted entries in it.
    clouds.swap(data->clouds);
    data->visibleClouds.clear();
    // The next clouds are seeded where the deck lies now.
    data->windDrift = Vector3();
    for (Cloud* cloud : clouds) delete cloud;
}

// Takes the stream as given, without falling back to a default one, so null releases nothing. The
// record is unhooked from the stream before it is deleted.
void CloudDeck::ReleaseStreamData(ThreadCameraStreamData* stream)
{
    if (!stream) return;
    CloudLayerTcsUserData* data = FindStreamData(stream);
    if (!data) return;
    stream->RemoveCloudLayerUserData(this);
    delete data;
}

void CloudDeck::ReleaseUserData(ThreadCameraStreamData* stream)
{
    if (stream) stream->DeleteUserData(this);
}

bool CloudLayer::IsEnabledFor(ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    return data && data->visible;
}

double CloudLayer::GetBaseAltitude(ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    // The record holds the altitude as it was set; baseAltitude, which can include the Earth's
    // radius, stands in only when there is no record.
    return data ? data->altitude : baseAltitude;
}

void CloudLayer::GetLayerPosition(double* east, double* south, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    // Without a record the caller's values stay as they were.
    if (!data) return;
    if (east) *east = data->centerX;
    if (south) *south = data->centerZ;
}

double CloudLayer::GetFade(ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    return data ? data->fade : 1.0;
}

// A deck wrapped around the camera turns with it and so uses the camera's basis of the moment; any
// other deck stays in the frame CaptureFrame last stored.
const Matrix4& CloudLayer::GetFrameMatrix(CloudLayerTcsUserData* data) const
{
    return wrapAroundCamera ? data->stream->GetCamera()->GetBasis4x4() : data->frameMatrix;
}

const Matrix3& CloudLayer::GetFrameBasis(CloudLayerTcsUserData* data) const
{
    return wrapAroundCamera ? data->stream->GetCamera()->GetBasis3x3() : data->frameBasis;
}

Vector3 CloudLayer::GetFrameUp(CloudLayerTcsUserData* data) const
{
    return wrapAroundCamera ? data->stream->GetCamera()->GetUpVector() : data->frameUp;
}

// Up vector, basis and matrix must be taken together, since the three getters above hand them out
// as one frame.
void CloudLayer::CaptureFrame(CloudLayerTcsUserData* data) const
{
    const Camera* camera = data->stream->GetCamera();
    data->frameUp = camera->GetUpVector();
    data->frameBasis = camera->GetBasis3x3();
    data->frameMatrix = camera->GetBasis4x4();
}

// Sets up the fade that UpdateFade then carries out. A duration of 0 switches at once; otherwise a
// deck fading out stays visible until UpdateFade reaches the end.
void CloudLayer::SetEnabled(bool enable, unsigned fadeMs, ThreadCameraStreamData* stream, bool fadeIn)
{
    enabled = enable;
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return;
    data->fadeIn = fadeIn;
    data->fadeDuration = fadeMs;
    data->fadeStart = 0;
    // Starting from the current fade avoids a jump when a fade is reversed midway: a fade-out
    // stopped at 0.6 and turned into a fade-in runs from 0.6 to 1 and stands at 0.8 halfway.
    data->fadeFrom = data->fade;
    if (fadeMs == 0) {
        data->fadeMode = CloudLayerTcsUserData::kNoFade;
        data->visible = enable;
        data->fade = data->fadeFrom = enable ? 1.0 : 0.0;
    } else if (enable && fadeIn) {
        data->fadeMode = CloudLayerTcsUserData::kFadingIn;
        data->visible = true;
    } else {
        // Also when enabling without fadeIn: the deck fades out and ends hidden.
        data->fadeMode = CloudLayerTcsUserData::kFadingOut;
    }
    data->relightPending = true;
}

void CloudDeck::UpdateFade(unsigned nowMs, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    if (!data) return;
    if (data->fadeMode == CloudLayerTcsUserData::kNoFade) {
        data->fade = 1.0;
        return;
    }
    // A reading of 0 counts as "not started", so the fade starts again.
    if (data->fadeStart == 0) data->fadeStart = nowMs;
    // Unsigned subtraction still gives the right span when the millisecond clock wraps past its
    // maximum.
    const unsigned elapsed = nowMs - data->fadeStart;
    // SetEnabled starts a fade only with a nonzero duration, so the divisor is not 0. The cap at 1
    // ends the fade exactly at its target after a long frame.
    const double t = std::min(1.0, static_cast<double>(elapsed) / static_cast<double>(data->fadeDuration));
    if (data->fadeMode == CloudLayerTcsUserData::kFadingIn) data->fade = data->fadeFrom + (1.0 - data->fadeFrom) * t;
    else data->fade = data->fadeFrom - data->fadeFrom * t;
    if (t >= 1.0) {
        // Only now is the deck hidden, so that it can be drawn through the whole fade.
        if (data->fadeMode == CloudLayerTcsUserData::kFadingOut) data->visible = false;
        data->fadeMode = CloudLayerTcsUserData::kNoFade;
    }
}

namespace {

// Takes the value when the rule allows it.
bool StoreIf(bool (*allowed)(double), double& field, double value)
{
    if (!allowed(value)) return false;
    field = value;
    return true;
}

} // namespace

bool CloudLayer::SetBaseLength(double length)
{
    return StoreIf(DeckLimits::IsBaseSize, baseLength, length);
}

bool CloudLayer::SetBaseWidth(double width)
{
    return StoreIf(DeckLimits::IsBaseSize, baseWidth, width);
}

bool CloudLayer::SetThickness(double newThickness)
{
    return StoreIf(DeckLimits::IsThickness, thickness, newThickness);
}

bool CloudLayer::SetDensity(double newDensity)
{
    return StoreIf(DeckLimits::IsDensity, density, newDensity);
}

void CloudLayer::RequireSetting(const std::string& key)
{
    // Only the first missing key is kept; later ones do not replace it.
    if (missingSetting.empty() && !Configuration::GetConfigEntry(key.c_str())) missingSetting = key;
}

bool CloudLayer::SetVisibleCloudFraction(double fraction)
{
    if (!DeckLimits::IsFraction(fraction)) return false;
    // The change is flagged only for a differing value and stays flagged here, while
    // visibleFractionSet records that a value was given at all, even an equal one.
    if (fraction != visibleFraction) visibleFractionChanged = true;
    visibleFraction = fraction;
    visibleFractionSet = true;
    return true;
}

void CloudLayer::SetOverrideColor(const Vector3& rgb, bool multiply)
{
    overrideColor = rgb;
    hasOverrideColor = true;
    multiplyOverrideColor = multiply;
}

// Writes the outputs only when a colour has been set; either pointer may be null.
bool CloudLayer::GetOverrideColor(Vector3* rgb, bool* multiply) const
{
    if (hasOverrideColor) {
        if (rgb) *rgb = overrideColor;
        if (multiply) *multiply = multiplyOverrideColor;
    }
    return hasOverrideColor;
}

void CloudLayer::AddLightningListener(LightningListener* listener)
{
    if (listener) lightningListeners.push_back(listener);
}

void CloudLayer::RemoveLightningListener(LightningListener* listener)
{
    // Removes every entry of the listener, since adding does not check for duplicates.
    lightningListeners.erase(std::remove(lightningListeners.begin(), lightningListeners.end(), listener),
                             lightningListeners.end());
}

void CloudLayer::NotifyLightningListeners(const Vector3& position)
{
    // The list must not change during this loop, so OnStrike must not add or remove listeners of
    // this deck. A listener added twice is told twice.
    for (LightningListener* listener : lightningListeners) listener->OnStrike(position.x, position.y, position.z);
}

// True only for the listed types and only while they wrap around the camera.
bool CloudLayer::IsWrappedFlatLayer() const
{
    if (!wrapAroundCamera) return false;
    switch (type) {
    case CloudType::CirroCumulus:
    case CloudType::Cirrus:
    case CloudType::Stratus:
    case CloudType::Stratocumulus:
    case CloudType::StratocumulusParticle:
        return true;
    default:
        return false;
    }
}

void CloudDeck::UpdateCullSet(Camera* camera, Camera* frustumCamera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(stream);
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (data && data->cullSet) data->cullSet->Update(camera, frustumCamera, s);
}

bool CloudDeck::IsCulled(const FrameContext*, Camera*, Camera*, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = GetStreamData(ResolveStream(stream));
    // Reads what UpdateCullSet last stored; a deck without a cull set counts as not culled.
    return data && data->cullSet && data->cullSet->IsCulled();
}

} // namespace Welkara
