/*
 * Advances a wave field one step at a time on an OpenCL device and writes the result into two
 * images. Setup builds the context, queue, buffers, plan and kernels in dependency order. Each
 * TransformEndToEnd then queues the spectrum kernel, the inverse transform, the sign flip and the
 * texture kernel, each working on the buffer the stage before it filled. road_ decides how the
 * images reach the renderer: as shared OpenGL textures, through host memory in
 * UpdateOutputTextures, or not at all. The height, displacement and spray queries touch only host
 * copies read back during the step.
 */
#include "FFTOpenCLImpl.h"

#include "ClfftLibrary.h"
#include "shared/CurrentGLContext.h"
#include "FlipSignsKernel.h"
#include "OpenCLPlatforms.h"
#include "common/WaveFieldQueries.h"

#include <Marova/Allocator.h>
#include <Marova/FFTSetupParams.h>
#include <Marova/ResourceLoader.h>

#include <HalvanePlatform/DebugOutput.h>

#include <CL/cl_gl.h>
#include <GL/gl.h> // the texture target, for clCreateFromGLTexture

#include <cstdio>
#include <new>
#include <vector>

namespace Marova {

namespace {

constexpr const char* kKernelFile = "FFTWaterModel.cl";

// Fetched for the chosen platform once per process.
clGetGLContextInfoKHR_fn g_getGLContextInfo = nullptr;

// The byte count handed to OpenCL is that of the deduced type, so a value must already have the
// kernel parameter's type: a cl_uint passes 4 bytes, a cl_float2 passes 8. OpenCL copies the value
// during the call, so temporaries will do.
template <typename T>
bool SetArgument(cl_kernel kernel, cl_uint index, const T& value)
{
    return clSetKernelArg(kernel, index, sizeof(T), &value) == CL_SUCCESS;
}

// Clearing the handle makes a second release do nothing, which lets Cleanup run after a
// half-finished Setup or twice in a row.
template <typename Object, typename Release>
void ReleaseObject(Object& object, Release release)
{
    if (object) release(object);
    object = nullptr;
}

// The trailing parentheses zero the array, so queries made before the first step read 0. When
// memory runs out the pointer comes back empty instead of throwing, so callers test it.
std::unique_ptr<float[]> ZeroedFloats(std::size_t count)
{
    return std::unique_ptr<float[]>(new (std::nothrow) float[count]());
}

} // namespace

// A failure returns at once and leaves what was already made in the members, where Cleanup finds
// it by its non-null handles and flags.
bool FFTOpenCLImpl::Setup(unsigned int nx, unsigned int ny, int, ResourceLoader* loader, const FFTSetupParams* params)
{
    const std::vector<cl_platform_id> platforms = OpenCL::Platforms();
    // The cursor holds the chosen index plus one, so choosing platform 0 sets it to 1 and a later
    // Setup is turned away here for as long as it stays there.
    if (!params || platforms.empty() || OpenCL::PlatformCursor() >= 1) return false;

    graphicsAPI_ = params->graphicsAPI;
    nx_ = nx;
    ny_ = ny;
    keepCopies_ = params->heightReadback || params->enableSpray;
    // The fields lie one after another: height from 0, Dx from Cells(), Dz from 2 * Cells(). On a
    // 256 by 256 grid they start at floats 0, 65536 and 131072.
    if (keepCopies_ && !(resultsCopy_ = ZeroedFloats(RESULTS_FIELDS * Cells()))) return false;
    spray_ = params->enableSpray;
    if (spray_ && !(foamCopy_ = ZeroedFloats(Cells()))) return false;
    sprayThreshold_ = params->sprayThreshold;

    if (!OpenCL::AcquireClfft()) return false;
    // Set only after a successful acquire, so that Cleanup gives back exactly the one use this
    // object took.
    clfftReady_ = true;

    const std::size_t chosen = OpenCL::PreferredPlatform(platforms);
    OpenCL::PlatformCursor() = static_cast<int>(chosen) + 1;
    sizeX_ = params->gridSizeX;
    sizeY_ = params->gridSizeY;

    // Direct3D objects cannot be shared on this platform.
    if (graphicsAPI_ == FFTSetupParams::API_DIRECTX9 || graphicsAPI_ == FFTSetupParams::API_DIRECTX11) return false;
    if (!CreateContext(platforms[chosen])) return false;

    // On the device the context was made for, whatever its type.
    cl_int error = CL_SUCCESS;
    // With no properties the queue runs its commands in order. Step depends on that: it passes no
    // wait lists between its stages.
    queue_ = clCreateCommandQueue(context_, device_, 0, &error);
    if (!queue_) return false;

    if (!table_.Allocate(nx, ny)) return false;
    table_.SetGrid(sizeX_, sizeY_, params->gravity / params->worldScale);
    // The order matters: zeroing the foam needs the queue, and the kernels are given the buffers'
    // handles as arguments, so the buffers must exist first.
    return CreateMemoryObjects() && CreatePlan() && CreateFlipSigns() && CreateFileKernels(loader);
}

// Chooses the texture road along with the context. OpenGL with the sharing extension takes the
// shared road, and a failure there fails the set-up; it does not fall back to host memory.
bool FFTOpenCLImpl::CreateContext(cl_platform_id platform)
{
    if (graphicsAPI_ == FFTSetupParams::API_OPENGL && OpenCL::HasExtension(platform, "cl_khr_gl_sharing"))
        return CreateSharedContext(platform);

    // Without sharing the images are the module's own, on the platform's
    // preferred device of any type.
    road_ = graphicsAPI_ == FFTSetupParams::API_OPENGL ? TextureRoad::HOST_MEMORY : TextureRoad::NONE;
    device_ = OpenCL::PreferredDevice(platform);
    if (!device_) return false;
    const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform),
                                                0};
    cl_int error = CL_SUCCESS;
    context_ = clCreateContext(properties, 1, &device_, nullptr, nullptr, &error);
    return context_ != nullptr;
}

