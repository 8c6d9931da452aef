// Drawing a cumulus cloud: its two passes (relight, queue), the renderable's
// draw with the per-cloud billboard orientation, and the sorting and
// compilation of its puffs.
#include "CumulusCloud.h"

#include "CloudImpostor.h"
#include "CumulusCloudCompilationOperation.h"
#include "CumulusCloudLayer.h"
#include "CumulusCloudRenderingParameters.h"
#include "Voxel.h"
#include "clouds/LocalFrame.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/CrepuscularRays.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballRenderingParameters.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/FrameContext.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// A card whose puffs stand within this many target pixels of where the view
// shows them is drawn as it is; one that is off by more is drawn again.
constexpr double kCardShift = 0.5;
// Past this many clouds drawn into their cards in a frame, a card off by up
// to this many pixels is still drawn, and a cloud whose card is off by more
// draws its puffs: in fast flight every near card would be drawn again in
// every frame, each drawing apart from the view's target. Where the cards
// share one target (a rasterizer on the host), drawn once a frame before
// the view's draws, drawing the puffs into the card costs what drawing them
// onto the view would: such a cloud is drawn into its card, which may then
// serve the frames that follow.
constexpr int kCardCapturesPerFrame = 24;
constexpr double kStaleCardShift = 1.5;
// Frames a card in the shared texture is shown after the cloud grew or its
// light moved (CloudImpostor::Shift): each cloud draws into its card again
// after three to five, by its random value, so that a deck changing in
// every frame spreads its clouds' captures over the frames.
constexpr int kLeastGrowthLag = 3;
constexpr int kGrowthLagSpread = 3;

// The least share of its light the haze of its distance leaves a cloud it
// draws: the fog's density stays finite (culling takes those the haze
// leaves less than a tenth of, see IsCulled).
constexpr double kLeastKeptLight = 1e-3;

// Blend codes of the back-ends: one, source alpha, one minus source alpha.
constexpr int kBlendOne = 1;
constexpr int kBlendSourceAlpha = 4;
constexpr int kBlendOneMinusSourceAlpha = 5;

Matrix4 Translation(const Vector3& t)
{
    return Matrix4(1.0, 0.0, 0.0, t.x,
                   0.0, 1.0, 0.0, t.y,
                   0.0, 0.0, 1.0, t.z,
                   0.0, 0.0, 0.0, 1.0);
}

Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

} // namespace

void CumulusCloud::RebuildVisibleList(ThreadCameraStreamData* s)
{
    visibleVoxels.clear();
    const bool cullInterior = s->GetCumulusCloudRenderingParameters()->GetCullInteriorVoxels();
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                Voxel* voxel = voxels[Index(i, j, k)];
                if (!voxel || !(voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing))) continue;
                if (cullInterior && IsInterior(i, j, k)) continue;
                visibleVoxels.push_back(voxel);
            }
    BoundVisiblePuffs();
    // A new set of puffs needs new batches, and a new shadow.
    if (batches) batches->SetResortFlag(true);
    ReleaseShadow();
    // The list holds until the voxels change again, drawn or not: a cloud
    // out of view builds it once and not at every relight.
    voxelsChanged = false;
}

void CumulusCloud::BoundVisiblePuffs()
{
    puffRadius = 0.0;
    if (visibleVoxels.empty()) return;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    float largest = 0.0f;
    for (Voxel* voxel : visibleVoxels) {
        float p[3];
        voxel->GetPosition(p);
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], p[axis]);
            hi[axis] = std::max(hi[axis], p[axis]);
        }
        largest = std::max(largest, voxel->GetHalfSize());
    }
    // A puff reaches its half size times the diagonal from its centre, however it turns.
    puffReach = std::sqrt(2.0) * largest;
    puffLow = Vector3(lo[0] - puffReach, lo[1] - puffReach, lo[2] - puffReach);
    puffHigh = Vector3(hi[0] + puffReach, hi[1] + puffReach, hi[2] + puffReach);
    puffCentre = (puffLow + puffHigh) * 0.5;
    puffRadius = Vector3(0.5 * (hi[0] - lo[0]), 0.5 * (hi[1] - lo[1]), 0.5 * (hi[2] - lo[2])).Length() + puffReach;
}

