/*
 * Stands in for a real scene and draws nothing. SetUp and the input calls append to one list,
 * which keeps their order, while Render and ClampCamera only raise counters.
 */
#include "support/RecordingScene.h"

#include <GL/gl.h>

#include <algorithm>

void PrintTo(const SceneCall& call, std::ostream* out)
{
    *out << call.name << '(' << call.first << ", " << call.second << ')';
}

RecordingScene::Matrix RecordingScene::Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

bool RecordingScene::SetUp(const SceneSetup& setup)
{
    calls.push_back({"SetUp", double(setup.width), double(setup.height)});
    return true;
}

bool RecordingScene::Render()
{
    ++renders;
    // Replaces whatever modelview matrix was current, so a caller reading it back gets exactly the
    // chosen one.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelview.data());
    return true;
}

void RecordingScene::ClampCamera(double&, double& y, double&) const
{
    // The method is const, hence the mutable counter. It counts calls, including those that leave
    // y unchanged.
    ++clamps;
    y = std::max(y, floorHeight);
}

std::vector<SceneCall> RecordingScene::CallsNamed(const std::string& name) const
{
    std::vector<SceneCall> named;
    for (const SceneCall& call : calls)
        if (call.name == name)
            named.push_back(call);
    return named;
}
