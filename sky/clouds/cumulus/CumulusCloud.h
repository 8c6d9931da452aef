#pragma once
// One cumulus cloud: a regular grid of voxels (nx along local x, ny up, nz
// along local z), each drawn as a camera-facing puff. The voxels carry the
// growth automaton's states; the cloud lights them from the sun on the CPU,
// sorts the visible ones far to near and compiles them into quad batches that
// are redrawn until the view turns, the voxels change or the light moves.
//
// The cloud's origin is the centre of its base; voxel positions are offsets
// from it along the deck's local axes. Subclasses give the automaton's shape
// (InitializeAutomaton, NextState) and may lean in the wind (ApplyShear).
#include "CumulusCloudParameters.h"
#include "Voxel.h"

#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>
#include <iosfwd>
#include <typeinfo>

namespace Welkara {

class BillboardRenderingParameters;
class CloudImpostor;
class CumulusCloudCompilationOperation;
class QuadBatches;

class CumulusCloud : public Cloud {
public:
    // Cells of the 4 x 4 puff atlas (1-based) for puffs that tower and do not
    // spin, and for the others.
    static const std::uint8_t kTowerAtlasCells[14];
    static const std::uint8_t kBillowAtlasCells[4];
    // Extent added around the voxel centres, in voxel sizes (four diagonals).
    static constexpr double kMarginVoxels = 4.0 * 1.4142;
    // The most cells a grid holds: a storm of 2^20 voxels grows in one to
    // two seconds and takes 200 to 400 MB. A cloud whose voxels would make
    // more takes larger ones (a storm as wide and high as a deck may be,
    // 200 km and 20 km, voxels of 900 m instead of 400).
    static constexpr double kMaxVoxels = 1048576.0;
    // The voxel size for a cloud of width x height x depth: the given size,
    // or the smallest above it whose grid holds at most kMaxVoxels cells
    // (each side counted as one cell at least). For finite sides not below
    // 0 and a size above 0.
    static double FitVoxelSize(double size, double width, double height, double depth);
    // How far a voxel of this size is moved at random as its automaton
    // starts: up to half its size less one, in whole units, kept within int
    // (clouds as tall as 1e12 m have voxels of 1e9 m and more).
    static int VoxelJitter(double size);

    // Reads "lazy-voxel-creation" (off while the deck grows),
    // "cumulus-minimum-spin-height", "cumulus-voxel-flattening",
    // "cumulus-billboards-per-cloud" and "billboard-world-screen-blend-factor".
    // shaderLayout: the puffs carry their spin for the billboard program.
    CumulusCloud(CloudDeck* deck, double randomValue, bool shaderLayout, bool bindlessIndirect,
                 ThreadCameraStreamData* stream);
    ~CumulusCloud() override;

    // The renderable's draw: the cloud's puffs, in the cloud's fog colour.
    void Draw(const FrameContext* context, Camera* camera, Camera* drawCamera, BillboardMatrixSource* matrixSource,
              ViewPositionSource* viewSource, bool flag, ThreadCameraStreamData* stream) override;
    // Re-sorts the puffs and, for a cloud shown through its card, draws the
    // card anew if it is out of date; the draw that follows shows the card
    // or the puffs as decided here.
    void PrepareToDraw(const FrameContext* context, Camera* camera, Camera* drawCamera,
                       BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource, bool flag,
                       ThreadCameraStreamData* stream) override;

