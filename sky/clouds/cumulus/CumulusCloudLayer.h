#pragma once
// A deck of individually simulated cumulus clouds. It reads its growth and
// optics settings under its type name ("cumulus-congestus-voxel-dimension"
// and so on), fills its box with clouds whose sizes come from its generator
// and whose places come from its distributor until its coverage target is
// met (or picks pre-made cloud files of its type instead), and keeps per
// camera stream a luminance texture. The concrete decks name their type and
// the cloud class they make (CreateCloud); everything else here serves them
// all, storm decks included.
#include "CumulusCloudParameters.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/TcsUserData.h>
#include <Welkara/Matrix4.h>

#include <string>

namespace Welkara {

class CloudDistributor;
class CloudGenerator;
class CumulusCloud;
struct CloudGrowthFrame;

// A cumulus deck's own record in a camera stream: its luminance texture.
class CumulusCloudLayerTcsUserData : public TcsUserData {
public:
    explicit CumulusCloudLayerTcsUserData(ThreadCameraStreamData* owner) : stream(owner) {}
    // Releases the texture and render target on the stream's renderer.
    ~CumulusCloudLayerTcsUserData() override;
    void Release();

    void* luminanceTexture = nullptr;
    void* renderTarget = nullptr;
    ThreadCameraStreamData* stream;
};

class CumulusCloudLayer : public CloudDeck {
public:
    // What a seeding may grow over all its clouds: kMaxDeckVoxels grid
    // cells (the memory the clouds hold, and 73 bytes each of the deck's
    // record: some 306 MB) grown kBudgetSteps initial steps each (the time
    // the growth takes); clouds that grow more steps make as many fewer
    // cells. The tour's congestus deck grows 3.15 million cells 20 steps
    // each. Past the budget the deck takes no more clouds, short of its
    // density, and says so (GetSeedingShortfall).
    static constexpr double kMaxDeckVoxels = 4194304.0;
    static constexpr int kBudgetSteps = 20;
    // The most cells of the coverage grid: a deck whose voxels would make
    // more counts its coverage in cells as many times larger.
    static constexpr double kMaxCoverageCells = 16777216.0;

    // Reads "render-offscreen", which has no effect: the luminance texture
    // is always a plain one.
    explicit CumulusCloudLayer(const FrameContext* context);
    ~CumulusCloudLayer() override;

    // The parameters under the type name, the generator and distributor of
    // the type and "use-vrml-cloud-format". The parameters without a value
    // of their own, and for a deck generated (not grown as one cloud) the
    // generator's and distributor's models, are required settings.
    void ReadTypeSettings(const char* typeName, bool generated = true);

    // Gives the heap's free pages back to the system once clouds of at least
    // kGiveBackVoxels grid cells are gone: glibc keeps the pages of small
    // blocks such as voxels after they are freed.
    void DeleteClouds(ThreadCameraStreamData* stream) override;
    static constexpr double kGiveBackVoxels = 1048576.0;
    // The puffs' spin for every deck; growth, its initial steps and time step
    // (values above 0) only for congestus decks. Growth is set before
    // seeding: the clouds a deck seeds without it keep only the voxels they
    // draw. A spin rate that is not finite is refused, and so are more
    // initial steps or a longer time step than the parameters allow.
    bool SetGrowthAnimation(double maxSpinRate, bool grow, int initialEvolveSteps, int timeStepInterval) override;
    // Fills the stream's deck to its density, in steps of growth. False only
    // without an initialised renderer.
    bool SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream) override;
    // One cloud of size (width, height, depth) with the centre of its base at
    // a point of the local frame relative to the deck's centre and base. False
    // outside the deck's half extents, below its base or higher above it than
    // a deck may be thick, smaller than a voxel or larger than a deck may be,
    // and for NaN.
    bool AddCloudAt(const FrameContext& context, const Vector3& position, const Vector3& size,
                    ThreadCameraStreamData* stream) override;
    bool CanAddClouds() override { return true; }
    // The tallest cloud made, and the widest.
    double GetThickness() override { return tallest; }
    double GetEdgeOverhang() override { return widest; }
    bool SupportsOptionFlag() override { return !offscreen; }
    void SetOptionFlag(bool on) override { optionFlag = on; }
    void ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream) override;
    // Also lets the cards go that the deck's clouds have not drawn for a while.
    void Update(bool geocentric, const FrameContext* context, unsigned nowMs, Camera* camera,
                ThreadCameraStreamData* stream) override;
    // The deck texture of pre-made binary clouds; null without one.
    void* GetCloudTexture(ThreadCameraStreamData* stream) override;

    // Binds the stream's luminance texture to the unit and gives the matrix
    // that maps onto it; false without a texture.
    virtual bool GetLuminanceTextureMatrix(int textureUnit, Matrix4* out, ThreadCameraStreamData* stream);
    // A new cloud of the deck's class, or null.
    virtual CumulusCloud* CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                                      ThreadCameraStreamData* stream) = 0;

    // Null for a null stream.
    CumulusCloudLayerTcsUserData* GetStreamUserData(ThreadCameraStreamData* stream);
    // Covered cells / all cells of the seeding grid.
    float GetCoverage() const;

    const std::string& GetTypeName() const { return typeName; }
    const CumulusCloudParameters& GetParameters() const { return parameters; }
    CloudGenerator* GetGenerator() const { return generator; }
    CloudDistributor* GetDistributor() const { return distributor; }
    const Vector3& GetWindDisplacement() const { return windDisplacement; }
    bool GetOptionFlag() const { return optionFlag; }
    double GetMaxSpinRate() const { return maxSpinRate; }
    bool UsesVrmlFormat() const { return useVrmlFormat; }
    const WkVector<std::string>& GetPremadeFiles() const { return premadeFiles; }

