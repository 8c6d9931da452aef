// A cumulus deck and its files: the pre-made clouds of its type in the sky
// resource folder, and its block of the cloud-layer record.
#include "CumulusCloudLayer.h"

#include "CloudDistributor.h"
#include "CumulusCloud.h"
#include "clouds/CloudGrowthFrame.h"
#include "clouds/CloudRecordIO.h"
#include "clouds/LocalFrame.h"

#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ResourceLoader.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <climits>
#include <sstream>
#include <string>

namespace Welkara {

namespace {

// The bytes of a cloud record before its voxel records.
constexpr std::size_t kCloudRecordHeaderBytes = 188;

// Takes the text after the last dot, so "a.b.dat" gives "dat". A name with no dot, or ending in
// one, gives an empty string, which matches none of the extensions the callers accept. Case is
// kept, so callers test both spellings.
std::string Extension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// A resource file whole, freed by the loader when the holder goes.
class ResourceText {
public:
    // A null loader is allowed: nothing is loaded, Loaded() stays false and the destructor leaves
    // loader_ alone. The bytes are copied with their size, so zero bytes inside a binary file
    // survive.
    ResourceText(ResourceLoader* loader, const std::string& name, bool text) : loader_(loader)
    {
        unsigned size = 0;
        if (loader_ && loader_->LoadResource(name.c_str(), &data_, &size, text)) bytes_.assign(data_, size);
    }
    ~ResourceText()
    {
        if (data_) loader_->FreeResource(data_);
    }
    // A copy would hold the same data_ and free it a second time.
    ResourceText(const ResourceText&) = delete;
    ResourceText& operator=(const ResourceText&) = delete;