    // Outside the frustum, hidden for longer than its fade, fogged out, or
    // with too little left by the haze of its distance (HazeKept).
    bool IsCulled(Camera* camera, ThreadCameraStreamData* stream) override;
    // The share of the cloud's light the clear air's haze leaves it at its
    // distance (BillboardRenderingParameters::GetHazeDensity). A deck that
    // follows the eye ends half its side away, nearer than clear air hides
    // it: over the outer fifth of that reach the haze closes in smoothly to
    // the whole of the cloud at the end, so that the deck's far bases, low
    // over the horizon, fade into it and do not end along a line.
    double HazeKept(Camera* camera, ThreadCameraStreamData* stream) const;
    // Pass 0 relights the voxels when the light moved (false when it did
    // not), pass 1 queues the cloud in the stream's renderer; a cloud with
    // nothing to draw reports true.
    bool UpdateForPass(int pass, const Vector3* lightPosition, const Vector3* lightDirection, const Color* lightColor,
                       bool forceRelight, Sky* sky, bool passFlag, Camera* camera,
                       ThreadCameraStreamData* stream) override;
    // One automaton step when the deck grows (or force) and a time step has
    // passed since the last; never while the stream's "disable-cloud-growth" is on.
    bool UpdateGrowth(unsigned nowMs, bool force, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                      ThreadCameraStreamData* stream) override;
    void GetSize(double* width, double* depth, double* height) const override;
    // The cloud record (position, grid, settings and every voxel).
    bool Serialize(std::ostream& out, ThreadCameraStreamData* stream) override;
    // One sphere per cloud voxel; false when the file cannot be written.
    bool ExportToVRML(const char* path) override;
    // Fade every puff in or out over the fade time; nothing when already
    // shown or hidden.
    void Show(MillisecondTimer* timer, const FrameContext* context) override;
    void Hide(MillisecondTimer* timer, const FrameContext* context) override;

    // Builds the grid for the parameters' width, height and depth and sets
    // the automaton's first state. Voxels are the voxel dimension, or a
    // quarter of the width or depth of a narrower cloud, or larger for a
    // grid of more than kMaxVoxels. No voxels for a voxel dimension not above
    // 0 nor for sizes that are not finite.
    virtual bool CreateVoxels(const CumulusCloudParameters& parameters, const FrameContext& context,
                              ThreadCameraStreamData* stream);
    // One automaton step at nowMs.
    virtual bool GrowthStep(unsigned nowMs, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                            ThreadCameraStreamData* stream) = 0;
    using Cloud::Unserialize;
    // Reads a cloud record into this (empty) cloud. False, leaving the cloud
    // as it was, for a short or damaged record: negative counts, a grid of
    // more than 2^24 cells (a count of 0 taken as 1), counts the input cannot
    // hold, flags other than 0 or 1, a place that is not finite, a voxel size
    // or extent that is negative or not finite.
    virtual bool Unserialize(std::istream& in, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                             ThreadCameraStreamData* stream);
    // One voxel per puff of a pre-made file (VRML text or the editor's binary
    // format), scaled; the rotation flags say which atlas cells spin. False
    // when the file gave no puff.
    virtual bool LoadPremade(const CumulusCloudParameters& parameters, std::istream& in, std::istream* rotationFlags,
                             bool vrml, const FrameContext& context, double scale, ThreadCameraStreamData* stream);
    // Appends the distance along the ray to each voxel sphere it meets (the
    // far side when it starts inside one).
    virtual void IntersectRay(const Vector3& origin, const Vector3& direction, WkVector<double>* hits,
                              ThreadCameraStreamData* stream);
    // Places every voxel and sets its first state.
    virtual void InitializeAutomaton(RandomNumberGenerator* random, ThreadCameraStreamData* stream) = 0;
    // Deletes the voxels that can never turn to cloud: those without a state
    // where the cloud's shape gives no chance of vapour or activation. The
    // automaton's steps jump over their draws.
    void ReleaseBarrenVoxels();
    // Deletes the voxels not drawn (neither cloud nor fading out), for a
    // cloud that grows no more: only growth steps would ask for them.
    void ReleaseUndrawnVoxels();
    // The card's texture goes when the card has not been drawn for a while.
    void ReleaseIdleCard();
    // The cloud as a shadow map with texels no smaller than its voxels takes
    // it (CumulusCloudShadow.cpp): one puff of the metaball texture per level
    // of its grid, as wide as the level's puffs reach from their middle,
    // facing the light, where the view draws hundreds of puffs. The puffs'
    // detail is lost in such texels, a level's puffs making one round blob
    // seen from the sun, and a map holds every cloud whose shadow it lays,
    // most of them out of the view: drawn puff by puff, 700 clouds took
    // 150 ms on a rasterizer on the host. The shadow's puffs follow the
    // voxels. ShadowByLevels tells a map drawn with the light camera, at the
    // renderer's viewport, that coarse; DrawShadow draws with the placed
    // camera's modelview.
    bool ShadowByLevels(const Camera& lightCamera, ThreadCameraStreamData* stream) const;
    void DrawShadow(const FrameContext* context, unsigned nowMs, Camera* placed, BillboardMatrixSource* matrixSource,
                    ThreadCameraStreamData* stream);

