#pragma once
// The FFT factory's account of its choice. A back-end passed over because of
// what the machine lacks (no CUDA device, no OpenCL run time, an OpenCL
// device that is a CPU) is normal on most machines, so while a choice is
// under way such refusals only add their reason to the one line that names
// the back-end chosen. Outside a choice (a host calling LoadDLL or
// IsCompatible itself) they are logged as they come.
#include <string>
#include <vector>

namespace Marova {

class FFTChoice {
public:
    // Gathers the refusals of this thread until it goes.
    FFTChoice();
    ~FFTChoice();
    FFTChoice(const FFTChoice&) = delete;
    FFTChoice& operator=(const FFTChoice&) = delete;

    // "(INFO) Using <backEnd>." or, with reasons, "(INFO) Using <backEnd>:
    // <reason>; <reason>."
    void ReportChoice(const char* backEnd) const;
    // Logs the refusals' own messages (before a warning that no module
    // served).
    void ReportRefusals() const;

private:
    friend void ReportRefusal(const char* message, const char* reason);

    struct Refusal {
        std::string message;
        std::string reason;
    };
    std::vector<Refusal> refusals_;
    FFTChoice* outer_;
};

// A back-end declined for a reason of the machine's: the reason joins the
// choice under way on this thread; without one the message is logged.
void ReportRefusal(const char* message, const char* reason);

} // namespace Marova
