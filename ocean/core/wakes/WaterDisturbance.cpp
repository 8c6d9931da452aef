/*
 * Measures travel as the source's running total less the total noted at creation: 50 against 30
 * gives 20.
 */
#include "WaterDisturbance.h"

#include <Marova/WakeGenerator.h>

namespace Marova {

WaterDisturbance::~WaterDisturbance() = default;

double WaterDisturbance::GetDistanceTravelled() const
{
    if (!source) return 0.0;
    const double travelled = source->GetTotalDistance() - distanceAtCreation;
    return travelled > 0.0 ? travelled : 0.0;
}

} // namespace Marova