bool CumulusCloud::UpdateForPass(int pass, const Vector3*, const Vector3* lightDirection, const Color* lightColor,
                                 bool force, Sky* sky, bool, Camera* camera, ThreadCameraStreamData* s)
{
    if (voxelsChanged) visibleVoxels.clear();

    // Fog colour: each cloud refreshes it in its own frame of the cycle.
    const CumulusCloudRenderingParameters* rendering = s->GetCumulusCloudRenderingParameters();
    bool refreshFog = true;
    if (rendering->GetSpreadOutFog()) {
        if (pass == 1 && ++passOneCounter >= static_cast<std::int32_t>(rendering->GetFogRefreshFrequency()))
            passOneCounter = 0;
        if (passOneCounter != fogRefreshSlot && !lightingDirty && !force && pass != 0) refreshFog = false;
    }
    if (refreshFog && sky && camera) {
        const Vector3 centre = worldPosition + camera->GetUpVector() * (height * 0.5);
        const Vector3 toCloud = Normalized(centre - camera->GetPosition());
        fogColor = sky->SkyColorAt(ToLocal(camera->GetBasis3x3(), toCloud), 0.0);
    }

    if (pass == 0) {
        if (!NeedsRelight(lightDirection, s) && !lightingDirty && !force) return false;
        if (batches) batches->SetResortFlag(true);
        lightingDirty = false;
    }
    if (voxelsChanged) RebuildVisibleList(s);
    if (visibleVoxels.empty()) return true;

    if (pass == 0) {
        Color colour = *lightColor;
        colour.Normalize();
        if (layer && layer->DefersLighting())
            deferredLighting = DeferredLighting{true, *lightDirection, colour, s};
        else
            ComputeVoxelLighting(*lightDirection, colour, s);
    } else if (pass == 1) {
        s->GetRenderer()->AddRenderable(this);
    }
    return true;
}

bool CumulusCloud::LightDeferred()
{
    if (!deferredLighting.pending) return false;
    deferredLighting.pending = false;
    ComputeVoxelLighting(deferredLighting.direction, deferredLighting.colour, deferredLighting.stream);
    return true;
}

void CumulusCloud::Draw(const FrameContext* context, Camera* camera, Camera* drawCamera,
                        BillboardMatrixSource* matrixSource, ViewPositionSource*, bool, ThreadCameraStreamData* s)
{
    // The decision of this pass's PrepareToDraw, if it came.
    const CumulusCloudRenderingParameters* rendering = s ? s->GetCumulusCloudRenderingParameters() : nullptr;
    const bool decided = prepared && rendering && preparedPass == rendering->GetPassCount();
    prepared = false;
    DrawPart(context, camera, drawCamera, matrixSource, s, decided ? VoxelDraw::kPrepared : VoxelDraw::kWhole);
}

void CumulusCloud::PrepareToDraw(const FrameContext* context, Camera* camera, Camera* drawCamera,
                                 BillboardMatrixSource* matrixSource, ViewPositionSource*, bool,
                                 ThreadCameraStreamData* s)
{
    const CumulusCloudRenderingParameters* rendering = s ? s->GetCumulusCloudRenderingParameters() : nullptr;
    // Queued twice, a cloud is prepared once.
    if (!rendering || (prepared && preparedPass == rendering->GetPassCount())) return;
    preparedCard = false;
    DrawPart(context, camera, drawCamera, matrixSource, s, VoxelDraw::kPrepare);
    prepared = true;
    preparedPass = rendering->GetPassCount();
}