    // Leans the cloud along the wind (world axes) around its mid-height,
    // rising at least at the minimum speed.
    void ShearByWind(double minimumSpeed, const Vector3& wind, ThreadCameraStreamData* stream);
    // Lights every voxel from the light direction (world axes, toward the
    // light): the deeper in the cloud's ellipsoid toward the light, the darker.
    void ComputeVoxelLighting(const Vector3& lightDirection, const Color& lightColor, ThreadCameraStreamData* stream);
    bool LightDeferred() override;
    // Readies the billboard of a voxel that turns to cloud: a lazy voxel's
    // puff is drawn first; its slot comes from the provider (without one,
    // from AttachBillboards later).
    void CreateVoxelBillboard(Voxel* voxel, int level, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                              ThreadCameraStreamData* stream);
    // Slots from the provider for the voxels to be drawn (cloud or fading
    // out) that have none. Voxels are made without: only those drawn ever
    // take vertices.
    void AttachBillboards(BillboardBufferProvider* provider);
    // What a call of DrawVoxels does: all of the draw; or its first part,
    // the re-sort and the card, deciding card or puffs (PrepareToDraw); or
    // the rest, as that part decided.
    enum class VoxelDraw { kWhole, kPrepare, kPrepared };
    void DrawVoxels(const FrameContext* context, Camera* camera, Camera* drawCamera,
                    BillboardMatrixSource* matrixSource, ThreadCameraStreamData* stream,
                    VoxelDraw part = VoxelDraw::kWhole);

    int GetCountX() const { return nx; }
    int GetCountY() const { return ny; }
    int GetCountZ() const { return nz; }
    // The grid's cells, each a voxel's place and record.
    double GetCellCount() const { return static_cast<double>(nx) * ny * nz; }
    // i along x, j along z, k up from the base.
    Voxel* GetVoxel(int i, int j, int k) const { return voxels[Index(i, j, k)]; }
    double GetVoxelSize() const { return voxelSize; }
    const CumulusCloudParameters& GetParameters() const { return parameters; }
    const WkVector<Voxel*>& GetVisibleVoxels() const { return visibleVoxels; }
    QuadBatches* GetBatches() const { return batches; }
    unsigned GetFadeStartTime() const { return fadeStartTime; }
    unsigned GetFadeTime() const { return fadeTime; }
    unsigned GetLastGrowthTime() const { return lastGrowthTime; }
    float GetFlattening() const { return flattening; }
    double GetOrientationRadiusFactor() const { return orientationRadiusFactor; }
    bool HasLazyVoxels() const { return lazyVoxels; }
    bool GetVoxelsChanged() const { return voxelsChanged; }
    bool DrawsBindlessIndirect() const { return bindlessIndirect; }
    ThreadCameraStreamData* GetStream() const { return stream; }

    // The compilation operation's side: the sorted visible voxels become the
    // cloud's batches (owned).
    void SetBatches(QuadBatches* compiled);
    // The frame of the stream's fog refresh cycle in which this cloud
    // refreshes its fog colour: the stream's next, taken as the cloud joins it.
    void TakeFogRefreshSlot(ThreadCameraStreamData* stream);

protected:
    // The deck's settings a new cloud copies, and its fade time.
    void CopyParameters(const CumulusCloudParameters& p);
    // A new, empty grid of the given counts (the old one deleted).
    void AllocateGrid(int countX, int countY, int countZ);
    void DeleteVoxels();
    std::size_t Index(int i, int j, int k) const
    {
        return (static_cast<std::size_t>(i) * nz + j) * ny + k;
    }
    bool InGrid(int i, int j, int k) const { return i >= 0 && i < nx && j >= 0 && j < nz && k >= 0 && k < ny; }
    // While a step runs: the voxel exists within the grid (or two cells
    // beyond it) and has the activation state, as the step has left it.
    // Inline and read from a map of bytes: the growth rules ask it of ten
    // neighbours of every voxel each step.
    bool IsActivated(int i, int j, int k) const { return activeMap[ActivationIndex(i, j, k)] != 0; }
    // The same map at voxel (i, j, k), and its strides along x and z (1 up):
    // neighbours by offset.
    const std::uint8_t* ActivationAt(int i, int j, int k) const { return &activeMap[ActivationIndex(i, j, k)]; }
    std::ptrdiff_t ActivationStrideX() const { return static_cast<std::ptrdiff_t>(nz + 4) * (ny + 4); }
    std::ptrdiff_t ActivationStrideZ() const { return ny + 4; }
    // Width, height and depth from the voxel centres, plus the margin.
    void ComputeExtentFromVoxels();
    // The range of the voxels' positions; false without voxels.
    bool VoxelRange(float lo[3], float hi[3]) const;
    // How far the culling box reaches up and down from the cloud's base.
    virtual double GetCullingHalfHeight(ThreadCameraStreamData* stream) const { return height; }
    // The puff radius of a voxel: the voxel size varied by the stream's
    // "cumulus-voxel-size-variation" around it.
    float VariedRadius(float r0, ThreadCameraStreamData* stream) const;

