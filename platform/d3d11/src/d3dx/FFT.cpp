// The Direct3D 11 FFT library. The headless device runs no compute work, so
// the library is offered only where DeviceOptions::recordComputeWork lets
// compute work be recorded: it then checks its buffers and records each
// transform on its context without computing it.
#include <HalvaneD3D11/d3dcsx.h>

#include "device/Context.h"
#include "device/Device.h"
#include "device/Views.h"

#include <array>

namespace D3D11Headless {

namespace {

// A power of two has one bit set, so clearing its lowest bit leaves zero: 8 & 7 is 0, while 12 &
// 11 is 8. Zero would pass that test too, hence the separate check.
bool IsPowerOfTwo(UINT value) { return value != 0 && (value & (value - 1)) == 0; }

// An inverse transform that checks and logs its calls. The caller makes buffers of the sizes in
// Info(), attaches them with AttachBuffersAndPrecompute and only then may call InverseTransform.
// Internal references keep the context and the attached views held until OnDestroy.
class FFT final : public D3DCommon::ComObject<ID3DX11FFT>, public DeviceChildBase {
public:
    // Sizes are in floats, two for each element. For a 256 by 256 transform over both dimensions,
    // elements is 65536 and transformedLength is 512, so each temporary buffer needs 131072 floats
    // and the precompute buffer 1024.
    FFT(Device* device, Context* context, UINT elements, UINT transformedLength)
        : D3DCommon::ComObject<ID3DX11FFT>(&device->Tracker(), "ID3DX11FFT"), DeviceChildBase(device), context_(context),
          context_hold_(context)
    {
        info_ = D3DX11_FFT_BUFFER_INFO{};
        info_.NumTempBufferSizes = 2;
        info_.TempBufferFloatSizes[0] = info_.TempBufferFloatSizes[1] = elements * 2;
        info_.NumPrecomputeBufferSizes = 1;
        info_.PrecomputeBufferFloatSizes[0] = transformedLength * 2;
        // Equal to the size of a temporary buffer, so the first one is large enough to serve as
        // the output in InverseTransform.
        transformFloats_ = elements * 2;
    }

    const D3DX11_FFT_BUFFER_INFO& Info() const { return info_; }

    HRESULT SetInverseScale(FLOAT scale) override
    {
        if (!CheckAlive("SetInverseScale")) return E_FAIL;
        // The scale is only kept for GetInverseScale; it does not enter the recorded commands.
        inverseScale_ = scale;
        return S_OK;
    }
    FLOAT GetInverseScale() override { return inverseScale_; }

    HRESULT AttachBuffersAndPrecompute(UINT tempCount, ID3D11UnorderedAccessView* const* temps, UINT precomputeCount,
                                       ID3D11UnorderedAccessView* const* precompute) override
    {
        const char* method = "ID3DX11FFT::AttachBuffersAndPrecompute";
        if (D3DCommon::InjectFailure(method)) return E_FAIL;
        if (!CheckAlive("AttachBuffersAndPrecompute")) return E_FAIL;
        // The counts must match the buffer information exactly; extra buffers are refused just as
        // missing ones are.
        if (tempCount != info_.NumTempBufferSizes || precomputeCount != info_.NumPrecomputeBufferSizes || !temps || !precompute) {
            ReportError(std::string(method) + ": the buffers given are not the ones the buffer information asked for");
            return E_INVALIDARG;
        }
        // All views are checked before any is stored, so a refused call leaves an earlier
        // attachment as it was.
        for (UINT i = 0; i < tempCount; ++i)
            if (!Suitable(temps[i], info_.TempBufferFloatSizes[i], method)) return E_INVALIDARG;
        for (UINT i = 0; i < precomputeCount; ++i)
            if (!Suitable(precompute[i], info_.PrecomputeBufferFloatSizes[i], method)) return E_INVALIDARG;
        for (UINT i = 0; i < tempCount; ++i) temps_[i] = D3DCommon::InternalRef<D3DCommon::TrackedObject>(TrackedOf(temps[i]));
        for (UINT i = 0; i < precomputeCount; ++i)
            precompute_[i] = D3DCommon::InternalRef<D3DCommon::TrackedObject>(TrackedOf(precompute[i]));
        // A plain pointer is enough here, because temps_[0] holds the reference on the same view.
        firstTemp_ = temps[0];
        attached_ = true;
        context_->AddCommand("AttachBuffersAndPrecompute", static_cast<ID3DX11FFT*>(this));
        return S_OK;
    }

