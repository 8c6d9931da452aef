#pragma once
// A cloud puff: a spinning, camera-facing billboard with a radius, a cell of
// the deck's 4 x 4 puff atlas (0: the plain puff texture) and a lit colour
// whose alpha is the puff's opacity. Puffs are lit on the CPU: the colour
// they are drawn with weights the lit colour by the stream's phase function
// and adds the sky's ambient light.
#include <Welkara/Color.h>
#include <Welkara/Extension/Billboard.h>

#include <cstdint>

namespace Welkara {

class BillboardBufferProvider;
class RandomNumberGenerator;
class ThreadCameraStreamData;

class Metaball : public Billboard {
public:
    // Diagonal of a unit cell: a voxel's puff covers its cell's corners.
    static constexpr float kDiagonal = 1.4142f;

    Metaball() = default;

    // The billboard of 2 x radius across in the slot; the lit colour turns white.
    void Initialize(float radius, float maxSpinRate, std::uint8_t atlasIndex, float spinAngle, float spinRate,
                    bool shaderLayout, const BillboardBufferSlot& slot);
    // For a puff made without a billboard: a billboard of radius x
    // kDiagonal, spinning at random when asked (else angle and rate 1e-6),
    // in a slot from the provider (without one, Attach gives it its slot
    // later). Nothing when the puff has its billboard already.
    void InitializeBillboard(float radius, float maxSpinRate, std::uint8_t atlasIndex, bool spin,
                             RandomNumberGenerator* random, bool shaderLayout, BillboardBufferProvider* provider);
    // The puff has its billboard's settings (a slot or not).
    bool HasBillboard() const { return radius_ > 0.0f; }
    // A slot from the provider for a puff whose billboard has none yet.
    void AttachSlot(BillboardBufferProvider* provider);

    // The colour to draw: lit, the lit colour weighted by the phase function
    // between the light and the eye's view of the puff plus the ambient light
    // (ambientLight scaled by ambient), varied per puff by up to the randomness and kept under the stream's
    // brightest puff colour; unlit, the lit colour under the phase function at
    // 1, clamped.
    void ComputeColor(bool lit, double randomness, const Color& ambientLight, float ambient,
                      ThreadCameraStreamData* stream);

    // Limited to 1.
    void SetOpacity(double opacity);
    void SetLitColor(float r, float g, float b);
    const Color& GetLitColor() const { return litColor_; }
    float GetRadius() const { return radius_; }
    float GetMaxSpinRate() const { return maxSpinRate_; }
    std::uint8_t GetAtlasIndex() const { return atlasIndex_; }

private:
    float radius_ = 0.0f;
    float maxSpinRate_ = 0.0f;
    Color litColor_{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint8_t atlasIndex_ = 0;
};

} // namespace Welkara
