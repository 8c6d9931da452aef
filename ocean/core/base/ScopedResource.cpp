/*
 * Pairs a text-mode load with its release through the same loader, which must therefore outlive
 * this object.
 */
#include "ScopedResource.h"

namespace Marova {

ScopedResource::ScopedResource(const char* name, ResourceLoader* loader) : loader_(loader)
{
    if (!name || !loader_) return;
    if (!loader_->LoadResource(name, &data_, &size_, true)) {
        data_ = nullptr;
        size_ = 0;
    }
}

ScopedResource::~ScopedResource()
{
    if (data_) loader_->FreeResource(data_);
}

} // namespace Marova
