#pragma once
// The cached constant locations of one shader program, in a fixed order of
// names. -1 means not looked up or absent; the Direct3D back-ends keep every
// location at -1 and the draws then set constants by name.

namespace Welkara {

class Renderer;

// One GetConstantLocation per name, in order, into out.
void LookUpConstantLocations(Renderer* renderer, void* program, const char* const* names, int count, int* out);

template <int N>
class ConstantLocationArray {
public:
    static constexpr int kCount = N;

    ConstantLocationArray() { Reset(); }

    void Reset()
    {
        for (int& location : location_) location = -1;
    }

    int Get(int constant) const { return location_[constant]; }
    const int* GetLocations() const { return location_; }

protected:
    void LookUp(Renderer* renderer, void* program, const char* const* names)
    {
        LookUpConstantLocations(renderer, program, names, N, location_);
    }

private:
    int location_[N];
};

} // namespace Welkara