void CumulusCloud::DrawPart(const FrameContext* context, Camera* camera, Camera* drawCamera,
                            BillboardMatrixSource* matrixSource, ThreadCameraStreamData* s, VoxelDraw part)
{
    if (!s || !camera) return;
    if (!drawCamera) drawCamera = camera;
    BillboardRenderingParameters* b = s->GetBillboardRenderingParameters();
    const Color savedFog = b->GetFogColor();
    b->SetFogColor(fogColor);
    b->SetFadeStartTime(fadeStartTime);

    // All puffs of a distant cloud face the camera together.
    BillboardMatrixSource perCloud(Matrix4{});
    BillboardMatrixSource* source = matrixSource;
    const double f = orientationRadiusFactor;
    const Vector3& eye = camera->GetPosition();
    if (matrixSource && !matrixSource->IsExplicit() && billboardsPerCloud &&
        (worldPosition - eye).SquaredLength() > (f * height) * (f * height) + (f * width) * (f * width) +
                                                     (f * depth) * (f * depth)) {
        const Vector3 toCamera = Normalized(eye - worldPosition);
        const Vector3& up = camera->GetUpVector();
        const Matrix4& modelview = camera->GetModelview();
        const Vector3 right(modelview.elem[0][0], modelview.elem[0][1], modelview.elem[0][2]);
        const Vector3 q = Normalized(toCamera.Cross(right));
        const double k = std::fabs(up.Dot(toCamera)) * worldScreenBlendFactor;
        const Vector3 blendedUp = q * k + up * (1.0 - k);
        const Vector3 r = Normalized(blendedUp.Cross(toCamera));
        const Vector3 v = Normalized(toCamera.Cross(r));
        const Vector3 n = camera->IsRightHanded() ? toCamera : -toCamera;
        perCloud.Set(Matrix4(r.x, v.x, n.x, 0.0,
                             r.y, v.y, n.y, 0.0,
                             r.z, v.z, n.z, 0.0,
                             0.0, 0.0, 0.0, 1.0));
        source = &perCloud;
    }
    CrepuscularRays* rays = s->GetCrepuscularRays();
    impostorAllowed = matrixSource && !matrixSource->IsExplicit() && !s->IsDrawingEnvironmentMap() &&
                      !(rays && rays->IsDrawingOccluders()) && !GetUseMultiDraw();
    DrawVoxels(context, camera, drawCamera, source, s, part);
    impostorAllowed = false;
    b->SetFogColor(savedFog);
}

double CumulusCloud::HazeBeyondFog(Camera* camera, ThreadCameraStreamData* s) const
{
    // The cloud shadows take no haze.
    if (s->IsInShadowMap()) return 0.0;
    const Vector3 centre = worldPosition + camera->GetUpVector() * (height * 0.5);
    const double distance = std::max((centre - camera->GetPosition()).Length(), 1.0);
    const double haze = -std::log(std::max(HazeKept(camera, s), kLeastKeptLight)) / distance;
    return std::max(haze - s->GetBillboardRenderingParameters()->GetFogDensity(), 0.0);
}

void* CumulusCloud::ChooseTexture(const FrameContext* context, ThreadCameraStreamData* s)
{
    ThreadCameraStreamData* textureStream = TextureStream(context, s);
    MetaballTextureManager* textures = textureStream->GetMetaballTextureManager();
    if (layer && layer->IsHighResolution()) {
        void* deckTexture = layer->GetCloudTexture(s);
        return deckTexture ? deckTexture : (textures ? textures->GetCloudAtlasTexture() : nullptr);
    }
    return textures ? textures->GetWispTexture() : nullptr;
}