    HRESULT InverseTransform(const ID3D11UnorderedAccessView* input, ID3D11UnorderedAccessView** output) override
    {
        const char* method = "ID3DX11FFT::InverseTransform";
        if (D3DCommon::InjectFailure(method)) return E_FAIL;
        if (!CheckAlive("InverseTransform")) return E_FAIL;
        if (!attached_) {
            ReportError(std::string(method) + ": no buffers were attached");
            return E_FAIL;
        }
        // The interface takes the input as const, while the view helpers take a non-const pointer.
        // The view itself is not changed here.
        auto* source = const_cast<ID3D11UnorderedAccessView*>(input);
        if (!output || !Suitable(source, transformFloats_, method)) return E_INVALIDARG;
        // With no output given, the caller gets the first temporary buffer back. No reference is
        // added for it, so the caller must not release it.
        if (!*output) *output = firstTemp_;
        else if (!Suitable(*output, transformFloats_, method)) return E_INVALIDARG;
        context_->AddCommand("InverseTransform", source, *output);
        return S_OK;
    }

protected:
    void* Cast(REFIID iid) override
    {
        if (iid == IID_ID3DX11FFT) return static_cast<ID3DX11FFT*>(this);
        return D3DCommon::ComObject<ID3DX11FFT>::Cast(iid);
    }
    void OnDestroy() override
    {
        // The references on the views and on the context are dropped here; the raw pointers
        // context_ and firstTemp_ must not be used afterwards.
        for (auto& temp : temps_) temp.Reset();
        for (auto& buffer : precompute_) buffer.Reset();
        context_hold_.Reset();
    }

private:
    // A raw or typed view of a buffer of this device holding at least floats floats.
    bool Suitable(ID3D11UnorderedAccessView* view, UINT floats, const char* method)
    {
        // The order of the tests matters: data is null for something without view data, and it
        // must be ruled out before its resource is read.
        ViewData* data = ViewDataOf(view);
        if (!data || DeviceOf(view) != OwnerDevice() || data->resource->dimension != D3D11_RESOURCE_DIMENSION_BUFFER) {
            ReportError(std::string(method) + ": a buffer view of the FFT's device is needed");
            return false;
        }
        // Both sides are bytes, computed in 64 bits because the product of two UINTs can exceed
        // 32. For 1024 floats, a view of 1024 elements of 4 bytes gives 4096 and just passes.
        if (UINT64(data->range.elementCount) * data->range.elementBytes < UINT64(floats) * 4) {
            ReportError(std::string(method) + ": " + data->resource->Tracked().Describe() + " holds fewer than "
                        + std::to_string(floats) + " floats");
            return false;
        }
        return true;
    }

    // Used for recording; context_hold_ below keeps the object it points to.
    Context* context_;
    D3DCommon::InternalRef<D3DCommon::TrackedObject> context_hold_;
    D3DX11_FFT_BUFFER_INFO info_;
    UINT transformFloats_ = 0;
    FLOAT inverseScale_ = 1.0f;
    bool attached_ = false;
    ID3D11UnorderedAccessView* firstTemp_ = nullptr;
    std::array<D3DCommon::InternalRef<D3DCommon::TrackedObject>, D3DX11_FFT_MAX_TEMP_BUFFERS> temps_;
    std::array<D3DCommon::InternalRef<D3DCommon::TrackedObject>, D3DX11_FFT_MAX_PRECOMPUTE_BUFFERS> precompute_;
};

} // namespace

} // namespace D3D11Headless

// On failure *fft is null, if fft was given, and *bufferInfo is left unwritten. On success
// *bufferInfo holds the sizes that AttachBuffersAndPrecompute will insist on.
HRESULT D3DX11CreateFFT(ID3D11DeviceContext* context, const D3DX11_FFT_DESC* desc, UINT flags, D3DX11_FFT_BUFFER_INFO* bufferInfo,
                        ID3DX11FFT** fft)
{
    using namespace D3D11Headless;
    const char* method = "D3DX11CreateFFT";
    if (fft) *fft = nullptr;
    if (D3DCommon::InjectFailure(method)) return E_FAIL;
    Context* impl = ContextImpl(context);
    if (!impl || !desc || !bufferInfo || !fft || flags != 0) {
        ReportError(std::string(method) + ": a context of this layer, a description, buffer information and ppFFT are required");
        return E_INVALIDARG;
    }
    Device* device = impl->OwnerDevice();
    // A valid request that this device does not serve is reported as information and answered with
    // E_NOTIMPL, ahead of the checks on the description.
    if (device->GetFeatureLevel() < D3D_FEATURE_LEVEL_11_0 || !device->Options().recordComputeWork) {
        ReportInfo(std::string(method) + ": this headless device runs no compute work");
        return E_NOTIMPL;
    }
    // The mask may name only dimensions that exist: with two dimensions 0x3 >> 2 is 0, but 0x7 >>
    // 2 is 1 and is refused. At 32 dimensions each bit is valid, and shifting a 32-bit value by 32
    // would be undefined, so the shift is skipped.
    if (desc->NumDimensions == 0 || desc->NumDimensions > D3DX11_FFT_MAX_DIMENSIONS || desc->DimensionMask == 0
        || (desc->NumDimensions < 32 && (desc->DimensionMask >> desc->NumDimensions) != 0)
        || (desc->Type != D3DX11_FFT_DATA_TYPE_COMPLEX && desc->Type != D3DX11_FFT_DATA_TYPE_REAL)) {
        ReportError(std::string(method) + ": the description is invalid");
        return E_INVALIDARG;
    }
    // elements is the product of all lengths, transformed the sum of the transformed ones. Lengths
    // 8, 16 and 3 with mask 0x3 give 384 and 24, hence 768 floats for each temporary buffer and 48
    // for the precompute buffer.
    UINT elements = 1;
    UINT transformed = 0;
    for (UINT d = 0; d < desc->NumDimensions; ++d) {
        UINT length = desc->ElementLengths[d];
        bool transformedDimension = (desc->DimensionMask >> d) & 1;
        // A dimension that is not transformed may have any length but zero; the power-of-two rule
        // binds only those in the mask.
        if (length == 0 || (transformedDimension && !IsPowerOfTwo(length))) {
            ReportError(std::string(method) + ": dimension " + std::to_string(d) + " has a length this library cannot transform");
            return E_INVALIDARG;
        }
        elements *= length;
        if (transformedDimension) transformed += length;
    }
    auto* created = new FFT(device, impl, elements, transformed);
    device->Tracker().Adopt(created);
    *bufferInfo = created->Info();
    *fft = created;
    return S_OK;
}
