#pragma once
// The FFT plug-in modules' boundary with the ocean library.
//
// Host and plug-ins compile these interface headers (IFFTCUDA.h,
// IFFTOpenCL.h, IFFTComputeShader.h, IFFTIPP.h) unchanged: the interfaces are
// called through their virtual tables across the module boundary, so the
// order of their operations is the contract. Never reorder, insert or remove
// one. Under g++ (Itanium C++ ABI) a virtual destructor takes two vtable
// slots (complete and deleting), so slot numbers counted with a single
// destructor slot shift by one after it; sharing the headers keeps both sides
// in step whatever the count.
//
// Each plug-in exports a C factory that receives the host's allocator. The
// plug-in keeps it (null selects the module's own heap allocator), builds its
// interface object through it, and grows the spray-point lists it fills for
// the host through it, so the host can free what the plug-in made: a plug-in
// defines Marova::GetAllocator and MemObject's operators over that kept
// allocator. Plug-ins build with hidden visibility and export only the
// functions declared with MAROVA_FFT_PLUGIN_EXPORT.

#define MAROVA_FFT_PLUGIN_EXPORT __attribute__((visibility("default")))