// The renderer's OpenGL context must be current on the calling thread, since its handle and
// display are read here. The OpenCL context is then made for the one device that drives it.
bool FFTOpenCLImpl::CreateSharedContext(cl_platform_id platform)
{
    road_ = TextureRoad::SHARED;
    void* display = nullptr;
    const GLBinding binding = CurrentGLBinding(&display);
    // Key and value pairs ended by a zero. The display's key has to match the kind of binding;
    // whatever is not GLX is passed as EGL.
    const cl_context_properties properties[] = {
        CL_GL_CONTEXT_KHR, reinterpret_cast<cl_context_properties>(CurrentGLContext()),
        binding == GLBinding::GLX ? CL_GLX_DISPLAY_KHR : CL_EGL_DISPLAY_KHR,
        reinterpret_cast<cl_context_properties>(display),
        CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform),
        0};

    // May be null, which Step checks before calling it.
    glFlush_ = reinterpret_cast<void (*)()>(GetGLProcAddress("glFlush"));
    if (!g_getGLContextInfo)
        g_getGLContextInfo = reinterpret_cast<clGetGLContextInfoKHR_fn>(
            clGetExtensionFunctionAddressForPlatform(platform, "clGetGLContextInfoKHR"));
    if (!g_getGLContextInfo) {
        std::printf("FFTOpenCLImpl::Setup() : Failed to query process address for clGetGLContextInfoKHR");
        std::fflush(stdout);
        return false;
    }

    // The first query asks only for the size of the answer. It can succeed with size 0, meaning no
    // OpenCL device serves this OpenGL context, so that case is tested apart from the error code.
    std::size_t size = 0;
    cl_int error = g_getGLContextInfo(properties, CL_CURRENT_DEVICE_FOR_GL_CONTEXT_KHR, 0, nullptr, &size);
    if (error != CL_SUCCESS) {
        std::printf("FFTOpenCLImpl::Setup() : clGetGLContextInfoKHR failed in query for deviceSize with error code : "
                    "%d\n", error);
        std::fflush(stdout);
        return false;
    }
    if (size == 0) {
        std::printf("FFTOpenCLImpl::Setup() : No interopable device found clGetGLContextInfoKHR\n");
        std::fflush(stdout);
        return false;
    }
    error = g_getGLContextInfo(properties, CL_CURRENT_DEVICE_FOR_GL_CONTEXT_KHR, sizeof(device_), &device_, nullptr);
    if (error != CL_SUCCESS) {
        std::printf("FFTOpenCLImpl::Setup() : clGetGLContextInfoKHR failed in query for interopDevice with error "
                    "code : %d\n", error);
        std::fflush(stdout);
        return false;
    }
    context_ = clCreateContext(properties, 1, &device_, nullptr, nullptr, &error);
    if (!context_) {
        std::printf("FFTOpenCLImpl::Setup() : clCreateContext failed on interopDevice %p with error code : %d\n",
                    static_cast<void*>(device_), error);
        std::fflush(stdout);
        return false;
    }
    return true;
}

