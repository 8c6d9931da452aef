#pragma once
// A scene that records what the view asks of it, in order. Its Render leaves
// a chosen modelview matrix behind, as a real scene leaves its camera's, and
// its clamp keeps the camera at or above a floor height.
#include "scene/Scene.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

struct SceneCall {
    std::string name;
    double first = 0.0;
    double second = 0.0;

    bool operator==(const SceneCall& other) const
    {
        return name == other.name && first == other.first && second == other.second;
    }
};
void PrintTo(const SceneCall& call, std::ostream* out);

class RecordingScene : public Scene {
public:
    // Column-major, as glLoadMatrixd takes it.
    using Matrix = std::array<double, 16>;
    static Matrix Identity();

    bool SetUp(const SceneSetup& setup) override;
    bool Render() override;

    bool IsInteractive() const override { return interactive; }
    void ClampCamera(double& x, double& y, double& z) const override;
    void AdjustGamma(double delta) override { calls.push_back({"AdjustGamma", delta}); }
    void AdjustTurbidity(double delta) override { calls.push_back({"AdjustTurbidity", delta}); }
    void OnKeyUp(int virtualKey) override { calls.push_back({"OnKeyUp", static_cast<double>(virtualKey)}); }
    void OnMouseDown(int x, int y) override { calls.push_back({"OnMouseDown", double(x), double(y)}); }
    void OnMouseMove(int x, int y) override { calls.push_back({"OnMouseMove", double(x), double(y)}); }
    void OnMouseUp(int x, int y) override { calls.push_back({"OnMouseUp", double(x), double(y)}); }
    void ForceRelight() override { calls.push_back({"ForceRelight"}); }

    // The calls named so, in order.
    std::vector<SceneCall> CallsNamed(const std::string& name) const;

    bool interactive = false;
    double floorHeight = 0.0;
    Matrix modelview = Identity(); // what Render leaves
    int renders = 0;
    mutable int clamps = 0;
    std::vector<SceneCall> calls; // every call but Render, ClampCamera and the camera's
};
