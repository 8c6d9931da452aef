#pragma once
#include "Model3D.h"

namespace Marova {
class Ocean;
class RotorWash;
} // namespace Marova

// A hovering helicopter that wobbles, can descend towards 15 m, spins its
// main rotor and pushes the water down with its rotor wash (also while
// hidden).
class Helicopter : public Model3D {
public:
    explicit Helicopter(Marova::Ocean* ocean);
    ~Helicopter() override;
    void Draw(bool mirrored) override;

    void StartDescent();
    void ResetAnimation();
    void SetRotorWashActive(bool active) { rotorWashActive_ = active; }

protected:
    bool AcceptNode(const aiNode* node) override;
    bool TransformNode(const aiNode* node) override;
    std::string MapTextureName(const std::string& texturePath) override;
    bool ForceTwoSided(const aiMaterial*) override { return true; }

private:
    bool descending_ = false;
    float descentStartTime_ = 0.0f;
    double descentStartHeight_ = 0.0;
    Marova::RotorWash* rotorWash_ = nullptr;
    Marova::Ocean* ocean_;
    bool rotorWashActive_ = true;
};