void CumulusCloud::DrawVoxels(const FrameContext* context, Camera* camera, Camera* drawCamera,
                              BillboardMatrixSource* matrixSource, ThreadCameraStreamData* s, VoxelDraw part)
{
    BillboardRenderingParameters* b = s->GetBillboardRenderingParameters();
    CumulusCloudRenderingParameters* rendering = s->GetCumulusCloudRenderingParameters();
    Renderer* renderer = s->GetRenderer();

    // Denser decks draw a little darker. The override keeps the puffs'
    // alpha: the billboard program multiplies the whole colour by it.
    Color unused;
    const bool darken = !b->GetColorOverride(&unused) && rendering->GetDarkenWithDensity();
    if (darken) {
        const double t = Clamp(layer ? layer->GetDensity() : 0.0, 0.0, 1.0);
        const float k = static_cast<float>(1.0 - rendering->GetDensityDarkening() * t * t * t);
        b->SetColorOverride(true, Color(k, k, k, 1.0f));
    }

    // The sky's light on the deck, as its last pass took it.
    const CloudLayerTcsUserData* data = layer ? layer->FindStreamData(s) : nullptr;
    const Color skyLight = data ? data->light.ambient : Color(0.0f, 0.0f, 0.0f, 1.0f);

    // The base layer's floor of light is the vertical gradient's share of
    // the sky light on the deck (its brightest channel, as the program takes
    // the puffs'): under a night sky a base stays as dark as the light that
    // reaches it.
    const float skyLevel = std::max({skyLight.r, skyLight.g, skyLight.b, 0.0f});
    b->SetNoSpinTerm(parameters.verticalGradient * skyLevel);
    b->SetSpinParameter(layer && layer->IsHighResolution() ? static_cast<float>(voxelSize) : 0.0f);
    b->SetFlattening(flattening);

    Camera placed(*drawCamera);
    placed.MultiplyModelview(Translation(worldPosition));
    if (!GetUseMultiDraw()) renderer->SetModelviewMatrix(placed.GetModelview());

    const bool normalBlend = rendering->GetCloudAtlasNormalBlend();
    renderer->EnableBlending(normalBlend ? kBlendSourceAlpha : kBlendOne, kBlendOneMinusSourceAlpha, false);
    b->SetFogEnabled(!normalBlend);
    b->SetPuffsBlendedByAlpha(normalBlend);
    renderer->EnableDepthReads(true);
    renderer->EnableDepthWrites(false);
    renderer->EnableBackfaceCulling(false);

    AtmosphericConditions* conditions = context ? context->conditions : nullptr;
    MillisecondTimer* timer = conditions ? conditions->GetMillisecondTimer() : nullptr;
    const unsigned now = timer ? timer->GetMilliseconds() : 0;

    // The haze of the cloud's distance over what is shown, toward the sky
    // behind it as the fog goes: the puffs drawn as they are take it in their
    // fog, a card as it is drawn (it holds the puffs in the fog alone, so
    // that the eye's steps, which move the haze, do not date it).
    const PuffDraw draw{context, camera, drawCamera, &placed, matrixSource, s, part, now};
    const double haze = HazeBeyondFog(camera, s);
    bool card = false;
    // A shadow map too coarse for the puffs' detail takes the cloud's shadow.
    if (s->IsInShadowMap() && ShadowByLevels(*drawCamera, s)) {
        if (part != VoxelDraw::kPrepare) DrawShadow(context, now, &placed, matrixSource, s);
    } else {
        card = DrawPuffs(draw, skyLight, haze);
    }

    renderer->SetModelviewMatrix(camera->GetModelview());
    b->SetFogEnabled(true);
    if (darken) b->SetColorOverride(false, unused);
    b->SetNoSpinTerm(0.0);
    b->SetFlattening(1.0f);
    b->SetPuffsBlendedByAlpha(false);
    if (part == VoxelDraw::kPrepare) return;
    if (card) impostor->DrawCard(&placed, static_cast<float>(alpha * fade), now, haze);
}

bool CumulusCloud::DrawPuffs(const PuffDraw& draw, const Color& skyLight, double haze)
{
    ThreadCameraStreamData* s = draw.stream;
    void* texture = ChooseTexture(draw.context, s);
    const bool first = draw.part != VoxelDraw::kPrepared;
    if (first) ResortIfTurned(draw.camera->GetPosition(), s);
    if (first && (!batches || batches->GetResortFlag())) SortAndCompilePuffs(draw, texture, skyLight);

    bool card = draw.part == VoxelDraw::kPrepared && preparedCard;
    if (!batches) return card;
    BillboardMatrixSource sourceCopy = draw.matrixSource ? *draw.matrixSource : BillboardMatrixSource(draw.camera);
    if (first)
        card = DrawThroughImpostor(draw.context, texture, draw.now, draw.camera, draw.drawCamera, *draw.placed,
                                   &sourceCopy, s);
    if (draw.part == VoxelDraw::kPrepare) {
        preparedCard = card;
    } else if (!card) {
        BillboardRenderingParameters* b = s->GetBillboardRenderingParameters();
        const double density = b->GetFogDensity();
        b->SetFogDensity(density + haze);
        batches->Draw(texture, alpha * fade, draw.context, draw.now, draw.placed, &sourceCopy, bindlessIndirect, s);
        b->SetFogDensity(density);
    }
    return card;
}

