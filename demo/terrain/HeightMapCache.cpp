/*
 * Saves a computed height map under a key of its tiles and loads it back only if that key still
 * matches. KeyOf makes the key, Write stores it in the header before the floats, and Read compares
 * it with the caller's. Both report failure by returning false, with the reason in why where there
 * is one to give.
 */
#include "HeightMapCache.h"

#include "ContentKey.h"

#include <HalvanePlatform/Path.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace HeightMapCache {

namespace {

constexpr char kMagic[4] = {'H', 'V', 'H', 'M'};
// Raised whenever the map's computation from the tiles changes, so that
// caches of the old one are made again.
constexpr std::uint32_t kVersion = 1;

// unique_ptr does not call its deleter on null, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::uint64_t KeyOf(const std::vector<std::unique_ptr<TerrainTile>>& tiles)
{
    ContentKey key;
    // The count goes in first, so the list's length is part of the key as well.
    key.AddValue(tiles.size());
    for (const auto& tile : tiles)
        key.AddValue(tile->FileKey());
    return key.Value();
}

bool Read(const std::string& path, std::uint64_t key, std::vector<float>& map, std::string& why)
{
    if (Platform::DirectoryExists(path))
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(Platform::OpenFile(path, "rb"));
    if (!file)
        return false;
    // The caller's map sets the size expected: 1000 floats of 4 bytes need a file of exactly 4016
    // bytes.
    const long mapBytes = static_cast<long>(map.size() * sizeof(float));
    if (std::fseek(file.get(), 0, SEEK_END) != 0 || std::ftell(file.get()) != kHeaderBytes + mapBytes) {
        why = "has the wrong size";
        return false;
    }
    std::fseek(file.get(), 0, SEEK_SET);
    unsigned char header[kHeaderBytes];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
        why = "cannot be read";
        return false;
    }
    // Files and host are little-endian.
    std::uint32_t version = 0;
    std::uint64_t madeFrom = 0;
    std::memcpy(&version, header + 4, 4);
    std::memcpy(&madeFrom, header + 8, 8);
    if (std::memcmp(header, kMagic, 4) != 0 || version != kVersion) {
        why = "is not a height map cache";
        return false;
    }
    if (madeFrom != key) {
        why = "was made from other tiles";
        return false;
    }
    // The map is first touched here, after size, version and key have passed; a short read can
    // leave it partly overwritten.
    if (std::fread(map.data(), sizeof(float), map.size(), file.get()) != map.size()) {
        why = "cannot be read";
        return false;
    }
    return true;
}

bool Write(const std::string& path, std::uint64_t key, const std::vector<float>& map, std::string& why)
{
    std::unique_ptr<std::FILE, FileCloser> file(Platform::OpenFile(path, "wb"));
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    unsigned char header[kHeaderBytes];
    std::memcpy(header, kMagic, 4);
    std::memcpy(header + 4, &kVersion, 4);
    std::memcpy(header + 8, &key, 8);
    // The result is kept until after the close, which is tested first and so runs even after a
    // short write; release() there keeps the deleter from closing the file a second time.
    const bool written = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header &&
        std::fwrite(map.data(), sizeof(float), map.size(), file.get()) == map.size();
    // A full disk may show only as the buffer goes out.
    if (std::fclose(file.release()) != 0 || !written) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace HeightMapCache
