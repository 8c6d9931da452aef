#pragma once
// DevIL's allocations, routed through here so that a failed load can free
// what DevIL loses: its PNG reader drops a block (the rows' pointers) each
// time libpng stops at damaged data.
namespace D3DCommon {

// Before ilInit, once for the process.
void RouteDevILMemory();

// Notes the blocks DevIL allocates on this thread from construction until
// Stop. Some of them DevIL keeps, so only a load that failed may free them:
// FreeLost, once the image has been deleted, frees those still held.
class DevILAllocations {
public:
    DevILAllocations();
    ~DevILAllocations();
    DevILAllocations(const DevILAllocations&) = delete;
    DevILAllocations& operator=(const DevILAllocations&) = delete;

    void Stop();
    void FreeLost();
};

} // namespace D3DCommon