// For a 256 by 256 grid each field takes 524288 bytes in spectra_ (two floats a cell) and 262144
// in results_ (one float a cell).
bool FFTOpenCLImpl::CreateMemoryObjects()
{
    const std::size_t cells = Cells();
    cl_int error = CL_SUCCESS;
    spectra_ = clCreateBuffer(context_, CL_MEM_READ_WRITE, RESULTS_FIELDS * cells * 2 * sizeof(float), nullptr, &error);
    results_ = clCreateBuffer(context_, CL_MEM_READ_WRITE, RESULTS_FIELDS * cells * sizeof(float), nullptr, &error);
    // One row and one column more than the grid: at 256 by 256 that is 257 * 257 complex values,
    // 528392 bytes. Step copies the same amount from the caller's array, which must be that large.
    h0_ = clCreateBuffer(context_, CL_MEM_READ_ONLY, (nx_ + 1) * static_cast<std::size_t>(ny_ + 1) * 2 * sizeof(float),
                         nullptr, &error);
    dispersion_ = clCreateBuffer(context_, CL_MEM_READ_ONLY, cells * sizeof(float), nullptr, &error);
    foam_ = clCreateBuffer(context_, CL_MEM_READ_WRITE, cells * sizeof(float), nullptr, &error);
    if (!spectra_ || !results_ || !h0_ || !dispersion_ || !foam_) return false;
    const std::unique_ptr<float[]> zeros = ZeroedFloats(cells);
    // A new buffer's contents are undefined, and Step can read the foam back before any kernel has
    // written it. The write blocks because zeros is freed on return.
    if (!zeros ||
        clEnqueueWriteBuffer(queue_, foam_, CL_TRUE, 0, cells * sizeof(float), zeros.get(), 0, nullptr, nullptr) !=
            CL_SUCCESS)
        return false;

    // Shared images are made from the renderer's textures instead.
    if (road_ == TextureRoad::SHARED) return true;
    // Four floats, 16 bytes a texel; UpdateOutputTextures hands the mapped texels on as floats.
    const cl_image_format format{CL_RGBA, CL_FLOAT};
    cl_image_desc description{};
    description.image_type = CL_MEM_OBJECT_IMAGE2D;
    description.image_width = nx_;
    description.image_height = ny_;
    for (cl_mem& image : images_) {
        image = clCreateImage(context_, CL_MEM_WRITE_ONLY, &format, &description, nullptr, &error);
        if (!image) return false;
    }
    return true;
}

