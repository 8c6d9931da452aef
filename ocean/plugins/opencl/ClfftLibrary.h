#pragma once
// clFFT as this module uses it: its library-wide set-up, shared by the
// back-end objects, and the baking of their plans.
#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>
#include <clFFT.h>

namespace Marova::OpenCL {

// Sets clFFT up for one more back-end object; false when it cannot be.
bool AcquireClfft();
// One object fewer; the last one tears clFFT down. clFFT complains on
// standard error about a process that ends with it still set up, so what the
// objects leave set up is torn down when the module is unloaded or the
// process exits without its host's clean-up.
void ReleaseClfft();

// clfftBakePlan for one queue, its kernels compiled without warnings.
clfftStatus BakePlan(clfftPlanHandle plan, cl_command_queue queue);

} // namespace Marova::OpenCL
