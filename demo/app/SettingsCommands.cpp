/*
 * Runs the modal settings dialogs, each as one round trip between the scene and a dialog's public
 * fields. The getter writes straight into the fields, DoModal lets the user edit them, and the
 * setter reads them back. The caller passes in how a dialog is run, so the commands themselves
 * hold no window code and keep no state between calls.
 */
#include "SettingsCommands.h"

#include "base/SceneControls.h"
#include "ui/CCumulusDialog.h"
#include "ui/CDatePicker.h"
#include "ui/CirrusDialog.h"
#include "ui/LocationDialog.h"
#include "ui/StratusDialog.h"
#include "ui/WindDialog.h"

void RunWindCommand(SceneControls& scene, const RunDialog& run)
{
    scene.SetInteractiveMode(true);
    WindDialog dialog;
    scene.GetWind(dialog.heading, dialog.speed);
    // Until this test passes the edits live in the dialog alone, so leaving it any other way needs
    // no undoing.
    if (dialog.DoModal(run) == CDialog::kIdOk)
        scene.SetWind(dialog.heading, dialog.speed);
}

void RunTimeCommand(SceneControls& scene, const RunDialog& run)
{
    scene.SetInteractiveMode(true);
    CDatePicker dialog;
    // Eight values come out here and go back in the same order below; a field added to one call
    // must be added to the other.
    scene.GetTime(dialog.year, dialog.month, dialog.day, dialog.hour, dialog.minute, dialog.second, dialog.timeZone,
        dialog.daylightSaving);
    if (dialog.DoModal(run) == CDialog::kIdOk)
        scene.SetTime(dialog.year, dialog.month, dialog.day, dialog.hour, dialog.minute, dialog.second,
            dialog.timeZone, dialog.daylightSaving);
}

void RunLocationCommand(SceneControls& scene, const RunDialog& run)
{
    scene.SetInteractiveMode(true);
    // A new dialog for each run: it opens with the scene's present place, not with edits cancelled
    // earlier.
    LocationDialog dialog;
    scene.GetLocation(dialog.latitude, dialog.longitude);
    if (dialog.DoModal(run) == CDialog::kIdOk)
        scene.SetLocation(dialog.latitude, dialog.longitude);
}

void RunCumulusCommand(SceneControls& scene, const RunDialog& run)
{
    scene.SetInteractiveMode(true);
    CCumulusDialog dialog;
    bool optionFlag = false;
    // optionFlag only receives the getter's fifth value. A flag that was on is therefore cleared
    // by OK but left alone by Cancel.
    scene.GetCumulusSettings(dialog.type, dialog.baseAltitude, dialog.size, dialog.coverage, optionFlag,
        dialog.enabled, dialog.precipitationType, dialog.precipitationRate);
    // The dialog has no control for the option flag: it is always handed back off.
    if (dialog.DoModal(run) == CDialog::kIdOk)
        scene.SetCumulusSettings(dialog.type, dialog.baseAltitude, dialog.size, dialog.coverage, false,
            dialog.enabled, dialog.precipitationType, dialog.precipitationRate);
}

void RunStratusCommand(SceneControls& scene, const RunDialog& run)
{
    scene.SetInteractiveMode(true);
    StratusDialog dialog;
    scene.GetStratusSettings(dialog.altitude, dialog.thickness, dialog.coverage, dialog.enabled,
        dialog.precipitationType, dialog.precipitationRate);
    // OK sends all six fields, including those the user did not touch.
    if (dialog.DoModal(run) == CDialog::kIdOk)
        scene.SetStratusSettings(dialog.altitude, dialog.thickness, dialog.coverage, dialog.enabled,
            dialog.precipitationType, dialog.precipitationRate);
}

void RunCirrusCommand(SceneControls& scene, const RunDialog& run)
{
    scene.SetInteractiveMode(true);
    CirrusDialog dialog;
    scene.GetCirrusSettings(dialog.altitude, dialog.enabled);
    if (dialog.DoModal(run) == CDialog::kIdOk)
        scene.SetCirrusSettings(dialog.altitude, dialog.enabled);
}