    bool Loaded() const { return data_ != nullptr; }
    const std::string& Bytes() const { return bytes_; }

private:
    ResourceLoader* loader_;
    char* data_ = nullptr;
    std::string bytes_;
};

} // namespace

void CumulusCloudLayer::FindPremadeCloudFiles()
{
    // Emptied before anything can fail, so a missing loader or folder leaves no files from an
    // earlier search, and AddPremadeCloud then returns false.
    premadeFiles.clear();
    ResourceLoader* loader = GetProcessResourceLoader();
    if (!loader) return;
    const std::string folder = "Clouds/" + typeName + "/" + (useVrmlFormat ? "vrml/" : "editor/");
    std::vector<std::string> names;
    if (!loader->GetResourceDirectoryContents(folder.c_str(), &names)) return;
    for (const std::string& name : names) {
        const std::string extension = Extension(name);
        const bool accepted = useVrmlFormat ? (extension == "wrl" || extension == "WRL")
                                            : (extension == "dat" || extension == "DAT");
        // The folder is stored with the name because AddPremadeCloud hands the entry to the loader
        // as it stands.
        if (accepted) premadeFiles.push_back(folder + name);
    }
}

bool CumulusCloudLayer::AddPremadeCloud(double size)
{
    if (premadeFiles.empty()) return false;
    const FrameContext& owner = *GetGrowthContext();
    ThreadCameraStreamData* stream = GetGrowthStream();
    const CloudGrowthFrame& frame = *GetGrowthFrame();
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    // The emptiness test above keeps size() - 1 from wrapping round. With three files the range
    // asked for is 0 to 2.
    const int pick = random->UniformRandomIntRange(0, static_cast<unsigned>(premadeFiles.size() - 1));
    // The deck's length becomes the cloud's local x, its width the local z and its thickness the
    // local y. These are written into the deck's own parameters, so they stay set even when the
    // load below fails.
    parameters.width = baseLength;
    parameters.depth = baseWidth;
    parameters.height = thickness;
    parameters.maxSpinRate = maxSpinRate;

    ResourceLoader* loader = GetProcessResourceLoader();
    const ResourceText file(loader, premadeFiles[static_cast<std::size_t>(pick)], useVrmlFormat);
    if (!file.Loaded()) return false;

    const std::string folder = "Clouds/" + typeName + "/";
    // Only the editor format looks for a texture, in the type's folder, one level above its
    // "editor/" files. The first TGA listed wins. highResolution is set on the deck and not
    // cleared here, so it still holds for the next cloud.
    if (!useVrmlFormat) {
        std::vector<std::string> names;
        if (loader->GetResourceDirectoryContents(folder.c_str(), &names)) {
            for (const std::string& name : names) {
                const std::string extension = Extension(name);
                if (extension != "TGA" && extension != "tga") continue;
                // The finish asks for the texture.
                deckTextureName = folder + name;
                highResolution = true;
                break;
            }
        }
    }
    // A null loader stands for "no flags wanted". A deck without high resolution and a missing
    // file then end the same way, with a null flagsInput.
    const ResourceText flags(highResolution ? loader : nullptr, folder + "rotationFlags.in", true);

    CumulusCloud* cloud = MakeCloud(stream);
    if (!cloud) return false;
    std::istringstream in(file.Bytes());
    std::istringstream flagsIn(flags.Bytes());
    std::istream* flagsInput = flags.Loaded() ? &flagsIn : nullptr;
    // The first load is at scale 1.0, which gives the cloud its natural size. On failure the cloud
    // has not been handed to the deck yet, so it is deleted here.
    if (!cloud->LoadPremade(parameters, in, flagsInput, useVrmlFormat, owner, 1.0, stream)) {
        delete cloud;
        return false;
    }
    if (size > 0.0) {
        // Again, scaled to the asked height.
        double w = 0.0, d = 0.0, h = 0.0;
        // The scale is the asked height over the natural one: 600 asked of a cloud 400 high gives
        // 1.5. Fresh streams are needed because the first load has read from the others. A height
        // of zero skips the reload and so the division; a size of zero or less keeps the natural
        // size.
        cloud->GetSize(&w, &d, &h);
        std::istringstream again(file.Bytes());
        std::istringstream flagsAgain(flags.Bytes());
        if (h > 0.0)
            cloud->LoadPremade(parameters, again, flags.Loaded() ? &flagsAgain : nullptr, useVrmlFormat, owner,
                               size / h, stream);
    }
    // Comes after any rescaling, so the deck notes the size the cloud ends up with.
    NoteSize(cloud);

    // A cloud the distributor finds no place for sits at the deck's centre
    // rather than at the world's origin.
    const bool placed = distributor && distributor->PlaceCloud(cloud, parameters.minimumCloudDistanceScale, random,
                                                               stream);
    if (!placed) {
        // The centre is given in the deck's local frame, with the altitude as y, and ToWorld turns
        // it into a world position through the frame's basis.
        const Vector3 centre(frame.centerX, frame.altitude, frame.centerZ);
        cloud->SetWorldPosition(ToWorld(centre, frame.basis));
        cloud->layerOffset = Vector3();
    }
    KeepGrown(cloud);
    return true;
}

// Writes the parameters, flag, spin rate and flag in the order UnserializeClouds reads them back;
// the two must change together. The base class adds the clouds only if the writer is still good.
bool CumulusCloudLayer::SerializeClouds(std::ostream& out, ThreadCameraStreamData* stream)
{
    RecordWriter writer(out);
    parameters.Write(writer);
    writer.WriteFlag(optionFlag);
    writer.WriteDouble(maxSpinRate);
    writer.WriteFlag(growthAnimation);
    return writer.Ok() && CloudDeck::SerializeClouds(out, stream);
}

bool CumulusCloudLayer::UnserializeClouds(const FrameContext* given, std::istream& in, ThreadCameraStreamData* stream)
{
    // An owner passed in takes precedence over the layer's own context.
    const FrameContext* owner = given ? given : context;
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (!owner || !s) return false;
    RecordReader reader(in);
    // The block is read into locals, so a record refused at any point leaves the deck's settings
    // and clouds as they were.
    CumulusCloudParameters p;
    bool option = false, grow = false;
    double spin = 0.0;
    std::int32_t count = 0;
    if (!p.Read(reader)) return false;
    reader.ReadFlag(&option);
    reader.ReadDouble(&spin);
    reader.ReadFlag(&grow);
    // The record holds a spin rate twice, inside the parameters and on its own. Read has tested
    // the first for being finite; this tests the second.
    if (!reader.ReadCount(&count, kCloudRecordHeaderBytes, INT32_MAX) || !CumulusCloudParameters::IsSpinRate(spin))
        return false;

    // Every cloud is read before any joins the deck.
    WkVector<CumulusCloud*> read;
    bool ok = true;
    for (std::int32_t i = 0; i < count && ok; ++i) {
        CumulusCloud* cloud = MakeCloud(s);
        ok = cloud && cloud->Unserialize(in, GetRandomNumberGenerator(), s->GetBillboardBufferProvider(), s);
        // A cloud that failed to read is kept in the list too, so that the clean-up below deletes
        // it with the others. The loop then stops, because ok is false.
        if (cloud) read.push_back(cloud);
    }
    if (!ok) {
        for (CumulusCloud* cloud : read) delete cloud;
        return false;
    }

    // Nothing from here on returns failure, so the deck's old state can be replaced.
    parameters = p;
    optionFlag = option;
    maxSpinRate = spin;
    growthAnimation = grow;
    // The record's clouds replace the stream's, as a seeding's do.
    DeleteClouds(s);
    // The maxima start again from zero, so the NoteSize calls below measure the record's clouds
    // and not the ones just deleted.
    tallest = widest = 0.0;
    CreateLuminanceTexture(s);
    for (CumulusCloud* cloud : read) {
        NoteSize(cloud);
        Join(*owner, cloud, s);
    }
    return true;
}

} // namespace Welkara
