#include "ControlMapFile.h"

#include <cstdio>

void ControlMapFile::Write(const std::string& text)
{
    if (m_path.empty() || m_written == text)
        return;
    // Whole or not at all: written under another name first.
    const std::string partial = m_path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (!file)
        return;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) == 0 && written && std::rename(partial.c_str(), m_path.c_str()) == 0)
        m_written = text;
}
