#pragma once
// A modal box drawn over the frame. DoModal runs until the box is ended and
// gives its result; the frame keeps the view paused meanwhile.
class CMainFrame;

class CDialog {
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    virtual ~CDialog() = default;

    int DoModal(CMainFrame& owner);

    virtual const char* Caption() const = 0;
    // The box's controls for one frame (ImGui, inside the box's window).
    virtual void DrawContents() = 0;
    // Enter and Escape.
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }

    void Open();
    void EndDialog(int result);
    bool IsOpen() const { return m_open; }
    int Result() const { return m_result; }

private:
    bool m_open = false;
    int m_result = 0;
};
