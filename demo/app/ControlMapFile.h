#pragma once
// The HALVANE_CONTROL_MAP file: the open modal box's controls as
// ControlMap::Text lists them, rewritten whole whenever they change. It is
// emptied when the program starts, so it exists from then on and never
// holds a list left by an earlier run.
#include <optional>
#include <string>

class ControlMapFile {
public:
    // No file: nothing is written.
    void SetPath(const std::string& path) { m_path = path; }
    // Writes the text unless the file already holds it; the first call
    // always writes. A file that cannot be written is said once, with why.
    void Write(const std::string& text);

private:
    std::string m_path;
    std::optional<std::string> m_written;
    bool m_failureSaid = false;
};
