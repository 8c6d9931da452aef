// The device: creation and release, loss and Reset, presentation, and the
// resources it makes.
#include "Device.h"

#include "Direct3D.h"
#include "Formats.h"
#include "Resources.h"
#include "StateTables.h"

#include <algorithm>

namespace D3D9Headless {

namespace {

// Runs at the head of the creating and getting methods, so that a caller reads null after a failed
// call instead of a stale pointer. It accepts a null out itself; each method still tests for that
// separately where it can name the parameter in the error.
template <class Out>
void ClearOut(Out** out)
{
    if (out) *out = nullptr;
}

} // namespace

// Sets up the device in the order its parts depend on one another: the implicit surfaces are made
// first, because the initial state binds them and takes its size from the same parameters. With no
// automatic depth-stencil surface, InitialState gets null for it.
Device::Device(Direct3D* direct3D, const D3D9Test::AdapterOptions& adapter, bool ex,
               const D3DPRESENT_PARAMETERS& parameters)
    : direct3D_(direct3D), adapter_(adapter), ex_(ex), parameters_(parameters)
{
    // Keeps the parent object alive for as long as the device exists, even if the host releases
    // its own IDirect3D9 pointer first; the destructor gives this reference back.
    direct3D_->AddRef();
    CreateImplicitSurfaces(parameters_);
    SetState(InitialState(backBuffer_, depthStencil_, parameters_.BackBufferWidth, parameters_.BackBufferHeight));
}

Device::~Device() { direct3D_->Release(); }

Device* DeviceImpl(IDirect3DDevice9* device) { return device ? dynamic_cast<Device*>(device) : nullptr; }

// Lets the DeviceChild template answer GetDevice with only a forward declaration of Device in
// view. The caller must pass a valid out and later release the reference it gets.
void AddDeviceReference(Device* device, IDirect3DDevice9** out)
{
    device->AddRef();
    *out = device;
}

// Makes the back buffer and, if asked for, a depth-stencil surface of the same size and
// multisampling, then turns both from host-held into device-held objects. It overwrites the two
// pointers without releasing what they held, so they must be null on entry, as they are in the
// constructor and after DropImplicitSurfaces.
void Device::CreateImplicitSurfaces(const D3DPRESENT_PARAMETERS& parameters)
{
    backBuffer_ = new Surface(this, parameters.BackBufferWidth, parameters.BackBufferHeight, parameters.BackBufferFormat,
                              D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, parameters.MultiSampleType, false,
                              adapter_.rowPitchPadding);
    backBuffer_->SetDebugName("back buffer");
    // When this is skipped, depthStencil_ keeps the null it had before, and the loop below passes
    // over it.
    if (parameters.EnableAutoDepthStencil) {
        depthStencil_ = new Surface(this, parameters.BackBufferWidth, parameters.BackBufferHeight,
                                    parameters.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                    parameters.MultiSampleType, false, adapter_.rowPitchPadding);
        depthStencil_->SetDebugName("automatic depth-stencil surface");
    }
    for (Surface* surface : {backBuffer_, depthStencil_}) {
        if (!surface) continue;
        surface->SetDeviceOwned();
        tracker_.Adopt(surface);
        // The internal hold is taken before the public reference from construction is given up, so
        // the surface is never without a reference in between. Swapping these two calls would open
        // that gap.
        surface->AddInternal();  // the device's own hold
        surface->ReleasePublic();
    }
}

// Gives up the hold CreateImplicitSurfaces took. The loop goes over the addresses of the members,
// so that the members themselves become null and a second call does nothing.
void Device::DropImplicitSurfaces()
{
    for (Surface** surface : {&backBuffer_, &depthStencil_}) {
        if (*surface) (*surface)->ReleaseInternal();
        *surface = nullptr;
    }
}

HRESULT Device::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // The class implements the Ex interface in both modes, so a normal device has to refuse the Ex
    // identifier here; otherwise a host probing for Ex would believe it had one.
    if (iid != IID_IUnknown && iid != IID_IDirect3DDevice9 && !(ex_ && iid == IID_IDirect3DDevice9Ex))
        return E_NOINTERFACE;
    // One pointer serves all three identifiers, since IDirect3DDevice9Ex derives from
    // IDirect3DDevice9 and that from IUnknown.
    AddRef();
    *out = static_cast<IDirect3DDevice9Ex*>(this);
    return S_OK;
}

