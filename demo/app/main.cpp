#include "CHalvaneApp.h"

int main(int argc, char** argv)
{
    CHalvaneApp app;
    return app.Run(argc, argv);
}
