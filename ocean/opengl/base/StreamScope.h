#pragma once
// The stream an OpenGL renderer operation works with: the host's when it
// passed one, else the environment's immediate stream.
#include <Marova/Stream.h>

#include "EnvironmentOpenGL.h"

namespace Marova {

class Environment;

class StreamScope {
public:
    StreamScope(const Environment* environment, Stream* hostStream)
    {
        if (hostStream) {
            stream_ = hostStream;
            return;
        }
        environmentGL_ = EnvironmentGL::Get(environment);
        stream_ = environmentGL_ ? environmentGL_->GetStream() : nullptr;
    }

    // Null only when there was no host stream and no OpenGL environment.
    Stream* GetStream() const { return stream_; }
    // Set only when the immediate stream was chosen.
    EnvironmentGL* GetEnvironmentGL() const { return environmentGL_; }

private:
    EnvironmentGL* environmentGL_ = nullptr;
    Stream* stream_ = nullptr;
};

} // namespace Marova
