#pragma once
// How the scene starts its threads: a function that starts one running the
// given work and throws what std::thread throws when it cannot (the
// process's thread limit), so that tests can refuse starts.
#include <functional>
#include <thread>

using StartThread = std::function<std::thread(std::function<void()>)>;

// `start`, or std::thread itself when it is empty.
inline StartThread ThreadStarter(StartThread start)
{
    if (start)
        return start;
    return [](std::function<void()> run) { return std::thread(std::move(run)); };
}
