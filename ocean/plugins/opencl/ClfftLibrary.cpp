#include "ClfftLibrary.h"

#include "SharedSetup.h"

#include <cstdlib>
#include <string>

namespace Marova::OpenCL {

namespace {

bool SetUpClfft()
{
    clfftSetupData setupData;
    return clfftInitSetupData(&setupData) == CLFFT_SUCCESS && clfftSetup(&setupData) == CLFFT_SUCCESS;
}

void TearDownClfft() { clfftTeardown(); }

SharedSetup& Clfft()
{
    static SharedSetup clfft({SetUpClfft, TearDownClfft});
    return clfft;
}

void TearDownAtExit() { Clfft().TearDownNow(); }

} // namespace

bool AcquireClfft()
{
    if (!Clfft().Acquire()) return false;
    // Registered once clFFT is set up, so it runs before any exit-time check
    // of clFFT's; registered from a module, it also runs when the module is
    // unloaded.
    static const bool registered = std::atexit(TearDownAtExit) == 0;
    (void)registered;
    return true;
}

void ReleaseClfft() { Clfft().Release(); }

clfftStatus BakePlan(clfftPlanHandle plan, cl_command_queue queue)
{
    // clFFT's generated kernels draw compiler warnings (another vendor's
    // attribute, pointer casts between vector widths) that pocl's compiler
    // counts on standard error ("4 warnings generated.") at every fresh
    // build. They are clFFT's and harmless, so its kernels are compiled with
    // warnings off; errors still fail the bake. pocl reads its extra build
    // flags at each build; other run times ignore them.
    const char* kFlags = "POCL_EXTRA_BUILD_FLAGS";
    const char* previous = std::getenv(kFlags);
    const std::string saved = previous ? previous : "";
    const std::string quiet = saved.empty() ? "-w" : saved + " -w";
    setenv(kFlags, quiet.c_str(), 1);
    const clfftStatus status = clfftBakePlan(plan, 1, &queue, nullptr, nullptr);
    if (previous)
        setenv(kFlags, saved.c_str(), 1);
    else
        unsetenv(kFlags);
    return status;
}

} // namespace Marova::OpenCL
