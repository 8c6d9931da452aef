#pragma once
// The overlay buttons of the scene's two modes. The tour's set: the eye, the
// pause and resume buttons, the web-site logo and the three full pictures
// the tour centres in turn (the logo splash, the splash and the outro); the
// interactive set: the six settings buttons and the web-site logo. The
// web-site logo keeps to the view's top right corner.
#include "ui/GLButton.h"

class OverlayButtons {
public:
    // The tour's full pictures, as bits of a set.
    enum Picture : unsigned { kLogoSplash = 1, kSplash = 2, kOutro = 4 };

    // Each empties the list and adds its set.
    void BuildTourButtons();
    void BuildInteractiveButtons();
    // Places the web-site logo for the current viewport.
    void LayoutButtons();
    // Centres a picture of the tour's set in the viewport, shown fully
    // opaque; nothing while the interactive set is shown.
    void Centre(Picture picture);
    void Hide(unsigned pictures);
    // The pause button while running, the resume button while paused.
    void ShowPaused(bool paused);

    GLButtonList& List() { return m_list; }

private:
    GLButton* PictureButton(Picture picture) const;

    GLButtonList m_list;
    // Owned by the list; null while the other set is shown.
    GLButton* m_webSite = nullptr;
    GLButton* m_pause = nullptr;
    GLButton* m_resume = nullptr;
    GLButton* m_logoSplash = nullptr;
    GLButton* m_splash = nullptr;
    GLButton* m_outro = nullptr;
};
