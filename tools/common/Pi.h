#pragma once
// Pi for the generators, to double precision. The libraries count with
// their own nine digits.
constexpr double kPi = 3.14159265358979323846;
