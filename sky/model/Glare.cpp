#include <Welkara/Glare.h>

#include <Welkara/Configuration.h>
#include <Welkara/MathFunctions.h>

#include <algorithm>

namespace Welkara {

Glare::Glare(GlareResources* resources, bool spinLayout, const BillboardBufferSlot& slot) : resources_(resources)
{
    Initialize(GetEpsilon(), GetEpsilon(), 0.0f, spinLayout, slot);
}

void Glare::SetToneMappedLuminance(double toneMapped)
{
    double cap = 1.5;
    Configuration::GetDouble("glare-luminance-cap", cap);
    intensity_ = static_cast<float>(std::max(0.0, std::min(toneMapped, cap) - 1.0));
}

void Glare::SetSourcePosition(const double xyz[3])
{
    for (int k = 0; k < 3; ++k) source_[k] = xyz[k];
    const float position[3] = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
    SetPosition(position);
}

bool Glare::IsCulled(const double planes[6][4]) const
{
    for (int p = 0; p < 6; ++p) {
        const double* n = planes[p];
        if (n[0] * source_[0] + n[1] * source_[1] + n[2] * source_[2] + n[3] < 0.0) return true;
    }
    return false;
}

} // namespace Welkara
