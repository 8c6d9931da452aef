#pragma once
// A pass of the decks as the façade builds one, for tests that draw a deck
// themselves: the stream's camera unless another is given, no sky.
#include <Welkara/Extension/CloudPass.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace WelkaraTest {

inline Welkara::CloudPass DeckPass(int pass, const Welkara::Vector3& direction, const Welkara::Color& direct,
                                   Welkara::ThreadCameraStreamData* stream,
                                   const Welkara::FrameContext* context = nullptr, Welkara::Camera* camera = nullptr,
                                   Welkara::ViewPositionSource* view = nullptr)
{
    Welkara::CloudPass record;
    record.pass = pass;
    record.lightDirection = direction;
    record.light.direct = direct;
    record.context = context;
    record.camera = record.cullCamera = camera ? camera : stream->GetCamera();
    record.viewPosition = view;
    record.stream = stream;
    return record;
}

} // namespace WelkaraTest