    // The automaton step shared by every cloud class: each voxel in grid
    // order takes its NextState in place, then fades in or out. Fade rates
    // are set only while the stream's growth is on, unless always.
    bool StepAutomaton(unsigned nowMs, bool alwaysSetFadeRates, RandomNumberGenerator* random,
                       BillboardBufferProvider* provider, ThreadCameraStreamData* stream);
    // The new vapour, activation and cloud states of voxel (i, j, k) from its
    // old ones; draws the voxel's random numbers, kDrawsPerVoxel of them.
    virtual void NextState(int i, int j, int k, bool vapor, bool activation, bool cloud,
                           RandomNumberGenerator* random, bool* nextVapor, bool* nextActivation,
                           bool* nextCloud) = 0;
    static constexpr int kDrawsPerVoxel = 3;
    // Whether the shape lets voxel (i, j, k) gain vapour or activation by
    // chance; a voxel it does not, and that has neither, stays clear.
    virtual bool CanTurnToCloud(int i, int j, int k) const { return true; }
    // The Dobashi rules with a shape weight w and neighbour activation f:
    // activation from a vapour neighbour's activation or by chance w p_act,
    // vapour kept until activated or by chance w p_hum, cloud kept from
    // activation unless it dies out with probability (1 - w) p_ext. Three
    // draws, in that order; the library's own generator without a virtual
    // call each (the same numbers). Inline: it runs for every voxel each step.
    void ApplyGrowthRules(double w, bool f, bool vapor, bool activation, bool cloud, RandomNumberGenerator* random,
                          bool* nextVapor, bool* nextActivation, bool* nextCloud) const
    {
        double r1 = 0.0, r2 = 0.0, r3 = 0.0;
        if (typeid(*random) == typeid(DefaultRandomNumberGenerator)) {
            auto* own = static_cast<DefaultRandomNumberGenerator*>(random);
            r1 = own->NextDouble();
            r2 = own->NextDouble();
            r3 = own->NextDouble();
        } else {
            r1 = random->UniformRandomDouble();
            r2 = random->UniformRandomDouble();
            r3 = random->UniformRandomDouble();
        }
        *nextActivation = (!activation && vapor && f) || r1 < w * parameters.transitionProbability;
        *nextVapor = (vapor && !activation) || r2 < w * parameters.vaporProbability;
        *nextCloud = (cloud || activation) && r3 > (1.0 - w) * parameters.extinctionProbability;
    }

