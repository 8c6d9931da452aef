#pragma once
// A text resource held for one scope: loaded on construction, freed on exit.
#include <Marova/ResourceLoader.h>

namespace Marova {

class ScopedResource {
public:
    // Loads in text mode when both are given; data stays null otherwise or on
    // failure.
    ScopedResource(const char* name, ResourceLoader* loader);
    ~ScopedResource();

    ScopedResource(const ScopedResource&) = delete;
    ScopedResource& operator=(const ScopedResource&) = delete;

    const char* GetData() const { return data_; }
    // Bytes including the terminating NUL; 0 when nothing was loaded.
    unsigned int GetSize() const { return size_; }

private:
    ResourceLoader* loader_;
    char* data_ = nullptr;
    unsigned int size_ = 0;
};

} // namespace Marova
