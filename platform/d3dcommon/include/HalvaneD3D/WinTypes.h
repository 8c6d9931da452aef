/*
 * Gives the Direct3D layers their Windows vocabulary from standard headers alone. Results travel
 * as an HRESULT whose sign separates success from failure. Objects derive from IUnknown, whose
 * QueryInterface names the wanted interface by an IID, matched with the GUID operators below.
 */
#pragma once
// The Windows base types, result codes and IUnknown that the Direct3D layers
// are written against. Only what those layers and their callers use.
#include <cstddef>
#include <cstdint>

typedef unsigned char BYTE;
typedef unsigned char UINT8;
typedef int INT;
typedef unsigned int UINT;
typedef std::uint64_t UINT64;
typedef long LONG;
typedef unsigned long ULONG;
typedef unsigned long DWORD;
typedef int BOOL;
typedef float FLOAT;
typedef std::size_t SIZE_T;
typedef const char* LPCSTR;
typedef const void* LPCVOID;
typedef void* LPVOID;
typedef void* HMODULE;
// Exactly 32 bits and signed, so the top bit of a code such as 0x80004005 becomes the sign and the
// value is negative.
typedef std::int32_t HRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// S_FALSE is 1 and passes as success, so a test against S_OK alone is stricter than this one.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;
typedef const GUID& REFGUID;

inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected and not virtual: deleting through an IUnknown pointer does not compile, so holders
    // let go with Release.
    ~IUnknown() = default;
};

extern const IID IID_IUnknown;
