// The CUDA plug-in's kernel arithmetic, cell by cell on the host, with a
// complex-to-real transform as cuFFT's: the same sea as the CPU reference
// (the full complex transform's real part), Nyquist lines included.
#include "support/WaveFieldReference.h"

#include "common/DispersionTable.h"
#include "cuda/CUDAKernelCells.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Marova;
using MarovaPluginTest::ComputeWaveField;
using MarovaPluginTest::SlopeFoamTolerance;
using MarovaPluginTest::WaveField;
using MarovaPluginTest::WaveFieldInputs;

namespace {

// The CUDA module's step: ProcessWater over the half spectrum, three
// complex-to-real transforms of ny rows by nx columns, the sign flip, and
// CreateTextures.
WaveField CUDAStep(const WaveFieldInputs& in)
{
    // A real field's spectrum is conjugate symmetric, so columns 0 to nx / 2 suffice: 33 of 64 in
    // this test.
    const unsigned nx = in.nx, ny = in.ny, half = nx / 2 + 1;
    Plugin::DispersionTable table;
    table.Allocate(nx, ny);
    table.SetGrid(in.sizeX, in.sizeY, in.gravity);
    table.Update(in.depth, in.loopPeriod);
    std::vector<float> spectra[3];
    // Two floats per complex value: 2 * 33 * 32 = 2112 for the test's grid.
    for (auto& spectrum : spectra) spectrum.assign(2 * half * ny, 0.0f);
    for (unsigned y = 0; y < ny; ++y)
        for (unsigned x = 0; x < half; ++x)
            CUDACells::ProcessWater(x, y, reinterpret_cast<const float*>(in.h0.data()), table.Data(),
                                    spectra[0].data(), spectra[1].data(), spectra[2].data(), in.time, nx, ny,
                                    in.sizeX, in.sizeY);
    WaveField out;
    // The same order as the spectra handed to ProcessWater: height, then the two displacements.
    std::vector<float>* fields[3] = {&out.height, &out.dx, &out.dz};
    for (int f = 0; f < 3; ++f) {
        fields[f]->assign(nx * ny, 0.0f);
        // FFTW takes the slowest dimension first and halves the last one, hence ny before nx.
        // FFTW_ESTIMATE plans without touching the arrays, so the spectrum filled above survives
        // planning; the transform itself may overwrite it, which is harmless because each spectrum
        // is used once.
        fftwf_plan plan = fftwf_plan_dft_c2r_2d(ny, nx, reinterpret_cast<fftwf_complex*>(spectra[f].data()),
                                                fields[f]->data(), FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);
        for (unsigned y = 0; y < ny; ++y)
            for (unsigned x = 0; x < nx; ++x) CUDACells::FlipSigns(x, y, fields[f]->data(), nx);
    }
    out.displacement.assign(4 * nx * ny, 0.0f);
    out.slopeFoam.assign(4 * nx * ny, 0.0f);
    out.foam.assign(nx * ny, 0.0f);
    // Runs after the loop over the fields because each call is given all three whole arrays. The
    // two lengths passed are the cell spacing, 2 * 512 / 64 = 16 along x and 2 * 300 / 32 = 18.75
    // along y in this test.
    for (unsigned y = 0; y < ny; ++y)
        for (unsigned x = 0; x < nx; ++x)
            CUDACells::CreateTextures(x, y, out.height.data(), out.dx.data(), out.dz.data(), out.displacement.data(),
                                      out.slopeFoam.data(), out.foam.data(), nx, ny, 2.0f * in.sizeX / nx,
                                      2.0f * in.sizeY / ny, in.choppiness);
    return out;
}

} // namespace

// Grid and patch are unequal in x and y, so exchanged axes or a wrong row length would show up as
// differences. Each time is computed from scratch, with a new table and zeroed foam, so no result
// depends on the time before it.
TEST(CUDAKernelCells, GiveTheReferenceSea)
{
    WaveFieldInputs inputs;
    inputs.nx = 64;
    inputs.ny = 32;
    inputs.sizeX = 512.0f;
    inputs.sizeY = 300.0f;
    inputs.choppiness = 1.3f;
    inputs.h0 = MarovaPluginTest::RandomSpectrum(inputs.nx, inputs.ny, inputs.sizeX, inputs.sizeY, 5);
    for (const float time : {0.0f, 2.5f, 31.0f}) {
        SCOPED_TRACE(time);
        inputs.time = time;
        const WaveField expected = ComputeWaveField(inputs);
        const WaveField actual = CUDAStep(inputs);
        // The largest reference height sets the displacement tolerance: a sea peaking at 2 allows
        // an error of 2e-5.
        float scale = 0.0f;
        for (float h : expected.height) scale = std::max(scale, std::fabs(h));
        for (int y = 0; y < inputs.ny; ++y) {
            for (int x = 0; x < inputs.nx; ++x) {
                const int i = y * inputs.nx + x;
                for (int c = 0; c < 4; ++c) {
                    ASSERT_NEAR(actual.displacement[4 * i + c], expected.displacement[4 * i + c], 1e-5f * scale)
                        << x << "," << y << " displacement " << c;
                    ASSERT_NEAR(actual.slopeFoam[4 * i + c], expected.slopeFoam[4 * i + c],
                                SlopeFoamTolerance(expected, inputs, x, y))
                        << x << "," << y << " slope-foam " << c;
                }
                // Exact equality holds because both values come from the same run: the foam field
                // must store the very number written to the texture's fourth channel.
                ASSERT_EQ(actual.foam[i], actual.slopeFoam[4 * i + 3]);
            }
        }
    }
}
