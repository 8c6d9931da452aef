#pragma once
// What the program makes of its command line beyond the fields: a view size
// it cannot open ends the start with a line per argument at fault, naming
// the sizes it can; arguments it does not know are named in one line
// listing those it does, and the program runs on.
#include "CCustomCommandLineInfo.h"
#include "view/FrameLayout.h"

#include <string>

namespace CommandLineChecks {

// The smallest view the overlay buttons, captions and dialogs fit in.
constexpr int kMinViewWidth = 320;
constexpr int kMinViewHeight = 240;
// SDL opens no window wider or higher than 16384 pixels, and the window
// adds the menu and status bars to the view's height.
constexpr int kMaxViewWidth = 16384;
constexpr int kMaxViewHeight = 16384 - FrameLayout::kMenuBarHeight - FrameLayout::kStatusBarHeight;

// The process's status when the command line asks for what cannot be.
constexpr int kBadArgumentsStatus = 2;

// Why the view the command line asks for cannot be opened, a line per
// argument at fault; empty when it can, or when no size was asked for (the
// window opens maximised).
std::string ViewSizeProblems(const CCustomCommandLineInfo& commandLine);

// One line naming the arguments ignored and the ones the program knows;
// empty when none was ignored.
std::string IgnoredArgumentsNotice(const CCustomCommandLineInfo& commandLine);

} // namespace CommandLineChecks