bool FFTOpenCLImpl::CreatePlan()
{
    // Every parameter is set before the plan is baked: a baked plan must not
    // change.
    const std::size_t lengths[2] = {nx_, ny_};
    if (clfftCreateDefaultPlan(&plan_, context_, CLFFT_2D, lengths) != CLFFT_SUCCESS) return false;
    // Cleanup goes by this flag, not by the handle, to know whether there is a plan to destroy.
    planMade_ = true;
    // One enqueue transforms all the fields in place, as a batch laid end to end in spectra_.
    // clFFT by default divides a backward transform by the number of cells, 65536 for 256 by 256;
    // a scale of 1 leaves the sums unnormalised.
    if (clfftSetPlanPrecision(plan_, CLFFT_SINGLE) != CLFFT_SUCCESS ||
        clfftSetLayout(plan_, CLFFT_COMPLEX_INTERLEAVED, CLFFT_COMPLEX_INTERLEAVED) != CLFFT_SUCCESS ||
        clfftSetResultLocation(plan_, CLFFT_INPLACE) != CLFFT_SUCCESS ||
        clfftSetPlanBatchSize(plan_, RESULTS_FIELDS) != CLFFT_SUCCESS ||
        clfftSetPlanScale(plan_, CLFFT_BACKWARD, 1.0f) != CLFFT_SUCCESS ||
        OpenCL::BakePlan(plan_, queue_) != CLFFT_SUCCESS)
        return false;
    std::size_t temporaryBytes = 0;
    if (clfftGetTmpBufSize(plan_, &temporaryBytes) != CLFFT_SUCCESS) return false;
    // No scratch space needed: OpenCL refuses a buffer of zero bytes, so planBuffer_ stays null
    // and is passed to the transform as such.
    if (temporaryBytes == 0) return true;
    cl_int error = CL_SUCCESS;
    planBuffer_ = clCreateBuffer(context_, CL_MEM_READ_WRITE, temporaryBytes, nullptr, &error);
    return planBuffer_ != nullptr;
}

// On failure the build log goes to the debug output. The program is not released here; that stays
// with the caller either way.
bool FFTOpenCLImpl::BuildProgram(cl_program program)
{
    if (clBuildProgram(program, 1, &device_, nullptr, nullptr, nullptr) == CL_SUCCESS) return true;
    std::size_t size = 0;
    clGetProgramBuildInfo(program, device_, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
    // One byte more than the reported size leaves room for a terminator. The first byte is cleared
    // as well, so a failed second query prints an empty log.
    char* log = static_cast<char*>(GetAllocator()->Allocate(size + 1));
    if (log) {
        log[0] = '\0';
        clGetProgramBuildInfo(program, device_, CL_PROGRAM_BUILD_LOG, size, log, nullptr);
        log[size] = '\0';
        Platform::DebugOutput("Program build failed. Build log follows:\n");
        Platform::DebugOutput(log);
        GetAllocator()->Free(log);
    }
    return false;
}

bool FFTOpenCLImpl::CreateFlipSigns()
{
    cl_int error = CL_SUCCESS;
    const char* source = kFlipSignsSource;
    cl_program program = clCreateProgramWithSource(context_, 1, &source, nullptr, &error);
    if (!program) return false;
    if (BuildProgram(program)) flipSigns_ = clCreateKernel(program, "flipSigns", &error);
    // The kernel keeps its own reference to the program, so the program can be let go at once.
    clReleaseProgram(program);
    if (!flipSigns_) return false;
    // The transformed data is still complex, two floats a cell, while the results are real. At 256
    // by 256 a row and a field span 512 and 131072 floats in spectra_, against 256 and 65536 in
    // results_.
    const cl_uint rowFloats = 2 * nx_, fieldFloats = 2 * nx_ * ny_;
    return SetArgument(flipSigns_, 0, spectra_) && SetArgument(flipSigns_, 1, results_) &&
           SetArgument(flipSigns_, 2, rowFloats) && SetArgument(flipSigns_, 3, cl_uint(nx_)) &&
           SetArgument(flipSigns_, 4, fieldFloats) && SetArgument(flipSigns_, 5, cl_uint(nx_ * ny_));
}

bool FFTOpenCLImpl::CreateFileKernels(ResourceLoader* loader)
{
    char* source = nullptr;
    unsigned int size = 0;
    if (!loader || !loader->LoadResource(kKernelFile, &source, &size, true)) return false;
    cl_int error = CL_SUCCESS;
    const char* text = source;
    // Without a length OpenCL reads up to a zero terminator, so the loaded text must end in one.
    // OpenCL keeps its own copy, which is why the loader's can be freed straight after.
    cl_program program = clCreateProgramWithSource(context_, 1, &text, nullptr, &error);
    loader->FreeResource(source);
    if (!program) return false;
    if (!BuildProgram(program)) {
        clReleaseProgram(program);
        return false;
    }
    processWater_ = clCreateKernel(program, "ProcessWater", &error);
    if (processWater_) createTextures_ = clCreateKernel(program, "CreateTextures", &error);
    clReleaseProgram(program);
    if (!processWater_ || !createTextures_) return false;

    const cl_float2 size2{{sizeX_, sizeY_}};
    const cl_uint2 dims{{nx_, ny_}};
    // Twice the cell width in each direction: a size of 100 over 256 cells gives 200 / 256 =
    // 0.78125.
    const cl_float2 delta{{2.0f * sizeX_ / nx_, 2.0f * sizeY_ / ny_}};
    // These arguments hold for the object's life because the buffers are never replaced. The gaps,
    // index 3 here and 1, 2, 5 and 6 of the texture kernel, change between steps and are set in
    // Step.
    return SetArgument(processWater_, 0, h0_) && SetArgument(processWater_, 1, dispersion_) &&
           SetArgument(processWater_, 2, spectra_) && SetArgument(processWater_, 4, size2) &&
           SetArgument(processWater_, 5, dims) && SetArgument(createTextures_, 0, results_) &&
           SetArgument(createTextures_, 3, dims) && SetArgument(createTextures_, 4, delta) &&
           SetArgument(createTextures_, 7, foam_);
}

bool FFTOpenCLImpl::TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness,
                                      float depth, float loopPeriod, bool h0Changed)
{
    // createTextures_ is the last object Setup creates, so this turns away an object whose set-up
    // stopped before it.
    if (!queue_ || !createTextures_) return false;
    choppiness_ = choppiness;
    if (Step(h0, time, timeStep, depth, loopPeriod, h0Changed)) return true;
    // Nothing may still be reading the caller's spectrum when it gets it back.
    clFinish(queue_);
    return false;
}

