/*
 * Writes a text to a file only when it differs from the last text written successfully. A failed
 * write leaves m_written alone, so the next call tries again, even with the same text.
 */
#include "ControlMapFile.h"

#include <HalvanePlatform/DebugOutput.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void ControlMapFile::Write(const std::string& text)
{
    if (m_path.empty() || m_written == text)
        return;
    // Whole or not at all: written under another name first.
    const std::string partial = m_path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (file) {
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) == 0 && written && std::rename(partial.c_str(), m_path.c_str()) == 0) {
            m_written = text;
            return;
        }
        // Removing the partial file may change errno, which the message below still reads.
        const int error = errno;
        std::remove(partial.c_str());
        errno = error;
    }
    if (!m_failureSaid) {
        m_failureSaid = true;
        Platform::DebugOutput("Halvane: couldn't write the control map (HALVANE_CONTROL_MAP) to " + m_path + ": " +
            std::strerror(errno) + "\n");
    }
}
