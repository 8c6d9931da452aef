#pragma once
// Reference counts and live objects of a device. Public counts are what
// AddRef and Release report; internal counts are the run time's own (views
// on their resources, bindings in contexts), as a debug layer shows them.
// When the device's last reference goes, every object still referenced is
// reported as an error ("live ... Refcount: n, IntRef: m") and destroyed.
#include <HalvaneD3D11/d3d11.h>

#include <string>
#include <vector>

namespace D3D11Test {

// Counts of an object of this layer, without changing them (0 for null).
ULONG RefCount(IUnknown* object);
ULONG InternalRefCount(IUnknown* object);
// Whether the object was destroyed (its counts reached zero).
bool IsReleased(IUnknown* object);
// A name shown in messages and leak reports.
void SetName(IUnknown* object, const std::string& name);

struct LiveObject {
    std::string type;  // "ID3D11Buffer", "ID3DX11Effect", ...
    std::string name;
    IUnknown* object;
    ULONG refCount;
    ULONG internalRefCount;
};

// Objects of the device not yet destroyed, in creation order (the device's
// immediate context included).
std::vector<LiveObject> LiveObjects(ID3D11Device* device);
// How many of them have the type ("" for all).
std::size_t LiveObjectCount(ID3D11Device* device, const std::string& type = "");

} // namespace D3D11Test
