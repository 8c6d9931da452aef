/*
 * Passes batches of inverse transforms to an interface object that the plug-in module's exported
 * factory creates. The module must already be loaded through LoadDLL when Setup asks its holder
 * for the factory. InverseTransform2D then works through the interface Setup stored, and the
 * destructor gives back both that interface and one reference to the module.
 */
#include "FFTIPP.h"

#include <Marova/Allocator.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/IFFTIPP.h>

#include "FFTPluginModules.h"
#include "base/LogMessage.h"

namespace Marova {

bool FFTIPP::LoadDLL(ResourceLoader* loader)
{
    return LoadPluginModule(IPPModule(), loader, "MarovaIPP", "(INFO) Failed to load the MarovaIPP dll.");
}

bool FFTIPP::IsCompatible()
{
    bool disabled = false;
    Configuration::GetBool("disable-ipp", &disabled);
    if (disabled) {
        LogMessage("(INFO) FFTIPP explicitly disabled with disable-ipp setting.");
        return false;
    }
    return true;
}

FFTIPP::~FFTIPP()
{
    // The interface's code lives in the module, so it has to go first: once the last reference is
    // freed, Cleanup and the destructor may no longer be mapped.
    ReleaseInterface();
    IPPModule().Free();
}

void FFTIPP::ReleaseInterface()
{
    if (!interface_) return;
    interface_->Cleanup();
    delete interface_;
    interface_ = nullptr;
}

bool FFTIPP::Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool, bool)
{
    nx_ = nx;
    ny_ = ny;

    // A repeated Setup drops the earlier interface first, so when no new one can be made
    // interface_ stays null and InverseTransform2D refuses.
    ReleaseInterface();
    auto getInterface = reinterpret_cast<GetIFFTIPPFunction>(IPPModule().GetProcAddress(kGetIFFTIPPExport));
    if (getInterface) interface_ = getInterface(GetAllocator());
    if (!interface_) {
        LogMessage("No DLL interface present in FFTIPP::Setup");
        return false;
    }
    if (!interface_->Setup(nx, ny, fieldCount, environment ? environment->GetResourceLoader() : nullptr)) {
        LogMessage("IFFTIPP::Setup failed.");
        return false;
    }
    return true;
}

bool FFTIPP::InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTIPP::InverseTransform2D");
        return false;
    }
    if (!interface_->InverseTransform2D(inputs, outputs, count)) {
        LogMessage("IFFTIPP::InverseTransform2D failed.");
        return false;
    }
    return true;
}

} // namespace Marova