ULONG Device::AddRef() { return ++refs_; }

// Takes the device down when the count reaches zero: bindings, implicit surfaces, tracker, then
// the object itself. With two references, the first call returns 1 and changes nothing else; the
// second returns 0 after the device is gone.
ULONG Device::Release()
{
    // The result of the atomic decrement is kept in a local, because reading refs_ again could
    // show a change made by another thread in the meantime.
    ULONG left = --refs_;
    if (left != 0) return left;
    // Bindings and the device's own surfaces go first, so that what is merely
    // set on the device is not a leak.
    activeEffect_ = nullptr;
    activeValues_.reset();
    SetState(D3D9Test::DeviceState());
    DropImplicitSurfaces();
    // The tracker is a member of the device, so its final work has to be done before the delete
    // below ends its lifetime.
    tracker_.ReleaseDevice("IDirect3DDevice9");
    // No member may be touched after this line, which is why the method returns a literal 0.
    delete this;
    return 0;
}

// A lost device goes straight to D3DERR_DEVICENOTRESET, with no D3DERR_DEVICELOST stage before it,
// so a host polling this method may call Reset at once.
HRESULT Device::TestCooperativeLevel() { return lost_ ? D3DERR_DEVICENOTRESET : D3D_OK; }

// Has no loss to tell of, as Lose refuses Ex devices and this is a method of the Ex interface.
HRESULT Device::CheckDeviceState(HWND) { return D3D_OK; }

HRESULT Device::GetDirect3D(IDirect3D9** direct3D)
{
    if (!direct3D) return Invalid("IDirect3DDevice9::GetDirect3D", "ppD3D9 is null");
    direct3D_->AddRef();
    *direct3D = direct3D_;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps)
{
    const char* method = "IDirect3DDevice9::GetDeviceCaps";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!caps) return Invalid(method, "pCaps is null");
    *caps = Direct3D::CapsOf(adapter_);
    return D3D_OK;
}

// Returns whether the device was made lost. Ex devices refuse and stay usable; a normal one stays
// lost until a Reset succeeds, and calling this twice is the same as calling it once.
bool Device::Lose()
{
    if (ex_) return false;
    lost_ = true;
    return true;
}

// Asks the tracker's live objects for their reasons. Objects that do not implement ResetBlocker
// fail the cast and are passed over, so a new resource type has to derive from it to be heard
// here.
std::vector<std::string> Device::ResetBlockers()
{
    std::vector<std::string> blockers;
    for (D3DCommon::TrackedObject* object : tracker_.LiveObjects())
        if (auto* blocker = dynamic_cast<ResetBlocker*>(object)) {
            std::string why = blocker->WhyBlocksReset();
            if (!why.empty()) blockers.push_back(why);
        }
    return blockers;
}

// Checks everything first and changes the device only afterwards, so a refused Reset leaves
// parameters, bindings, surfaces and the lost flag as they were. On success the old state is
// emptied, the implicit surfaces are replaced and the initial state is bound again, which means
// the host has to set its own states and bindings anew.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    const char* method = "IDirect3DDevice9::Reset";
    if (D3DCommon::InjectFailure(method)) return D3DERR_DEVICELOST;
    if (!parameters) return Invalid(method, "pPresentationParameters is null");
    if (inScene_) return Invalid(method, "Reset inside BeginScene and EndScene");
    // D3D9Ex lets resources live through a reset, so the search for blockers concerns normal
    // devices alone.
    if (!ex_) {
        std::vector<std::string> blockers = ResetBlockers();
        if (!blockers.empty()) {
            // Each blocker gets its own error before the call fails, so the host sees the whole
            // list in one attempt.
            for (const std::string& blocker : blockers) ReportError(std::string(method) + ": " + blocker);
            return D3DERR_INVALIDCALL;
        }
    }
    // Fields left at zero or D3DFMT_UNKNOWN take the present value, and the result is written back
    // to the caller's structure. On an 800 by 600 device, a request for width 0 and height 720
    // gives 800 by 720, and the caller then reads 800 in BackBufferWidth.
    if (parameters->BackBufferWidth == 0) parameters->BackBufferWidth = parameters_.BackBufferWidth;
    if (parameters->BackBufferHeight == 0) parameters->BackBufferHeight = parameters_.BackBufferHeight;
    if (parameters->BackBufferFormat == D3DFMT_UNKNOWN) parameters->BackBufferFormat = parameters_.BackBufferFormat;
    parameters_ = *parameters;
    activeEffect_ = nullptr;
    activeValues_.reset();
    // Empties the bindings before the surfaces go, so that state_ no longer refers to the old back
    // buffer and depth-stencil surface when their replacements are made.
    SetState(D3D9Test::DeviceState());
    DropImplicitSurfaces();
    CreateImplicitSurfaces(parameters_);
    // Has to follow CreateImplicitSurfaces, because it binds the new surfaces and uses the new
    // size.
    SetState(InitialState(backBuffer_, depthStencil_, parameters_.BackBufferWidth, parameters_.BackBufferHeight));
    lost_ = false;
    Log("Reset", this);
    return D3D_OK;
}

