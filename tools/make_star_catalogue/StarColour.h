#pragma once
// Display colour of a star from its B-V colour index.
//
// 1. Effective temperature from B-V by Ballesteros (2012, EPL 97, 34008):
//    T = 4600 K (1 / (0.92 (B-V) + 1.7) + 1 / (0.92 (B-V) + 0.62)).
// 2. Chromaticity of a black body at T by the cubic-spline fit to the
//    Planckian locus of Kim et al. (2002, US patent 7,024,034), valid from
//    1667 K to 25000 K; T is held within that range.
// 3. xy with Y = 1 to linear sRGB (IEC 61966-2-1 matrix, D65), negative
//    components raised to 0, divided by the largest so the brightest channel
//    is 1, sRGB-encoded and rounded to 0-255.
// Stars without a B-V value are white.
struct StarColour {
    unsigned char red, green, blue;
};

double TemperatureFromBV(double bv);
StarColour ColourFromTemperature(double kelvin);
StarColour ColourFromBV(double bv);