// Queues one whole step and waits for its texture kernel. A false return may leave earlier
// transfers running, which is why the caller then drains the queue.
bool FFTOpenCLImpl::Step(const std::complex<float>* h0, float time, float timeStep, float depth, float loopPeriod,
                         bool h0Changed)
{
    // Set anew each time, since SetOutputTextures can replace the images between steps.
    if (!SetArgument(createTextures_, 1, images_[0]) || !SetArgument(createTextures_, 2, images_[1]) ||
        !SetArgument(createTextures_, 5, choppiness_) || !SetArgument(createTextures_, 6, timeStep))
        return false;

    const std::size_t cells = Cells();
    // The device keeps the last spectrum it was given, so the first step must come with h0Changed
    // true. The write does not block: h0 has to stay untouched until this call returns.
    if (h0Changed && clEnqueueWriteBuffer(queue_, h0_, CL_FALSE, 0,
                                          (nx_ + 1) * static_cast<std::size_t>(ny_ + 1) * sizeof(*h0), h0, 0,
                                          nullptr, nullptr) != CL_SUCCESS)
        return false;
    if (table_.Update(depth, loopPeriod) &&
        clEnqueueWriteBuffer(queue_, dispersion_, CL_FALSE, 0, table_.Bytes(), table_.Data(), 0, nullptr, nullptr) !=
            CL_SUCCESS)
        return false;

    const std::size_t grid[2] = {nx_, ny_};
    const std::size_t fields[3] = {RESULTS_FIELDS, nx_, ny_};
    // Groups of 16 by 16 where the grid divides into them (powers of two
    // from 16 up); else the run time's choice.
    const std::size_t group[3] = {1, 16, 16}; // a field at a time for the sign flip
    // OpenCL 1.2 rejects a group size that does not divide the grid. 256 by 256 splits into 16 by
    // 16 groups, while 8 by 8 gets null.
    const std::size_t* flipLocal = nx_ % 16 == 0 && ny_ % 16 == 0 ? group : nullptr;
    // Skips the leading 1, leaving the 16 by 16 for the two-dimensional kernels.
    const std::size_t* local = flipLocal ? group + 1 : nullptr;
    // The water kernel fills spectra_, the transform works on it in place, and the sign flip
    // writes results_ from it. The first call that fails stops the rest from being queued.
    if (!SetArgument(processWater_, 3, time) ||
        clEnqueueNDRangeKernel(queue_, processWater_, 2, nullptr, grid, local, 0, nullptr, nullptr) != CL_SUCCESS ||
        clfftEnqueueTransform(plan_, CLFFT_BACKWARD, 1, &queue_, 0, nullptr, nullptr, &spectra_, nullptr,
                              planBuffer_) != CLFFT_SUCCESS ||
        clEnqueueNDRangeKernel(queue_, flipSigns_, 3, nullptr, fields, flipLocal, 0, nullptr, nullptr) != CL_SUCCESS)
        return false;

    if (keepCopies_ && clEnqueueReadBuffer(queue_, results_, CL_FALSE, 0, RESULTS_FIELDS * cells * sizeof(float),
                                           resultsCopy_.get(), 0, nullptr, nullptr) != CL_SUCCESS)
        return false;
    // Taken before the texture kernel writes this step's foam.
    if (spray_ && sprayEnabled_ &&
        clEnqueueReadBuffer(queue_, foam_, CL_FALSE, 0, cells * sizeof(float), foamCopy_.get(), 0, nullptr,
                            nullptr) != CL_SUCCESS)
        return false;

    // OpenCL may write to shared textures only between acquire and release. Flushing first submits
    // the OpenGL commands still waiting in the renderer's context.
    if (road_ == TextureRoad::SHARED) {
        if (glFlush_) glFlush_();
        if (clEnqueueAcquireGLObjects(queue_, 2, images_, 0, nullptr, nullptr) != CL_SUCCESS) return false;
    }
    cl_event done = nullptr;
    if (clEnqueueNDRangeKernel(queue_, createTextures_, 2, nullptr, grid, local, 0, nullptr, &done) != CL_SUCCESS)
        return false;
    // As the queue is in order, the end of this kernel means that the uploads and read-backs
    // before it have ended too. From here the caller may reuse h0, and the host copies are
    // complete.
    clWaitForEvents(1, &done);
    clReleaseEvent(done);
    if (road_ == TextureRoad::SHARED && clEnqueueReleaseGLObjects(queue_, 2, images_, 0, nullptr, nullptr) != CL_SUCCESS)
        return false;
    if (road_ == TextureRoad::HOST_MEMORY && textures_[0]) texturesPending_ = true;
    // Nothing waits for the release queued above, so it is sent to the device explicitly.
    clFlush(queue_);
    return true;
}