// Shows nothing: a successful call leaves only an entry in the command log that names the back
// buffer. The rectangles, window and dirty region are ignored, and the log is not cleared between
// frames.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*)
{
    const char* method = "IDirect3DDevice9::Present";
    if (D3DCommon::InjectFailure(method)) return D3DERR_DEVICELOST;
    if (inScene_) return Invalid(method, "Present inside BeginScene and EndScene");
    // Comes after the scene check, so presenting inside a scene is reported as misuse even while
    // the device is lost. Loss itself returns its code without an error message, since a correct
    // host has to expect it.
    if (lost_) return D3DERR_DEVICELOST;
    Log("Present", backBuffer_);
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    const char* method = "IDirect3DDevice9::GetBackBuffer";
    ClearOut(surface);
    if (!surface) return Invalid(method, "ppBackBuffer is null");
    if (swapChain != 0 || backBuffer != 0) return Invalid(method, "there is one swap chain with one back buffer");
    // The host gets a public reference of its own, separate from the device's internal hold, and
    // must release it.
    backBuffer_->AddRef();
    *surface = backBuffer_;
    return D3D_OK;
}

// ---- resources ----

bool Device::CheckPool(D3DPOOL pool, const char* method) const
{
    // Reports its own error, so callers return D3DERR_INVALIDCALL directly; going through Invalid
    // as well would report one mistake twice.
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH) {
        Invalid(method, "Pool is no D3DPOOL value");
        return false;
    }
    if (ex_ && pool == D3DPOOL_MANAGED) {
        Invalid(method, "an Ex device takes no D3DPOOL_MANAGED resources");
        return false;
    }
    return true;
}

// Adds failure injection and the shared-handle check, then leaves the rest to MakeTexture,
// including the test for a null texture pointer.
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE* sharedHandle)
{
    const char* method = "IDirect3DDevice9::CreateTexture";
    ClearOut(texture);
    // A planned failure comes before the argument checks, so it also strikes calls whose arguments
    // are wrong, and no misuse is reported for them.
    if (D3DCommon::InjectFailure(method)) return D3DERR_OUTOFVIDEOMEMORY;
    if (sharedHandle) return Invalid(method, "shared handles are not offered");
    return MakeTexture(width, height, levels, usage, format, pool, method, texture);
}

// Holds the texture rules apart from failure injection, so that the layer's own code can make
// textures too, with errors under the name passed in method. Nothing is allocated until every
// check has passed.
HRESULT Device::MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            const char* method, IDirect3DTexture9** texture)
{
    ClearOut(texture);
    if (!texture) return Invalid(method, "ppTexture is null");
    if (width == 0 || height == 0 || width > adapter_.maxTextureSize || height > adapter_.maxTextureSize)
        return Invalid(method, "Width and Height must be 1 to " + std::to_string(adapter_.maxTextureSize));
    if (!IsTextureFormat(format)) return Invalid(method, FormatName(format) + " is no texture format of this layer");
    if (!CheckPool(pool, method)) return D3DERR_INVALIDCALL;
    const DWORD known = D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP;
    // Masks away the permitted flags; a bit that is left over means refusal. D3DUSAGE_RENDERTARGET
    // with D3DUSAGE_DEPTHSTENCIL, for example, leaves the depth-stencil bit and fails.
    if (usage & ~known) return Invalid(method, "Usage has flags textures do not take");
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return Invalid(method, "render-target textures belong to D3DPOOL_DEFAULT");
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return Invalid(method, "D3DUSAGE_DYNAMIC textures cannot be managed");
    if ((usage & D3DUSAGE_DYNAMIC) && (usage & D3DUSAGE_RENDERTARGET))
        return Invalid(method, "a texture cannot be both dynamic and a render target");
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) && (pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH))
        return Invalid(method, "D3DUSAGE_AUTOGENMIPMAP textures cannot be in system memory");
    // Levels 0 passes, being the D3D9 way to ask for the full chain. A 256 by 64 texture has 9
    // levels in a full chain (256, 128 and so on down to 1), so 9 is accepted and 10 refused.
    if (levels > FullMipCount(width, height))
        return Invalid(method, "Levels " + std::to_string(levels) + " exceeds the full chain of "
                                   + std::to_string(FullMipCount(width, height)));
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) && levels > 1)
        return Invalid(method, "D3DUSAGE_AUTOGENMIPMAP textures take Levels 0 or 1");
    auto* created = new Texture(this, width, height, levels, usage, format, pool, adapter_.rowPitchPadding);
    // Objects are handed to the tracker before the caller sees them, so the device knows of each
    // one it may have to account for at its final Release.
    tracker_.Adopt(created);
    *texture = created;
    return D3D_OK;
}

