/*
 * Stores a cloud's three extents, which are zero until SetSize is called, and hands them back in
 * the order x, z, y.
 */
#include "StratocumulusCloud.h"

namespace Welkara {

StratocumulusCloud::StratocumulusCloud(CloudDeck* layer, double randomValue) : Cloud(layer, randomValue) {}

void StratocumulusCloud::GetSize(double* sizeX, double* sizeZ, double* sizeY) const
{
    *sizeX = sizeX_;
    *sizeZ = sizeZ_;
    *sizeY = sizeY_;
}

void StratocumulusCloud::SetSize(double sizeX, double sizeZ, double sizeY)
{
    sizeX_ = sizeX;
    sizeZ_ = sizeZ;
    sizeY_ = sizeY;
}

} // namespace Welkara
