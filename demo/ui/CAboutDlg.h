#pragma once
// The About box: the program's icon, its name and version, and OK.
#include "CDialog.h"

class CAboutDlg : public CDialog {
public:
    static constexpr const char* kCaption = "About Halvane";
    static constexpr const char* kVersionLine = "Vornis Halvane Version 6";

    const char* Caption() const override { return kCaption; }
    void DrawContents() override;
};