// Checks the arguments, then makes and tracks the buffer. Length is in bytes and no upper limit is
// applied here.
HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                   HANDLE* sharedHandle)
{
    const char* method = "IDirect3DDevice9::CreateVertexBuffer";
    ClearOut(buffer);
    if (D3DCommon::InjectFailure(method)) return D3DERR_OUTOFVIDEOMEMORY;
    if (!buffer) return Invalid(method, "ppVertexBuffer is null");
    if (sharedHandle) return Invalid(method, "shared handles are not offered");
    if (length == 0) return Invalid(method, "Length is 0");
    if (!CheckPool(pool, method)) return D3DERR_INVALIDCALL;
    const DWORD known = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP
                        | D3DUSAGE_POINTS;
    if (usage & ~known) return Invalid(method, "Usage has flags vertex buffers do not take");
    // D3D9 does not allow this pair: managed resources have their system-memory copy kept by the
    // runtime, while dynamic ones are meant to be rewritten directly.
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return Invalid(method, "D3DUSAGE_DYNAMIC buffers cannot be managed");
    auto* created = new VertexBuffer(this, &tracker_, "IDirect3DVertexBuffer9", length, usage, D3DFMT_UNKNOWN, fvf, pool);
    tracker_.Adopt(created);
    *buffer = created;
    return D3D_OK;
}

// Follows the same course as CreateVertexBuffer, with a check that indices are 16 or 32 bits wide
// in place of the vertex format.
HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle)
{
    const char* method = "IDirect3DDevice9::CreateIndexBuffer";
    ClearOut(buffer);
    if (D3DCommon::InjectFailure(method)) return D3DERR_OUTOFVIDEOMEMORY;
    if (!buffer) return Invalid(method, "ppIndexBuffer is null");
    if (sharedHandle) return Invalid(method, "shared handles are not offered");
    if (length == 0) return Invalid(method, "Length is 0");
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
        return Invalid(method, "Format must be D3DFMT_INDEX16 or D3DFMT_INDEX32");
    if (!CheckPool(pool, method)) return D3DERR_INVALIDCALL;
    const DWORD known = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP
                        | D3DUSAGE_POINTS;
    if (usage & ~known) return Invalid(method, "Usage has flags index buffers do not take");
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return Invalid(method, "D3DUSAGE_DYNAMIC buffers cannot be managed");
    // The arguments have the same order as for VertexBuffer: format, then fvf. An index buffer
    // fills the first and passes 0 for the second; a vertex buffer passes D3DFMT_UNKNOWN and its
    // fvf.
    auto* created = new IndexBuffer(this, &tracker_, "IDirect3DIndexBuffer9", length, usage, format, 0, pool);
    tracker_.Adopt(created);
    *buffer = created;
    return D3D_OK;
}

