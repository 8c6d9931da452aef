/*
 * Gathers, per thread, why back-ends were declined while an FFTChoice is alive. The constructor
 * makes the object current and the destructor restores the outer one, so nested choices must end
 * in reverse order.
 */
#include "FFTChoice.h"

#include "base/LogMessage.h"

namespace Marova {

namespace {

thread_local FFTChoice* t_choice = nullptr;

} // namespace

FFTChoice::FFTChoice() : outer_(t_choice)
{
    t_choice = this;
}

FFTChoice::~FFTChoice()
{
    t_choice = outer_;
}

void FFTChoice::ReportChoice(const char* backEnd) const
{
    std::string line = std::string("(INFO) Using ") + backEnd;
    // A colon precedes the first reason and semicolons the rest, as in "(INFO) Using FFTIPP: no
    // CUDA run time."
    const char* separator = ": ";
    for (const Refusal& refusal : refusals_) {
        line += separator + refusal.reason;
        separator = "; ";
    }
    LogMessage((line + ".").c_str());
}

void FFTChoice::ReportRefusals() const
{
    for (const Refusal& refusal : refusals_) LogMessage(refusal.message.c_str());
}

void ReportRefusal(const char* message, const char* reason)
{
    if (t_choice)
        t_choice->refusals_.push_back({message, reason});
    else
        LogMessage(message);
}

} // namespace Marova
