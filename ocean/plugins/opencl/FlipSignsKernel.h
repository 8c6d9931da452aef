#pragma once
// The module's own kernel: the real part of each transformed value, times
// the sign that undoes the spectrum's centring, for field f (0..2) of the
// spectra buffer (complex, rows sourceRow floats apart, fields sourceField
// apart) into the results buffer (real, targetRow and targetField).

namespace Marova {

constexpr const char* kFlipSignsSource = R"CL(
__kernel void flipSigns(__global const float* spectra, __global float* results, uint sourceRow, uint targetRow,
                        uint sourceField, uint targetField)
{
    const uint f = get_global_id(0), x = get_global_id(1), y = get_global_id(2);
    const float value = spectra[y * sourceRow + 2 * x + f * sourceField];
    results[y * targetRow + x + f * targetField] = ((x + y) & 1) ? -value : value;
}
)CL";

} // namespace Marova
