#include "DynamicLibrary.h"

namespace Marova {

void DynamicLibrary::Clear()
{
    module_ = nullptr;
    count_ = 0;
}

bool DynamicLibrary::Load(const std::string& path)
{
    // Opening an already held module again would take a system reference
    // that the single close at the last Free never returns.
    if (!module_) {
        module_ = Platform::LoadModule(path);
        if (!module_) {
            error_ = Platform::LastModuleError();
            return false;
        }
        error_.clear();
    }
    ++count_;
    return true;
}

void DynamicLibrary::Free()
{
    if (count_ > 0 && --count_ > 0) return;
    if (module_) Platform::FreeModule(module_);
    Clear();
}

void* DynamicLibrary::GetProcAddress(const char* name) const
{
    return module_ ? Platform::FindSymbol(module_, name) : nullptr;
}

std::string DynamicLibrary::GetErrorText() const
{
    return module_ ? std::string() : error_;
}

} // namespace Marova
