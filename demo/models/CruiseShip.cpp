/*
 * Feeds a wake generator with the ship's motion while the ship is visible, then lets Model3D::Draw
 * move and draw it. The constructor sets up the wake only when there is an ocean; without one the
 * ship is just a moving model. The ship owns the generator but not the ocean.
 */
#include "CruiseShip.h"

#include "base/DemoClock.h"

#include <Marova/BowSprayEmitter.h>
#include <Marova/Vector3.h>
#include <Marova/WakeGenerator.h>
#include <Marova/WakeGeneratorParameters.h>

CruiseShip::CruiseShip(Marova::Ocean* ocean)
    : Model3D("DemoResources/Cruise_Ship_2.3DS", 0.3048f, true, true, true), ocean_(ocean)
{
    // Model3D::Draw measures the distance travelled from this moment.
    creationTime_ = DemoClock();
    if (ocean_) {
        Marova::WakeGeneratorParameters parameters;
        parameters.spraysEnabled = true;
        parameters.bowSprayOffset = 200;
        Marova::BowSprayEmitter emitter;
        emitter.count = 1;
        emitter.velocityScale = 1.0;
        emitter.sprayArgument = 1.0;
        parameters.bowSprayEmitters.push_back(emitter);
        parameters.bowOffset = 200;
        parameters.bowWaveScale = 1.5;
        parameters.bowWaveMaximum = -1;
        parameters.sternOffset = -150;
        parameters.length = 340;
        parameters.beam = 40;
        parameters.draft = 10;
        parameters.propWashEnabled = true;
        parameters.propWashFadeTime = 60;
        parameters.hullSprayCount = 20;
        parameters.hullSprayStart = 170;
        parameters.hullSprayEnd = -180;
        parameters.hullSprayVelocityScale = 1.0;
        parameters.hullSprayArgument = 1.0;
        parameters.hullSprayHeight = 0;
        wake_ = new Marova::WakeGenerator(ocean_, parameters);
    }
    // Turns only the drawn hull; movement and wake follow direction_, which has to be set to
    // match.
    heading_ = 180.0;
}

CruiseShip::~CruiseShip()
{
    delete wake_;
}

void CruiseShip::Draw(bool mirrored)
{
    // The wake follows where the ship was at its last draw.
    if (visible_ && wake_)
        wake_->Update(Marova::Vector3(position_[0], position_[1], position_[2]),
            Marova::Vector3(direction_[0], direction_[1], direction_[2]), speed_, static_cast<float>(DemoClock()), false);
    Model3D::Draw(mirrored);
}
