/*
 * Creates the Direct3D object and, through it, devices for one simulated adapter. The public
 * creation functions copy the global adapter options, guarded by a mutex, into a new Direct3D
 * object, which answers identity and capability queries from its own options and passes them on to
 * its devices. CreateDevice and CreateDeviceEx both lead to Make, where arguments are checked and
 * defaults filled in. The test entry point D3D9Test::CreateDevice takes the same path but brings
 * its own adapter options, leaving the global ones unused.
 */
#include "Direct3D.h"

#include "Device.h"

#include <cstring>
#include <mutex>

namespace {

// Guards g_adapter. Both accessors hold it while they copy the whole structure, so a reader cannot
// see half-written options.
std::mutex g_adapterMutex;
D3D9Test::AdapterOptions g_adapter;

// strncpy adds no terminator when the text fills the space, so the last byte is set by hand;
// longer text is cut. With a size of 4, "abcd" becomes "abc". The size must be at least 1.
void CopyText(char* to, std::size_t size, const std::string& text)
{
    std::strncpy(to, text.c_str(), size - 1);
    to[size - 1] = '\0';
}

} // namespace

namespace D3D9Headless {

HRESULT Direct3D::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // The Ex interface is admitted only on an object made as Ex, so callers can probe for it as
    // they would on a real run time.
    if (iid != IID_IUnknown && iid != IID_IDirect3D9 && !(ex_ && iid == IID_IDirect3D9Ex)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirect3D9Ex*>(this);
    return S_OK;
}

ULONG Direct3D::Release()
{
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (adapter != D3DADAPTER_DEFAULT || !identifier)
        return Invalid("IDirect3D9::GetAdapterIdentifier", "there is one adapter (D3DADAPTER_DEFAULT) and the identifier is required");
    *identifier = D3DADAPTER_IDENTIFIER9{};
    CopyText(identifier->Driver, sizeof identifier->Driver, "halvane_d3d9");
    CopyText(identifier->Description, sizeof identifier->Description, options_.description);
    CopyText(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\HEADLESS1");
    identifier->VendorId = options_.vendorId;
    return D3D_OK;
}

// Works from the options passed in, not from the object's own. The structure starts zeroed, so a
// capability not named here reads as absent.
D3DCAPS9 Direct3D::CapsOf(const D3D9Test::AdapterOptions& options)
{
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.MaxTextureWidth = caps.MaxTextureHeight = options.maxTextureSize;
    caps.MaxStreams = D3D9Test::kStreamCount;
    caps.MaxStreamStride = 255;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxSimultaneousTextures = 8;
    caps.NumSimultaneousRTs = D3D9Test::kRenderTargetCount;
    caps.MaxPointSize = 8192.0f;
    caps.VertexShaderVersion = options.vertexShaderVersion;
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = options.pixelShaderVersion;
    return caps;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !caps)
        return Invalid("IDirect3D9::GetDeviceCaps", "the one adapter offers D3DDEVTYPE_HAL only, and caps are required");
    *caps = CapsOf(options_);
    return D3D_OK;
}

// The common path of both creation calls; ex and method carry what differs between them. The
// output is set to null first, so a failure past that point leaves no stale pointer.
HRESULT Direct3D::Make(UINT adapter, D3DDEVTYPE type, DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                       bool ex, const char* method, IDirect3DDevice9** device)
{
    if (device) *device = nullptr;
    // An injected failure comes before the argument checks and returns D3DERR_NOTAVAILABLE, where
    // a bad argument is an invalid call.
    if (D3DCommon::InjectFailure(method)) return D3DERR_NOTAVAILABLE;
    if (!device || !parameters) return Invalid(method, "the presentation parameters and the device pointer are required");
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL)
        return Invalid(method, "the one adapter offers D3DDEVTYPE_HAL only");
    const DWORD processing = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING
                             | D3DCREATE_MIXED_VERTEXPROCESSING;
    // Other behaviour flags are masked off, and what remains must equal one flag exactly. Software
    // and hardware together match none of the three and are refused, and so is 0.
    const DWORD chosen = behaviourFlags & processing;
    if (chosen != D3DCREATE_SOFTWARE_VERTEXPROCESSING && chosen != D3DCREATE_HARDWARE_VERTEXPROCESSING
        && chosen != D3DCREATE_MIXED_VERTEXPROCESSING)
        return Invalid(method, "BehaviorFlags needs exactly one of the vertex-processing flags");
    // The defaults are written into the caller's structure, so the caller can read back the size
    // and format in use. They must be set before the size check below, which would otherwise judge
    // the zeros.
    if (parameters->BackBufferWidth == 0) parameters->BackBufferWidth = 640;
    if (parameters->BackBufferHeight == 0) parameters->BackBufferHeight = 480;
    if (parameters->BackBufferFormat == D3DFMT_UNKNOWN) parameters->BackBufferFormat = D3DFMT_X8R8G8B8;
    if (parameters->BackBufferWidth > options_.maxTextureSize || parameters->BackBufferHeight > options_.maxTextureSize)
        return Invalid(method, "the back buffer exceeds the adapter's largest surface");
    *device = new Device(this, options_, ex, *parameters);
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD behaviourFlags,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    return Make(adapter, type, behaviourFlags, parameters, false, "IDirect3D9::CreateDevice", device);
}

