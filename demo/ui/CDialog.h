#pragma once
// A modal box drawn over the frame. DoModal runs it through the frame's
// runner until the box is ended and gives its result; the frame keeps the
// view paused meanwhile.
//
// A box may show a message box of its own over itself (OK only); what the
// box does next waits until the message is dismissed.
#include <functional>
#include <string>

class CDialog;

// Runs a box modally; its result (CDialog::kIdOk or kIdCancel).
using RunDialog = std::function<int(CDialog&)>;

class CDialog {
public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    // The caption of the message boxes a dialog shows.
    static constexpr const char* kMessageCaption = "Vornis Halvane";

    virtual ~CDialog() = default;

    int DoModal(const RunDialog& run) { return run(*this); }

    virtual const char* Caption() const = 0;
    // The box's controls for one frame (ImGui, inside the box's window).
    virtual void DrawContents() = 0;
    // The controls take the fields' values as the box opens.
    virtual void OnInitDialog() {}
    // OK (Enter) and Cancel (Escape).
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }

    // Opens the box: OnInitDialog runs.
    void Open();
    void EndDialog(int result);
    bool IsOpen() const { return m_open; }
    int Result() const { return m_result; }

    // The message box over the box, if one is shown.
    bool HasMessage() const { return !m_message.empty(); }
    const std::string& Message() const { return m_message; }
    // Its OK: the message goes and the box carries on.
    void DismissMessage();
    // The message box's contents for one frame.
    void DrawMessage();

protected:
    void MessageBox(const std::string& text, std::function<void()> then);
    // OK and Cancel in a row at the bottom of the box.
    void DrawOkCancel();

private:
    bool m_open = false;
    int m_result = 0;
    std::string m_message;
    std::function<void()> m_afterMessage;
};
