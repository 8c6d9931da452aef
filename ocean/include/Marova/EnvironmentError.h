#pragma once
// Results of Environment::Initialize.

namespace Marova {

enum EnvironmentError {
    SUCCEEDED = 0,
    CONFIG_LOAD_FAILED = 1,   // Marova.config could not be loaded
    NULL_RESOURCE_LOADER = 2, // no resource loader was given
    NO_DEVICE = 3,            // a Direct3D type without a usable device
    OPENGL_INIT_FAILED = 4,   // the OpenGL environment object failed to initialise
    INVALID_ARGUMENT = 5,     // a coordinate system or renderer type outside its enumeration
    OCEANS_EXIST = 6          // oceans made from the environment still exist (delete them first)
};

} // namespace Marova
