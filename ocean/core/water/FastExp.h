#pragma once
// The spectra's exponential: arguments in (-1, -0.00001] come from a table of
// 100,000 entries (e^(-n/100000)), everything else from expf. The table is
// built on first use and kept for the whole process.

namespace Marova {

float FastExp(float x);

} // namespace Marova