HRESULT Direct3D::CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND, DWORD behaviourFlags,
                                 D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX*, IDirect3DDevice9Ex** device)
{
    if (!ex_) return Invalid("IDirect3D9Ex::CreateDeviceEx", "the Direct3D object was not made with Direct3DCreate9Ex");
    // Make hands out the base interface, so the result goes through a local and is cast to the Ex
    // interface afterwards. After a failure in Make the local is null, and so is the output.
    IDirect3DDevice9* made = nullptr;
    HRESULT result = Make(adapter, type, behaviourFlags, parameters, true, "IDirect3D9Ex::CreateDeviceEx", &made);
    if (device) *device = static_cast<IDirect3DDevice9Ex*>(made);
    return result;
}

} // namespace D3D9Headless

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // The version is tested first, so a call with the wrong version does not reach the failure
    // injection.
    if (sdkVersion != D3D_SDK_VERSION || D3DCommon::InjectFailure("Direct3DCreate9")) return nullptr;
    // GetAdapterOptions returns a copy, so later calls to SetAdapterOptions affect objects made
    // afterwards and not this one.
    return new D3D9Headless::Direct3D(D3D9Test::GetAdapterOptions(), false);
}

HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** direct3D)
{
    if (!direct3D) return D3DERR_INVALIDCALL;
    *direct3D = nullptr;
    if (sdkVersion != D3D_SDK_VERSION) return D3DERR_NOTAVAILABLE;
    if (D3DCommon::InjectFailure("Direct3DCreate9Ex")) return D3DERR_NOTAVAILABLE;
    *direct3D = new D3D9Headless::Direct3D(D3D9Test::GetAdapterOptions(), true);
    return D3D_OK;
}

namespace D3D9Test {

void SetAdapterOptions(const AdapterOptions& options)
{
    std::lock_guard<std::mutex> hold(g_adapterMutex);
    g_adapter = options;
}

AdapterOptions GetAdapterOptions()
{
    std::lock_guard<std::mutex> hold(g_adapterMutex);
    return g_adapter;
}

// Makes a device in one step, windowed and without a window handle, for an adapter described by
// the options. A width or height of 0 is replaced by Make's default of 640 or 480.
HRESULT CreateDevice(const DeviceOptions& options, IDirect3DDevice9** device)
{
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = options.width;
    parameters.BackBufferHeight = options.height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = options.autoDepthStencil ? TRUE : FALSE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    auto* direct3D = new D3D9Headless::Direct3D(options.adapter, options.ex);
    HRESULT result;
    if (options.ex) {
        IDirect3DDevice9Ex* made = nullptr;
        result = direct3D->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, nullptr, &made);
        *device = made;
    } else {
        result = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                        &parameters, device);
    }
    // Runs after success and failure alike: it gives up this function's own reference, so the
    // caller has just the device to release.
    direct3D->Release();  // the device keeps it
    return result;
}

} // namespace D3D9Test