// Does work only on the host-memory road, and once per step however often it is called; otherwise
// it reports success.
bool FFTOpenCLImpl::UpdateOutputTextures()
{
    if (road_ != TextureRoad::HOST_MEMORY || !texturesPending_) return true;
    // Cleared before the copy, so a failed upload is not tried again until another step has run.
    texturesPending_ = false;
    const std::size_t origin[3] = {0, 0, 0};
    const std::size_t region[3] = {nx_, ny_, 1};
    for (int i = 0; i < 2; ++i) {
        std::size_t rowPitch = 0;
        cl_int error = CL_SUCCESS;
        // The map blocks until the texels can be read. Rows may be padded: 256 texels need 4096
        // bytes but the pitch can be larger, so it is passed on to the upload.
        void* texels = clEnqueueMapImage(queue_, images_[i], CL_TRUE, CL_MAP_READ, origin, region, &rowPitch, nullptr,
                                         0, nullptr, nullptr, &error);
        if (!texels) return false;
        upload_.Upload(textures_[i], static_cast<int>(nx_), static_cast<int>(ny_), static_cast<const float*>(texels),
                       rowPitch);
        if (clEnqueueUnmapMemObject(queue_, images_[i], texels, 0, nullptr, nullptr) != CL_SUCCESS) return false;
    }
    // The images must be unmapped before a kernel writes them again, so both unmaps are waited
    // for.
    return clFinish(queue_) == CL_SUCCESS;
}

bool FFTOpenCLImpl::SetOutputTextures(ID3D11Texture2D*, ID3D11Texture2D*)
{
    return false;
}

bool FFTOpenCLImpl::SetOutputTextures(IDirect3DTexture9*, IDirect3DTexture9*)
{
    return false;
}

void FFTOpenCLImpl::ReleaseImages()
{
    for (cl_mem& image : images_) ReleaseObject(image, clReleaseMemObject);
}

