#pragma once
// The frame's settings commands. Each one puts the scene in interactive mode
// (also when the dialog is then cancelled), fills the dialog from the scene's
// getter, runs it modally and, on OK only, hands its fields to the scene's
// setter.
#include "ui/CDialog.h"

class SceneControls;

void RunWindCommand(SceneControls& scene, const RunDialog& run);
void RunTimeCommand(SceneControls& scene, const RunDialog& run);
void RunLocationCommand(SceneControls& scene, const RunDialog& run);
void RunCumulusCommand(SceneControls& scene, const RunDialog& run);
void RunStratusCommand(SceneControls& scene, const RunDialog& run);
void RunCirrusCommand(SceneControls& scene, const RunDialog& run);
