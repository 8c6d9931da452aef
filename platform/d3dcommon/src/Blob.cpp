/*
 * Copies bytes or text into a heap block that starts with one reference and deletes itself when
 * the last is released. Both factories build the same class, whose constructor and destructor keep
 * a process-wide count that tests can read to find leaks.
 */
#include <HalvaneD3DCommon/Blob.h>
#include <HalvaneD3DTest/LiveBlobs.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

std::atomic<std::size_t> g_liveBlobs{0};

class Blob final : public ID3D10Blob {
public:
    Blob(const void* data, std::size_t size)
        : bytes_(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size)
    {
        // Counted after the bytes are copied, so a copy that throws leaves the count unchanged.
        ++g_liveBlobs;
    }
    virtual ~Blob() { --g_liveBlobs; }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_ID3D10Blob) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<ID3D10Blob*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        // The result stays in a local because refs_ is gone after the delete.
        if (left == 0) delete this;
        return left;
    }
    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    SIZE_T GetBufferSize() override { return bytes_.size(); }

private:
    std::atomic<ULONG> refs_{1};
    std::vector<unsigned char> bytes_;
};

} // namespace

namespace D3DCommon {

ID3DBlob* CreateBlob(const void* data, std::size_t size) { return new Blob(data, size); }

// "abc" gives a blob of 4 bytes, and an empty text one of 1.
ID3DBlob* CreateTextBlob(const std::string& text) { return new Blob(text.c_str(), text.size() + 1); }

} // namespace D3DCommon

namespace D3DTest {

std::size_t LiveBlobCount() { return g_liveBlobs.load(); }

} // namespace D3DTest
