/*
 * Gives a test its own resource folder and an environment that reads it, then probes with dlopen
 * what the process can load or has loaded. The constructor writes the configuration, starts the
 * environment and drops the start-up messages, so Messages returns only what later calls send.
 * InstallModule and ModulePath share one path, so a module is copied to the place a test asks
 * about.
 */
#include "support/FFTPluginFolder.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace MarovaTest {

namespace {

bool CanOpen(const std::string& name, const char* requiredExport = nullptr)
{
    // RTLD_NOW resolves the library's symbols at once, so one with a missing dependency fails here
    // and not at a later call.
    void* module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return false;
    const bool ok = !requiredExport || dlsym(module, requiredExport);
    dlclose(module);
    return ok;
}

bool CanOpenCUDA(const std::string& soname)
{
    return CanOpen(soname) || CanOpen("/usr/local/cuda/lib64/" + soname);
}

} // namespace

FFTPluginFolder::FFTPluginFolder(Marova::RendererType rendererType) : folder_(TestSupport::ScratchFolder().Path())
{
    TestSupport::WriteFile(folder_ + "Marova.config", "enable-debug-messages=yes\n");
    loader_ = new Marova::ResourceLoader(folder_.c_str());
    environment_ = new Marova::Environment();
    EXPECT_EQ(environment_->Initialize(Marova::FLAT_YUP, rendererType, loader_, nullptr, false), Marova::SUCCEEDED);
    ClearMessages();
}

FFTPluginFolder::~FFTPluginFolder()
{
    // The environment was given the loader's pointer, so it goes first. The capture member
    // outlives both deletes.
    delete environment_;
    delete loader_;
}

std::string FFTPluginFolder::ModulePath(const std::string& baseName) const
{
    return folder_ + "vc14/x64/" + baseName + "-MT-DLL.so";
}

void FFTPluginFolder::InstallModule(const std::string& builtModule, const std::string& baseName) const
{
    std::filesystem::create_directories(folder_ + "vc14/x64");
    std::filesystem::copy_file(builtModule, ModulePath(baseName), std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> FFTPluginFolder::Messages() const
{
    std::vector<std::string> messages;
    for (const std::string& text : capture_.debug) {
        std::string message = text;
        // The prefix is 8 characters: "MAROVA: ready\n" becomes "ready". A message without it
        // stays whole.
        if (message.rfind("MAROVA: ", 0) == 0) message.erase(0, 8);
        if (!message.empty() && message.back() == '\n') message.pop_back();
        messages.push_back(message);
    }
    return messages;
}

bool CUDARuntimePresent()
{
    return CanOpenCUDA("libcudart.so.13") && CanOpenCUDA("libcufft.so.12");
}

bool OpenCLRuntimePresent()
{
    return CanOpen("libOpenCL.so.1", "clCreateCommandQueueWithProperties") && CanOpen("libclFFT.so.2");
}

bool ModuleIsLoaded(const std::string& path)
{
    // RTLD_NOLOAD loads nothing, but a handle it returns still counts as a reference, which
    // dlclose gives back.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module) dlclose(module);
    return module != nullptr;
}

} // namespace MarovaTest