// Common path for render targets, depth-stencil surfaces and plain surfaces. The usage flag tells
// them apart: D3DUSAGE_RENDERTARGET, D3DUSAGE_DEPTHSTENCIL or 0.
HRESULT Device::MakeSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                            D3DMULTISAMPLE_TYPE multiSample, bool lockable, const char* method,
                            IDirect3DSurface9** surface)
{
    ClearOut(surface);
    if (!surface) return Invalid(method, "ppSurface is null");
    if (width == 0 || height == 0 || width > adapter_.maxTextureSize || height > adapter_.maxTextureSize)
        return Invalid(method, "Width and Height must be 1 to " + std::to_string(adapter_.maxTextureSize));
    const FormatInfo& info = InfoOf(format);
    const bool depth = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    // With the depth-stencil flag the format must be of the depth kind; without it the format must
    // be one textures can have.
    if (depth ? info.kind != FormatKind::Depth : !IsTextureFormat(format))
        return Invalid(method, FormatName(format) + " does not suit this kind of surface");
    if (!CheckPool(pool, method)) return D3DERR_INVALIDCALL;
    // Reached with a managed pool on normal devices only, since CheckPool has already turned it
    // down for Ex ones with a different message.
    if (pool == D3DPOOL_MANAGED) return Invalid(method, "surfaces of their own cannot be managed");
    auto* created = new Surface(this, width, height, format, usage, pool, multiSample, lockable, adapter_.rowPitchPadding);
    tracker_.Adopt(created);
    *surface = created;
    return D3D_OK;
}

// The multisample quality argument is ignored. The pool is fixed to D3DPOOL_DEFAULT, which is also
// what GetRenderTargetData asks of its source.
HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD,
                                   BOOL lockable, IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    const char* method = "IDirect3DDevice9::CreateRenderTarget";
    ClearOut(surface);
    if (D3DCommon::InjectFailure(method)) return D3DERR_OUTOFVIDEOMEMORY;
    if (sharedHandle) return Invalid(method, "shared handles are not offered");
    if (lockable && multiSample != D3DMULTISAMPLE_NONE) return Invalid(method, "multisampled surfaces are not lockable");
    return MakeSurface(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multiSample, lockable != FALSE,
                       method, surface);
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          DWORD, BOOL, IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    const char* method = "IDirect3DDevice9::CreateDepthStencilSurface";
    ClearOut(surface);
    if (D3DCommon::InjectFailure(method)) return D3DERR_OUTOFVIDEOMEMORY;
    if (sharedHandle) return Invalid(method, "shared handles are not offered");
    return MakeSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample,
                       format == D3DFMT_D32F_LOCKABLE, method, surface);
}

// Plain surfaces carry no usage flags and are always lockable. One made in D3DPOOL_SYSTEMMEM can
// serve as the destination of GetRenderTargetData.
HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    const char* method = "IDirect3DDevice9::CreateOffscreenPlainSurface";
    ClearOut(surface);
    if (D3DCommon::InjectFailure(method)) return D3DERR_OUTOFVIDEOMEMORY;
    if (sharedHandle) return Invalid(method, "shared handles are not offered");
    return MakeSurface(width, height, format, 0, pool, D3DMULTISAMPLE_NONE, true, method, surface);
}

// Copies a render target into system memory once both surfaces are known to match. Format, width
// and height must be equal, since the copy neither converts nor scales.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
    const char* method = "IDirect3DDevice9::GetRenderTargetData";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    auto* source = dynamic_cast<Surface*>(renderTarget);
    auto* target = dynamic_cast<Surface*>(destination);
    // The casts give null for null or foreign surfaces, and the short circuit then keeps DeviceOf
    // from being called with a null pointer.
    if (!source || !target || DeviceOf(renderTarget) != this || DeviceOf(destination) != this)
        return Invalid(method, "both surfaces must be surfaces of this device");
    if (!source->CheckAlive(method) || !target->CheckAlive(method)) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC from = source->Desc();
    const D3DSURFACE_DESC to = target->Desc();
    if (!(from.Usage & D3DUSAGE_RENDERTARGET) || from.Pool != D3DPOOL_DEFAULT)
        return Invalid(method, "the source must be a render target of the default pool");
    if (from.MultiSampleType != D3DMULTISAMPLE_NONE) return Invalid(method, "the source is multisampled");
    if (to.Pool != D3DPOOL_SYSTEMMEM) return Invalid(method, "the destination must be in D3DPOOL_SYSTEMMEM");
    if (from.Format != to.Format || from.Width != to.Width || from.Height != to.Height)
        return Invalid(method, "the surfaces differ in format or size");
    if (source->IsLocked() || target->IsLocked()) return Invalid(method, "a surface is locked");
    // Tested after the arguments, so misuse is still reported on a lost device. Loss is noted as
    // information, not as an error, because a correct program can meet it.
    if (lost_) {
        ReportInfo(std::string(method) + ": the device is lost");
        return D3DERR_DEVICELOST;
    }
    // Goes through tightly packed rows, so row padding in either surface does not enter into the
    // copy.
    target->Data().WriteTight(source->Data().Tight().data());
    Log("GetRenderTargetData", renderTarget);
    return D3D_OK;
}