    int nx = 0, ny = 0, nz = 0;
    unsigned lastGrowthTime = 0;
    unsigned fadeTime = 0; // milliseconds
    WkVector<Voxel*> voxels;
    double voxelSize = 0.0;
    double width = 0.0, height = 0.0, depth = 0.0;
    CumulusCloudParameters parameters;
    std::int32_t fogRefreshSlot = 0;
    unsigned fadeStartTime = 0;
    std::int32_t passOneCounter = 0;
    bool lazyVoxels = false;
    int minimumSpinHeight = 4;
    bool shaderLayout;
    float flattening = 1.0f;
    bool billboardsPerCloud = false;
    double worldScreenBlendFactor = 0.3;
    double orientationRadiusFactor = 0.25;
    WkVector<Voxel*> visibleVoxels;
    Vector3 lastSortPosition;
    QuadBatches* batches = nullptr;
    // The voxels changed since the visible list was built.
    bool voxelsChanged = true;
    // The lighting pass 0 left while the deck deferred it.
    struct DeferredLighting {
        bool pending = false;
        Vector3 direction;
        Color colour;
        ThreadCameraStreamData* stream = nullptr;
    } deferredLighting;
    // While a step runs, every voxel's activation, with two inactive cells
    // around the grid so that neighbours are read without a test.
    WkVector<std::uint8_t> activeMap;
    std::size_t ActivationIndex(int i, int j, int k) const
    {
        return (static_cast<std::size_t>(i + 2) * (nz + 4) + (j + 2)) * (ny + 4) + (k + 2);
    }
    CumulusCloudCompilationOperation* compilation = nullptr;
    // Far away the puffs are drawn once into a card that stands for them
    // over the next frames (CloudImpostor): allowed for the view's own draw,
    // not for environment maps, shadow maps or occluders.
    CloudImpostor* impostor = nullptr;
    bool impostorAllowed = false;
    // PrepareToDraw's decision, for the draw of the same pass that follows.
    bool prepared = false, preparedCard = false;
    std::uint32_t preparedPass = 0;
    unsigned compilations = 0;
    // The box around the visible puffs, from the cloud's position in the
    // local frame, the sphere around it, and how far the largest puff's
    // corners reach from its centre.
    Vector3 puffLow, puffHigh, puffCentre;
    double puffRadius = 0.0;
    double puffReach = 0.0;
    bool bindlessIndirect;
    ThreadCameraStreamData* stream;
    // The shadow map's puffs and their batches (DrawShadow), made when first
    // drawn.
    WkVector<Metaball*> shadowPuffs;
    QuadBatches* shadowBatches = nullptr;

private:
    // Deletes the voxels the test picks (by grid index and voxel).
    template <typename Test>
    void ReleaseVoxels(Test release);
    void StartFade(MillisecondTimer* timer, int state, float sign);
    void RebuildVisibleList(ThreadCameraStreamData* stream);
    bool IsInterior(int i, int j, int k) const;
    // The visible puffs' box and sphere, after the list changed.
    void BoundVisiblePuffs();
    // The shadow's puffs, one per level with a puff drawn; and their going,
    // as the voxels change.
    void BuildShadowPuffs(ThreadCameraStreamData* stream);
    void ReleaseShadow();
    // The draw with the cloud's own billboard orientation: Draw and
    // PrepareToDraw.
    void DrawPart(const FrameContext* context, Camera* camera, Camera* drawCamera,
                  BillboardMatrixSource* matrixSource, ThreadCameraStreamData* stream, VoxelDraw part);
    // The haze over the cloud beyond the billboards' fog, as a fog density
    // at its distance: 0 where the fog is as thick, and for the cloud
    // shadows.
    double HazeBeyondFog(Camera* camera, ThreadCameraStreamData* stream) const;
    // Whether the puffs go to the screen through the impostor, drawing them
    // into it first when it no longer holds them; false to draw them as
    // they are.
    bool DrawThroughImpostor(const FrameContext* context, void* texture, unsigned now, Camera* camera,
                             Camera* drawCamera, const Camera& placed, BillboardMatrixSource* matrixSource,
                             ThreadCameraStreamData* stream);
    // The deck's texture for hi-res decks, else the puff texture.
    void* ChooseTexture(const FrameContext* context, ThreadCameraStreamData* stream);
    // One call of DrawVoxels: its cameras (placed: the draw camera moved to
    // the cloud), the stream, the part and the clock.
    struct PuffDraw {
        const FrameContext* context;
        Camera* camera;
        Camera* drawCamera;
        Camera* placed;
        BillboardMatrixSource* matrixSource;
        ThreadCameraStreamData* stream;
        VoxelDraw part;
        unsigned now;
    };
    // The steps of DrawVoxels that draw the puffs rather than the shadow:
    // re-sorted when the view turned, sorted, coloured and compiled when
    // their order changed, then drawn as they are or through the card (true
    // when the card is to be drawn), the puffs taking the haze beyond their fog.
    bool DrawPuffs(const PuffDraw& draw, const Color& skyLight, double haze);
    void ResortIfTurned(const Vector3& eye, ThreadCameraStreamData* stream);
    void SortAndCompilePuffs(const PuffDraw& draw, void* texture, const Color& skyLight);
};

// Both roots of a t^2 + b t + c = 0 in ascending order; false without a real root.
bool SolveQuadratic(double a, double b, double c, double* t0, double* t1);

} // namespace Welkara