// Re-sort when the view of the cloud turned far enough, within the stream's
// budget of re-sorts per frame.
void CumulusCloud::ResortIfTurned(const Vector3& eye, ThreadCameraStreamData* s)
{
    CumulusCloudRenderingParameters* rendering = s->GetCumulusCloudRenderingParameters();
    if (rendering->GetRecompilesThisFrame() >= rendering->GetRecompileBudget() || s->IsDrawingEnvironmentMap())
        return;
    const Vector3 a = Normalized(eye - worldPosition);
    const Vector3 c = Normalized(lastSortPosition - worldPosition);
    if (std::fabs(a.Dot(c)) < rendering->GetSortingThreshold() || lightingDirty) {
        lightingDirty = false;
        rendering->CountRecompile();
        lastSortPosition = eye;
        if (batches) batches->SetResortFlag(true);
    }
}

// Far puffs first, by their squared distance from the eye, coloured and
// compiled into the batches.
void CumulusCloud::SortAndCompilePuffs(const PuffDraw& draw, void* texture, const Color& skyLight)
{
    ThreadCameraStreamData* s = draw.stream;
    const Vector3& eye = draw.camera->GetPosition();
    MetaballRenderingParameters* metaballs = s->GetMetaballRenderingParameters();
    metaballs->SetCameraPosition(eye);
    metaballs->SetPositionOffset(worldPosition);
    const Matrix3& basis = s->GetCamera()->GetBasis3x3();
    WkVector<std::pair<double, Voxel*>> keyed;
    keyed.reserve(visibleVoxels.size());
    for (Voxel* voxel : visibleVoxels) {
        float p[3];
        voxel->GetPosition(p);
        const Vector3 centre = worldPosition + ToWorld(Vector3(p[0], p[1], p[2]), basis);
        keyed.emplace_back((eye - centre).SquaredLength(), voxel);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return y.first < x.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) visibleVoxels[i] = keyed[i].second;

    CumulusCloudRenderingParameters* rendering = s->GetCumulusCloudRenderingParameters();
    const bool hiRes = layer && layer->IsHighResolution();
    const double randomness = hiRes ? rendering->GetColorRandomnessHiRes() : rendering->GetColorRandomness();
    const float ambient = hiRes ? parameters.ambientScatteringHiRes : parameters.ambientScattering;
    for (Voxel* voxel : visibleVoxels) voxel->ComputeColor(true, randomness, skyLight, ambient, s);

    if (!compilation) compilation = new CumulusCloudCompilationOperation(draw.camera->IsRightHanded());
    if (!compilation) return;
    BillboardMatrixSource sourceCopy = draw.matrixSource ? *draw.matrixSource : BillboardMatrixSource(draw.camera);
    compilation->Prepare(this, texture, alpha * fade, draw.context ? draw.context->outputScale : 1.0f, draw.now,
                         *draw.placed, sourceCopy);
    compilation->Execute(s);
    ++compilations;
}

void CumulusCloud::ReleaseIdleCard()
{
    if (impostor) impostor->ReleaseIfIdle();
}