protected:
    bool SetupDrawState(int pass, const Vector3* lightPosition, const Color* lightColor,
                        ThreadCameraStreamData* stream) override;
    bool FinishDrawState(int) override { return true; }
    // The parameters, option flag, spin, growth flag and every cloud.
    bool SerializeClouds(std::ostream& out, ThreadCameraStreamData* stream) override;
    // The record's clouds replace the stream's. A short or damaged block is
    // refused as a whole and changes nothing.
    bool UnserializeClouds(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream) override;

    // Growth: the stream's billboard abilities, the pre-made files and the
    // settings of the runs are taken on the drawing thread; the clouds are
    // made, placed, leant and evolved on the CPU; the finish gives the
    // stream its luminance texture and the clouds, their drawn voxels their
    // vertices.
    bool PrepareGrowth(const FrameContext* context, ThreadCameraStreamData* stream) override;
    void GrowClouds() override;
    bool FinishClouds(const FrameContext* context, ThreadCameraStreamData* stream) override;

    // Steps of a growth.
    void AddGeneratedCloud(double width, double depth, double height);
    // A cloud from a random pre-made file; with size above 0 scaled to that
    // height. False without pre-made files or when the file gives no cloud.
    bool AddPremadeCloud(double size);
    void FindPremadeCloudFiles();
    void CreateLuminanceTexture(ThreadCameraStreamData* stream);
    void ResetCoverageGrid();
    void MarkCoverage(CumulusCloud* cloud, const CloudGrowthFrame& frame);

    // A new cloud with the settings every path shares, among them the
    // stream's billboard abilities (as the growth took them while one is
    // under way).
    CumulusCloud* MakeCloud(ThreadCameraStreamData* stream);
    // The wind at the base and the deck's drift, in world axes, leans the cloud.
    void ApplyWind(CumulusCloud* cloud, const CloudGrowthFrame& frame, ThreadCameraStreamData* stream);
    // Lets go of the cloud's barren voxels and grows it its initial steps.
    void Evolve(CumulusCloud* cloud, ThreadCameraStreamData* stream);
    // Keeps a grown cloud for the growth's finish.
    void KeepGrown(CumulusCloud* cloud);
    // Hands a made cloud to the stream: its fog refresh slot, the vertices
    // of the voxels it draws, its own finish (a storm's weather).
    void Join(const FrameContext& context, CumulusCloud* cloud, ThreadCameraStreamData* stream);
    void NoteSize(CumulusCloud* cloud);

    // The seeding's budget of grid cells at kBudgetSteps steps each,
    // kMaxDeckVoxels unless a deck class keeps its own.
    double maxDeckVoxels = kMaxDeckVoxels;
    // The cells the budget leaves for clouds of the deck's initial steps.
    double VoxelAllowance() const;
    WkVector<unsigned char> coverageGrid;
    double coverageCell = 0.0;
    std::int32_t gridCells = 0;
    std::int32_t coveredCells = 0;
    std::int32_t gridColumns = 0;
    std::int32_t gridRows = 0;
    CumulusCloudParameters parameters;
    CloudGenerator* generator = nullptr;
    CloudDistributor* distributor = nullptr;
    Vector3 windDisplacement;
    bool optionFlag = false;
    bool offscreen = false;
    Matrix4 luminanceMatrix;
    Vector3 luminanceOrigin;
    std::string typeName;
    WkVector<std::string> premadeFiles;
    double maxSpinRate = 0.1;
    double tallest = 0.0;
    double widest = 0.0;
    bool useVrmlFormat = true;
    std::string deckTextureName;

private:
    struct Growth;
    Growth* growth = nullptr;
};

} // namespace Welkara
