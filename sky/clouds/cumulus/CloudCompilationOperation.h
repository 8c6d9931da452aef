#pragma once
// A cloud's step that turns its sorted puffs into quad batches; the cloud
// keeps one and runs it whenever its batches must be rebuilt.
#include <Welkara/MemObject.h>

namespace Welkara {

class ThreadCameraStreamData;

class CloudCompilationOperation : public MemObject {
public:
    virtual void Execute(ThreadCameraStreamData* stream) = 0;
    virtual ~CloudCompilationOperation() = default;
};

} // namespace Welkara