// On the shared road the old images go before new ones are made, so a failure leaves no complete
// pair. On the host-memory road a refused call keeps the earlier textures, and new ones are filled
// only after the next step.
bool FFTOpenCLImpl::SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture)
{
    if (!context_) return false;
    const unsigned int textures[2] = {displacementTexture, slopeFoamTexture};
    if (road_ == TextureRoad::SHARED) {
        ReleaseImages();
        cl_int error = CL_SUCCESS;
        for (int i = 0; i < 2; ++i) {
            images_[i] = clCreateFromGLTexture(context_, CL_MEM_WRITE_ONLY, GL_TEXTURE_2D, 0, textures[i], &error);
            if (!images_[i]) return false;
        }
        return true;
    }
    if (road_ != TextureRoad::HOST_MEMORY || !displacementTexture || !slopeFoamTexture || !upload_.Load())
        return false;
    textures_[0] = displacementTexture;
    textures_[1] = slopeFoamTexture;
    return true;
}

float FFTOpenCLImpl::GetHeight(float u, float v, bool interpolate)
{
    if (!keepCopies_ || !resultsCopy_) return 0.0f;
    return Plugin::SampleField(resultsCopy_.get(), nx_, ny_, u, v, interpolate);
}

// The copies hold displacement without choppiness, so the latest step's factor is applied here: a
// sample of 0.4 at choppiness 1.5 gives 0.6. Without copies both results are 0.
void FFTOpenCLImpl::GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate)
{
    dx = dz = 0.0f;
    if (!keepCopies_ || !resultsCopy_) return;
    dx = choppiness_ * Plugin::SampleField(resultsCopy_.get() + Cells(), nx_, ny_, u, v, interpolate);
    dz = choppiness_ * Plugin::SampleField(resultsCopy_.get() + 2 * Cells(), nx_, ny_, u, v, interpolate);
}

// The list is emptied even when no points can be made. The foam was copied before the texture
// kernel ran, so it is one step older than the heights beside it, and zero at the first step.
void FFTOpenCLImpl::GetSprayPoints(SprayPointVector& points, bool)
{
    points.clear();
    if (!resultsCopy_ || !foamCopy_ || !keepCopies_ || !spray_ || !sprayEnabled_) return;
    Plugin::WaveFieldCopies copies;
    copies.height = resultsCopy_.get();
    copies.dx = resultsCopy_.get() + Cells();
    copies.dz = resultsCopy_.get() + 2 * Cells();
    copies.foam = foamCopy_.get();
    copies.nx = nx_;
    copies.ny = ny_;
    Plugin::AppendSprayPoints(points, copies, sizeX_, sizeY_, sprayThreshold_, Plugin::SprayScan::ColumnByColumn);
}

void FFTOpenCLImpl::Cleanup()
{
    // Transfers that do not block may still be using the host arrays and the buffers, so the queue
    // is drained before anything is freed.
    if (queue_) clFinish(queue_);
    // The plan has to go while clFFT is still set up, thus before the release below, which may
    // tear the library down.
    if (planMade_) clfftDestroyPlan(&plan_);
    planMade_ = false;
    // clFFT was set up for this object, so it is let go here, plan or not.
    if (clfftReady_) OpenCL::ReleaseClfft();
    clfftReady_ = false;
    ReleaseObject(planBuffer_, clReleaseMemObject);
    ReleaseObject(flipSigns_, clReleaseKernel);
    ReleaseObject(processWater_, clReleaseKernel);
    ReleaseObject(createTextures_, clReleaseKernel);
    for (cl_mem* object : {&spectra_, &results_, &h0_, &dispersion_, &foam_}) ReleaseObject(*object, clReleaseMemObject);
    ReleaseImages();
    // The queue and the context go last, after the objects made from them.
    ReleaseObject(queue_, clReleaseCommandQueue);
    ReleaseObject(context_, clReleaseContext);
    device_ = nullptr;
    resultsCopy_.reset();
    foamCopy_.reset();
    table_.Release();
    texturesPending_ = false;
}

} // namespace Marova
