// A host program built against the installed packages: both umbrella headers
// compile together and both libraries link and answer.
#include <Marova/Marova.h>
#include <Welkara/Welkara.h>

#include <cmath>
#include <cstdio>

int main()
{
    Marova::Configuration::Set("consumer-check", "0.5");
    double oceanValue = 0.0;
    Marova::Configuration::GetDouble("consumer-check", &oceanValue);

    Welkara::Configuration::Set("consumer-check", "2.5");
    double skyValue = 0.0;
    Welkara::Configuration::GetDouble("consumer-check", skyValue);

    Welkara::Vector3 v(3.0, 0.0, 4.0);
    v.Normalize();

    const bool ok = oceanValue == 0.5 && skyValue == 2.5 && std::fabs(v.z - 0.8) < 1e-12;
    std::printf("package consumer: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