// Copies the elements up to the D3DDECL_END marker into a list, checking each against those before
// it. An array holding only the marker gives an empty list, which is accepted.
HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    const char* method = "IDirect3DDevice9::CreateVertexDeclaration";
    ClearOut(declaration);
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!elements || !declaration) return Invalid(method, "pVertexElements and ppDecl are required");
    std::vector<D3DVERTEXELEMENT9> list;
    for (const D3DVERTEXELEMENT9* element = elements; element->Stream != 0xFF; ++element) {
        const std::string which = "element " + std::to_string(list.size());
        // Bounds the walk when the marker is missing: 64 elements followed by the marker pass,
        // while a 65th element is refused. At most 65 entries of the caller's array are read.
        if (list.size() >= 64) return Invalid(method, "the declaration has no D3DDECL_END within 64 elements");
        if (element->Stream >= D3D9Test::kStreamCount) return Invalid(method, which + " names stream " + std::to_string(element->Stream));
        if (DeclTypeBytes(element->Type) == 0) return Invalid(method, which + " has no valid D3DDECLTYPE");
        if (element->Method != D3DDECLMETHOD_DEFAULT) return Invalid(method, which + ": only D3DDECLMETHOD_DEFAULT is offered");
        if (element->Usage > D3DDECLUSAGE_SAMPLE) return Invalid(method, which + " has no valid D3DDECLUSAGE");
        if (element->Offset % 4 != 0) return Invalid(method, which + " has an offset that is not a multiple of 4");
        // Usage and usage index must be unique together, even across streams: POSITION 0 with
        // POSITION 1 is fine, but POSITION 0 in both stream 0 and stream 1 is not.
        for (const D3DVERTEXELEMENT9& other : list)
            if (other.Usage == element->Usage && other.UsageIndex == element->UsageIndex)
                return Invalid(method, which + " repeats a usage and usage index");
        list.push_back(*element);
    }
    auto* created = new VertexDeclaration(this, std::move(list));
    tracker_.Adopt(created);
    *declaration = created;
    return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** stateBlock)
{
    const char* method = "IDirect3DDevice9::CreateStateBlock";
    ClearOut(stateBlock);
    if (D3DCommon::InjectFailure(method)) return D3DERR_OUTOFVIDEOMEMORY;
    if (!stateBlock) return Invalid(method, "ppSB is null");
    if (type != D3DSBT_ALL) return Invalid(method, "only D3DSBT_ALL state blocks are offered");
    auto* created = new StateBlock(this);
    tracker_.Adopt(created);
    // Fills the block from the device's current state, so it has contents from creation on,
    // without a separate Capture by the host.
    created->CaptureNow();
    *stateBlock = created;
    return D3D_OK;
}

// Stores the object as a bare address without a reference, so an entry can outlive what it names;
// use it for comparison, not to reach the object.
void Device::Log(const char* name, const void* object) { commands_.push_back({name, object}); }

void Device::ClearLog()
{
    draws_.clear();
    commands_.clear();
}

// Replaces the pass as a whole, whichever effect set the last one. The shader pointers are stored
// without a reference, while the values are shared with their other holders.
void Device::SetActivePass(const void* effect, IDirect3DVertexShader9* vertexShader, IDirect3DPixelShader9* pixelShader,
                           std::shared_ptr<const D3D9Test::EffectValues> values)
{
    activeEffect_ = effect;
    activeVertexShader_ = vertexShader;
    activePixelShader_ = pixelShader;
    activeValues_ = std::move(values);
}

void Device::ClearActivePass(const void* effect)
{
    // An effect can clear only the pass it set itself. If A sets a pass and B then sets another, a
    // late clear from A finds B here and leaves B's pass alone.
    if (activeEffect_ != effect) return;
    activeEffect_ = nullptr;
    activeVertexShader_ = nullptr;
    activePixelShader_ = nullptr;
    activeValues_.reset();
}

} // namespace D3D9Headless
