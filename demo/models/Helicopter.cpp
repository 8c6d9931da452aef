/*
 * Animates the model from the demo clock: wobble, descent and the spinning propeller nodes are
 * functions of time. Draw sets the pose and the rotor wash first, and Model3D::Draw then calls
 * back the node and texture hooks while it draws. The model is built without a display list, since
 * a compiled list would freeze the propeller.
 */
#include "Helicopter.h"

#include "gl/DemoGL.h"
#include "base/DemoClock.h"

#include <Marova/RotorWash.h>
#include <Marova/Vector3.h>

#include <assimp/scene.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double kRotorDiameter = 10.0;
constexpr float kRotorDegreesPerSecond = 92880.0f;
constexpr double kHoverHeight = 15.0; // the descent levels off here
constexpr float kDescentTimeConstant = 3.0f;
constexpr double kDownwashSpeed = 20.0;

} // namespace

Helicopter::Helicopter(Marova::Ocean* ocean)
    : Model3D("DemoResources/mi24.3ds", 0.0508f, true, false, true), ocean_(ocean)
{
    if (ocean_)
        rotorWash_ = new Marova::RotorWash(ocean_, kRotorDiameter, true, true);
    tint_[0] = tint_[1] = tint_[2] = 0.8f;
    mipmaps_ = false;
}

Helicopter::~Helicopter()
{
    delete rotorWash_;
}

void Helicopter::StartDescent()
{
    descending_ = true;
    descentStartTime_ = static_cast<float>(DemoClock());
    descentStartHeight_ = position_[1];
}

// The height reached so far stays, as it lives in startPosition_.
void Helicopter::ResetAnimation()
{
    cameraGliding_ = false;
    descending_ = false;
}

void Helicopter::Draw(bool mirrored)
{
    const float t = static_cast<float>(DemoClock());
    // Stays within 2 degrees either way, the sum of the three amplitudes.
    const float wobble = static_cast<float>(std::sin(t) + std::cos(2.0 * t) * 0.5 + std::sin(5.0 * t) * 0.5);
    pitch_ = wobble;
    roll_ = wobble;
    // The height above 15 m decays exponentially: from 75 m, 3 s later it is 60 * 0.37 + 15, about
    // 37 m.
    if (descending_)
        startPosition_[1] =
            std::exp((t - descentStartTime_) / -kDescentTimeConstant) * (descentStartHeight_ - kHoverHeight) + kHoverHeight;

    // A hidden helicopter (parked after its step) blows on no water: its
    // rings would be timed on the scene's clock while the sea, not drawn,
    // stands still.
    if (rotorWashActive_ && IsVisible()) {
        // Made again after a hidden or switched-off spell deleted it.
        if (!rotorWash_ && ocean_)
            rotorWash_ = new Marova::RotorWash(ocean_, kRotorDiameter, true, true);
        if (rotorWash_)
            rotorWash_->Update(Marova::Vector3(startPosition_[0], startPosition_[1], startPosition_[2]),
                Marova::Vector3(0, -1, 0), kDownwashSpeed, t);
    } else if (rotorWash_) {
        delete rotorWash_;
        rotorWash_ = nullptr;
    }
    Model3D::Draw(mirrored);
}

// Leaves out the meshes of these two nodes; their children are still drawn.
bool Helicopter::AcceptNode(const aiNode* node)
{
    const char* name = node->mName.C_Str();
    return std::strcmp(name, "MAINROTOR") != 0 && std::strcmp(name, "TAILROTOR") != 0;
}

bool Helicopter::TransformNode(const aiNode* node)
{
    if (std::strncmp(node->mName.C_Str(), "Propeller", 9) != 0)
        return false;
    const float seconds = static_cast<float>(DemoClock() - creationTime_);
    // The remainder keeps the angle below one turn: 0.01 s gives 928.8, drawn as 208.8 degrees.
    glRotatef(std::fmod(seconds * kRotorDegreesPerSecond, 360.0f), 0.0f, 0.0f, 1.0f);
    return true;
}

std::string Helicopter::MapTextureName(const std::string& texturePath)
{
    return Model3D::MapTextureName(texturePath == "ROTOR.JPG" ? "rotor.tga" : texturePath);
}
