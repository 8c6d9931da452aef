#pragma once
// Reading and writing numeric effect variables in their constant-buffer
// bytes, converting to the variable's component type (float, int, uint,
// bool stored as 0 or 1, double). Writes to an array variable reach its first
// element. Matrices are given and read row-major whatever their packing.
#include <HalvaneFX/ConstantLayout.h>

#include <cstdint>
#include <vector>

namespace HalvaneFX {

// Scalars and vectors: the first min(count, components) components.
void StoreFloats(const VariableInfo& variable, std::uint8_t* buffer, const float* values, unsigned count);
void StoreInts(const VariableInfo& variable, std::uint8_t* buffer, const int* values, unsigned count);
// Matrices: values is a row-major 4x4; the variable takes its rows x cols corner.
void StoreMatrix(const VariableInfo& variable, std::uint8_t* buffer, const float* rowMajor4x4);
// A declaration's initial value (flattened as in VariableDecl::initialValues),
// over all elements of an array.
void StoreInitialValues(const VariableInfo& variable, std::uint8_t* buffer, const std::vector<double>& values);

// The components of a scalar, vector or matrix (row-major), or of an array's
// first element.
std::vector<double> LoadValues(const VariableInfo& variable, const std::uint8_t* buffer);

} // namespace HalvaneFX
