// The IPP plug-in module's export.
#include "FFTIPPImpl.h"
#include "common/ModuleAllocator.h"

namespace Marova {

IFFTIPP* GetIFFTIPP(Allocator* allocator)
{
    return Plugin::MakeImplementation<FFTIPPImpl>(allocator);
}

} // namespace Marova
