/*
 * Builds one of two button sets from tables and keeps plain pointers to the buttons that later
 * calls move, show or hide. Building a set empties the list first, so the pointers have to be set
 * again or nulled in the same call. The calls that change a button test its pointer for null, so
 * those meant for the tour's pictures and pause buttons do nothing in the interactive set.
 */
#include "OverlayButtons.h"

#include "base/CommandIds.h"
#include "gl/DemoGL.h"

#include <string>

namespace {

// Where the overlay pictures are read from.
const std::string kButtonFolder = "DemoResources/";

struct ButtonSpec {
    const char* file;
    int x, y, width, height;
    int command;
    const char* hoverText;
    bool visible;
};

// The caller hands the new button to the list, which owns it from then on.
GLButton* MakeButton(const ButtonSpec& spec)
{
    GLButton* button = new GLButton(kButtonFolder + spec.file);
    button->x = spec.x;
    button->y = spec.y;
    button->width = spec.width;
    button->height = spec.height;
    button->command = spec.command;
    button->hoverText = spec.hoverText;
    button->visible = spec.visible;
    return button;
}

} // namespace

void OverlayButtons::BuildTourButtons()
{
    m_list.Clear();
    // Pause and resume share one place, so only one of them starts visible. Positions of 0, 0 are
    // placeholders for LayoutButtons and Centre to replace.
    const ButtonSpec specs[] = {
        {"view.dds", 10, 10, 64, 64, kIdChangeViewpoint, "Enter interactive mode.", true},
        {"pause.dds", 74, 10, 64, 64, kIdPauseDemo, "Pause demo", true},
        {"play.dds", 74, 10, 64, 64, kIdResumeDemo, "Resume demo", false},
        {"vornis.dds", 0, 0, 128, 64, kIdVisitWebSite, "Visit our website", true},
        {"vornis-logo.dds", 0, 0, 700, 400, kIdVisitWebSite, "", false},
        {"splash.dds", 0, 0, 800, 600, kIdVisitWebSite, "", false},
        {"outro.dds", 0, 0, 800, 600, kIdVisitWebSite, "", false},
    };
    GLButton* made[7];
    for (int i = 0; i < 7; ++i) {
        made[i] = MakeButton(specs[i]);
        m_list.Add(made[i]);
    }
    // These indices follow the order of the table's rows; a row added or moved there needs the
    // same change here.
    m_pause = made[1];
    m_resume = made[2];
    m_webSite = made[3];
    m_logoSplash = made[4];
    m_splash = made[5];
    m_outro = made[6];
    LayoutButtons();
}

void OverlayButtons::BuildInteractiveButtons()
{
    m_list.Clear();
    // The tour-only buttons went with the list.
    m_pause = m_resume = m_logoSplash = m_splash = m_outro = nullptr;
    const ButtonSpec specs[] = {
        {"wind.dds", 10, 10, 64, 64, kIdSetWind, "Set simulated wind speed and direction", true},
        {"time.dds", 106, 10, 64, 64, kIdSetTime, "Set simulated time and date", true},
        {"location.dds", 202, 10, 64, 64, kIdSetLocation, "Set simulated location", true},
        {"cumulus.dds", 298, 10, 64, 64, kIdEditCumulus, "Configure cumulus cloud deck", true},
        {"stratus.dds", 394, 10, 64, 64, kIdEditStratus, "Configure stratus cloud deck", true},
        {"cirrus.dds", 490, 0, 89, 89, kIdEditCirrus, "Configure cirrus cloud deck", true},
        {"vornis.dds", 0, 0, 128, 64, kIdVisitWebSite, "Visit our website", true},
    };
    GLButton* last = nullptr;
    for (const ButtonSpec& spec : specs)
        m_list.Add(last = MakeButton(spec));
    // Takes the row made last, so the web-site logo must stay at the end of the table.
    m_webSite = last;
    LayoutButtons();
}

void OverlayButtons::LayoutButtons()
{
    if (!m_webSite)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The logo's 128 x 64 pixels plus a margin of ten: a 1280 x 720 view puts it at 1142, 646.
    m_webSite->x = viewport[2] - 138;
    m_webSite->y = viewport[3] - 74;
}

GLButton* OverlayButtons::PictureButton(Picture picture) const
{
    switch (picture) {
    case kLogoSplash: return m_logoSplash;
    case kSplash: return m_splash;
    case kOutro: break;
    }
    return m_outro;
}

void OverlayButtons::Centre(Picture picture)
{
    GLButton* splash = PictureButton(picture);
    if (!splash)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A picture 700 wide in a view of 1280 starts at 640 - 350 = 290. One wider than the view gets
    // a negative start and is cut equally on both sides.
    splash->x = static_cast<int>(viewport[2] * 0.5) - static_cast<int>(splash->width * 0.5);
    splash->y = static_cast<int>(viewport[3] * 0.5) - static_cast<int>(splash->height * 0.5);
    splash->visible = true;
    splash->lit = true;
}

// The argument is a sum of Picture bits: 5 hides the logo splash and the outro and leaves the
// splash as it is.
void OverlayButtons::Hide(unsigned pictures)
{
    for (Picture picture : {kLogoSplash, kSplash, kOutro}) {
        GLButton* button = PictureButton(picture);
        if ((pictures & picture) && button)
            button->visible = false;
    }
}

void OverlayButtons::ShowPaused(bool paused)
{
    if (m_pause)
        m_pause->visible = !paused;
    if (m_resume)
        m_resume->visible = paused;
}
