/*
 * Carries a compile error both as one formatted line, returned by what(), and as separate file,
 * line and message for callers that need the parts.
 */
#pragma once
// A compile error at a place in the source: "name(line): error: message".
#include <stdexcept>
#include <string>

namespace HalvaneFX {

class CompileError : public std::runtime_error {
public:
    CompileError(std::string file, unsigned line, const std::string& message)
        : std::runtime_error(Format(file, line, message)), file_(std::move(file)), line_(line), message_(message)
    {
    }

    const std::string& File() const { return file_; }
    unsigned Line() const { return line_; }
    const std::string& Message() const { return message_; }

    // Static because the constructor calls it before the members exist; ("a.fx", 12, "bad") gives
    // "a.fx(12): error: bad".
    static std::string Format(const std::string& file, unsigned line, const std::string& message)
    {
        return file + "(" + std::to_string(line) + "): error: " + message;
    }

private:
    std::string file_;
    unsigned line_;
    std::string message_;
};

} // namespace HalvaneFX
