#pragma once
// Command ids shared by the menu, the overlay buttons and the command maps
// that handle them.
constexpr int kIdSetWind = 32772;
constexpr int kIdChangeViewpoint = 32773;
constexpr int kIdSetTime = 32790;
constexpr int kIdSetLocation = 32791;
constexpr int kIdEditCumulus = 32792;
constexpr int kIdEditStratus = 32793;
constexpr int kIdEditCirrus = 32794;
constexpr int kIdVisitWebSite = 32796;
constexpr int kIdPauseDemo = 32798;
constexpr int kIdResumeDemo = 32799;
constexpr int kIdAppAbout = 57664;
constexpr int kIdAppExit = 57665;

// Every command the frame and the application handle, in the order the
// table of demo/README.md names them.
constexpr int kCommandIds[] = {kIdAppExit,   kIdAppAbout, kIdVisitWebSite, kIdChangeViewpoint,
                               kIdSetWind,   kIdSetTime,  kIdSetLocation,  kIdEditCumulus,
                               kIdEditStratus, kIdEditCirrus, kIdPauseDemo, kIdResumeDemo};

// String ids of the texts the frame shows.
constexpr int kIdsIdleMessage = 57345;
constexpr int kIdIndicatorCaps = 59137;
constexpr int kIdIndicatorNum = 59138;
constexpr int kIdIndicatorScroll = 59139;