bool CumulusCloud::DrawThroughImpostor(const FrameContext* context, void* texture, unsigned now, Camera* camera,
                                       Camera* drawCamera, const Camera& placed, BillboardMatrixSource* matrixSource,
                                       ThreadCameraStreamData* s)
{
    // Fading puffs change every frame; puffs blended by their plain alpha
    // do not gather in a texture as they do in the view.
    BillboardRenderingParameters* b = s->GetBillboardRenderingParameters();
    const bool fading = now < fadeStartTime || now - fadeStartTime <= fadeTime;
    if (!impostorAllowed || fading || puffRadius <= 0.0 || visibleVoxels.empty() || !drawCamera->HasProjection() ||
        s->GetCumulusCloudRenderingParameters()->GetCloudAtlasNormalBlend())
        return false;
    BillboardShader* shader = s->GetBillboardShader(false);
    if (!shader || !shader->GetShader()) return false;

    Renderer* renderer = s->GetRenderer();
    int x = 0, y = 0, width = 0, height = 0;
    renderer->GetViewport(&x, &y, &width, &height);
    const int divisor = renderer->GetDrawingDivisor();
    width = (width + divisor - 1) / divisor;
    height = (height + divisor - 1) / divisor;
    if (!impostor) impostor = new CloudImpostor(s);
    const Matrix3& basis = s->GetCamera()->GetBasis3x3();
    Vector3 box[8];
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local((corner & 1) ? puffHigh.x : puffLow.x, (corner & 2) ? puffHigh.y : puffLow.y,
                            (corner & 4) ? puffHigh.z : puffLow.z);
        box[corner] = worldPosition + ToWorld(local, basis);
    }
    const Vector3 centre = worldPosition + ToWorld(puffCentre, basis);
    if (!impostor->Frame(*drawCamera, worldPosition, box, centre, puffRadius, width, height)) return false;

    CloudImpostor::Look look;
    look.texture = texture;
    look.compilation = compilations;
    look.fade = static_cast<float>(alpha * fade);
    impostor->NoteFade(look.fade);
    look.outputScale = context ? context->outputScale : 1.0f;
    const Color& fog = b->GetFogColor();
    const float fogValues[8] = {fog.r, fog.g, fog.b, static_cast<float>(b->GetFogDensity()),
                                b->GetFogEnabled() ? 1.0f : 0.0f, b->GetFogColorBoost(),
                                static_cast<float>(b->GetFadeStartTime()), 0.0f};
    std::copy(fogValues, fogValues + 8, look.fog);
    const Color colour = b->GetDefaultBillboardColor();
    const float colourValues[4] = {colour.r, colour.g, colour.b, colour.a};
    std::copy(colourValues, colourValues + 4, look.colour);
    const float spinValues[4] = {b->GetSpinEnabled() ? 1.0f : 0.0f, static_cast<float>(b->GetNoSpinTerm()),
                                 b->GetSpinParameter(), b->GetFlattening()};
    std::copy(spinValues, spinValues + 4, look.spin);
    auto* deck = dynamic_cast<CumulusCloudLayer*>(layer);
    const double spinRate = b->GetSpinEnabled() && deck ? std::fabs(deck->GetMaxSpinRate()) : 0.0;

    const int lag = kLeastGrowthLag + std::min(static_cast<int>(randomValue * kGrowthLagSpread), kGrowthLagSpread - 1);
    const double shift = impostor->Shift(look, matrixSource->Get(), puffReach, spinRate, now, lag);
    // With the cards off the card still follows the eye and the fade, so
    // that it is in step when they come on.
    CumulusCloudRenderingParameters* rendering = s->GetCumulusCloudRenderingParameters();
    if (!rendering->GetCloudCards()) return false;
    if (shift <= kCardShift) {
        impostor->NoteReuse();
        return true;
    }
    if (rendering->GetImpostorCapturesThisFrame() >= kCardCapturesPerFrame) {
        if (shift <= kStaleCardShift) {
            impostor->NoteReuse();
            return true;
        }
        if (!impostor->CapturesTogether()) return false;
    }
    if (!impostor->WorthCapturing(kCardShift)) return false;
    rendering->CountImpostorCapture();
    if (!impostor->BeginCapture()) return false;
    Camera capture = impostor->CaptureCamera(placed);
    look.fade = impostor->CaptureFade(look.fade);
    batches->Draw(texture, look.fade, context, now, &capture, matrixSource, false, s);
    impostor->EndCapture(camera, look, matrixSource->Get(), now);
    return true;
}

} // namespace Welkara
