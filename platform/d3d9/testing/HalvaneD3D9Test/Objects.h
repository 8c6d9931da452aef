#pragma once
// Reference counts and live objects of a device. Public counts are what
// AddRef and Release report; internal counts are the run time's own
// (bindings on the device, state blocks, a surface's hold on its texture).
// When the device's last reference goes, every object still referenced is
// reported as an error ("live ... Refcount: n, IntRef: m") and destroyed.
#include <HalvaneD3D9/d3d9.h>

#include <string>
#include <vector>

namespace D3D9Test {

ULONG RefCount(IUnknown* object);
ULONG InternalRefCount(IUnknown* object);
bool IsReleased(IUnknown* object);
void SetName(IUnknown* object, const std::string& name);

struct LiveObject {
    std::string type;  // "IDirect3DTexture9", "ID3DXEffect", ...
    std::string name;
    IUnknown* object;
    ULONG refCount;
    ULONG internalRefCount;
    int pool;  // the D3DPOOL of resources, -1 for other objects
};

// Objects of the device not yet destroyed, in creation order (the device's
// own back buffer and depth-stencil surface included).
std::vector<LiveObject> LiveObjects(IDirect3DDevice9* device);
std::size_t LiveObjectCount(IDirect3DDevice9* device, const std::string& type = "");
// Resources of the default pool other than the device's own surfaces.
std::size_t LiveDefaultPoolObjects(IDirect3DDevice9* device);

} // namespace D3D9Test
