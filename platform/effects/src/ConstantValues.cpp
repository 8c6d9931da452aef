/*
 * Copies values between callers and the raw bytes of a constant buffer, at the places the layout
 * gives. Every path goes through ComponentOffset to find a component and through StoreComponent or
 * LoadComponent to convert it, with double as the common carrier. Offsets count from the start of
 * the buffer, so callers pass its base address and must make sure it is large enough; nothing here
 * checks.
 */
#include <HalvaneFX/ConstantValues.h>

#include <cstring>

namespace HalvaneFX {

namespace {

// For an array, plain stores and loads touch element 0 alone; StoreInitialValues is the one that
// fills the others.
const VariableInfo& FirstElement(const VariableInfo& variable)
{
    return variable.IsArray() ? variable.children.front() : variable;
}

// Byte offset of component (row, col) of a scalar, vector or matrix.
unsigned ComponentOffset(const VariableInfo& variable, unsigned row, unsigned col)
{
    // Booleans and integers take 4 bytes as floats do. In a float matrix, row 1 column 2 lies 16 +
    // 8 = 24 bytes in when row-major and 32 + 4 = 36 when column-major.
    unsigned size = variable.type.base == BaseType::Double ? 8 : 4;
    if (variable.type.cls != TypeClass::Matrix) return variable.offset + col * size;
    return variable.rowMajor ? variable.offset + row * 16 + col * size : variable.offset + col * 16 + row * size;
}

void StoreComponent(const VariableInfo& variable, std::uint8_t* buffer, unsigned offset, double value)
{
    // The bytes are copied with memcpy since the address need not be aligned for the type.
    std::uint8_t* at = buffer + offset;
    switch (variable.type.base) {
    case BaseType::Float: {
        float f = static_cast<float>(value);
        std::memcpy(at, &f, 4);
        break;
    }
    case BaseType::Double: std::memcpy(at, &value, 8); break;
    case BaseType::Int: {
        std::int32_t i = static_cast<std::int32_t>(value);
        std::memcpy(at, &i, 4);
        break;
    }
    case BaseType::UInt: {
        // Goes through int64 because converting a negative double straight to unsigned is
        // undefined; -1 becomes 4294967295.
        std::uint32_t u = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
        std::memcpy(at, &u, 4);
        break;
    }
    case BaseType::Bool: {
        std::uint32_t b = value != 0 ? 1 : 0;
        std::memcpy(at, &b, 4);
        break;
    }
    default: break;
    }
}

double LoadComponent(const VariableInfo& variable, const std::uint8_t* buffer, unsigned offset)
{
    const std::uint8_t* at = buffer + offset;
    switch (variable.type.base) {
    case BaseType::Float: {
        float f;
        std::memcpy(&f, at, 4);
        return f;
    }
    case BaseType::Double: {
        double d;
        std::memcpy(&d, at, 8);
        return d;
    }
    case BaseType::Int: {
        std::int32_t i;
        std::memcpy(&i, at, 4);
        return i;
    }
    case BaseType::UInt:
    case BaseType::Bool: {
        std::uint32_t u;
        std::memcpy(&u, at, 4);
        return u;
    }
    default: return 0;
    }
}

// Values come row by row. Surplus values are ignored, and if there are too few, the remaining
// components keep their old bytes. In a matrix with 3 columns, value 4 goes to row 1, column 1.
template <class T>
void StoreComponents(const VariableInfo& variable, std::uint8_t* buffer, const T* values, unsigned count)
{
    const VariableInfo& target = FirstElement(variable);
    if (!target.type.IsNumeric()) return;
    unsigned components = target.type.cls == TypeClass::Matrix ? target.type.Components() : target.type.cols;
    for (unsigned i = 0; i < components && i < count; ++i)
        StoreComponent(target, buffer, ComponentOffset(target, i / target.type.cols, i % target.type.cols),
                       static_cast<double>(values[i]));
}

// Writes values into the numeric leaves of a node in declaration order.
void StoreFlattened(const VariableInfo& node, std::uint8_t* buffer, const std::vector<double>& values, std::size_t& next)
{
    // next is shared by the whole recursion, so a second array element goes on where the first
    // stopped. Leaves left over when the values run out are not written.
    if (!node.children.empty()) {
        for (const VariableInfo& child : node.children) StoreFlattened(child, buffer, values, next);
        return;
    }
    if (!node.type.IsNumeric()) return;
    for (unsigned row = 0; row < node.type.rows; ++row)
        for (unsigned col = 0; col < node.type.cols; ++col)
            if (next < values.size()) StoreComponent(node, buffer, ComponentOffset(node, row, col), values[next++]);
}

} // namespace

void StoreFloats(const VariableInfo& variable, std::uint8_t* buffer, const float* values, unsigned count)
{
    StoreComponents(variable, buffer, values, count);
}

void StoreInts(const VariableInfo& variable, std::uint8_t* buffer, const int* values, unsigned count)
{
    StoreComponents(variable, buffer, values, count);
}

void StoreMatrix(const VariableInfo& variable, std::uint8_t* buffer, const float* rowMajor4x4)
{
    const VariableInfo& target = FirstElement(variable);
    if (target.type.cls != TypeClass::Matrix) return;
    // The source is 4 wide whatever the target's size: a 3x3 matrix reads indices 0-2, 4-6 and
    // 8-10.
    for (unsigned row = 0; row < target.type.rows; ++row)
        for (unsigned col = 0; col < target.type.cols; ++col)
            StoreComponent(target, buffer, ComponentOffset(target, row, col), rowMajor4x4[row * 4 + col]);
}

void StoreInitialValues(const VariableInfo& variable, std::uint8_t* buffer, const std::vector<double>& values)
{
    std::size_t next = 0;
    StoreFlattened(variable, buffer, values, next);
}

// Returns components row by row whichever way they are stored; a non-numeric variable gives an
// empty vector.
std::vector<double> LoadValues(const VariableInfo& variable, const std::uint8_t* buffer)
{
    const VariableInfo& target = FirstElement(variable);
    std::vector<double> values;
    if (!target.type.IsNumeric()) return values;
    for (unsigned row = 0; row < target.type.rows; ++row)
        for (unsigned col = 0; col < target.type.cols; ++col)
            values.push_back(LoadComponent(target, buffer, ComponentOffset(target, row, col)));
    return values;
}

} // namespace HalvaneFX
