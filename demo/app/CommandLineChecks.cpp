/*
 * Turns the parsed command line into messages for the user, and returns them as text without
 * printing or ending anything. Width and height go through the same Problem function, each with
 * its own Side holding the wording and the limits. An empty string means there is nothing to
 * report.
 */
#include "CommandLineChecks.h"

namespace CommandLineChecks {

namespace {

struct Side {
    const char* marker;    // "W:"
    const char* quantity;  // "width"
    const char* adjective; // "wide"
    const char* small;     // "narrow"
    int minimum;
    int maximum;
};

constexpr Side kWidth{"W:", "width", "wide", "narrow", kMinViewWidth, kMaxViewWidth};
constexpr Side kHeight{"H:", "height", "high", "low", kMinViewHeight, kMaxViewHeight};

std::string Range(const Side& side)
{
    return std::to_string(side.minimum) + " to " + std::to_string(side.maximum) + " pixels " + side.adjective;
}

// The problem with one side of the view; empty when it has none.
std::string Problem(const Side& side, const std::string& argument, bool isNumber, int value,
    const std::string& otherArgument)
{
    const std::string line = "Halvane: ";
    // The tests run from missing, through not a number, to out of range, because the value is
    // worth comparing only once the argument is known to hold a number. A width of 200 passes the
    // first two and stops at the minimum of 320, giving "too narrow" with both limits named. The
    // limits themselves are accepted.
    if (argument.empty())
        return line + side.marker + " is missing: " + otherArgument + " asks for a view of its own size, which needs a " +
               side.quantity + " too (" + side.marker + "<pixels>, " + Range(side) + ").";
    if (!isNumber)
        return line + argument + " gives no " + side.quantity + ": the view is " + Range(side) + " (" + side.marker +
               "<pixels>).";
    if (value < side.minimum)
        return line + argument + " is too " + side.small + ": the view is at least " + std::to_string(side.minimum) +
               " pixels " + side.adjective + " (at most " + std::to_string(side.maximum) + ").";
    if (value > side.maximum)
        return line + argument + " is too " + side.adjective + ": the view is at most " + std::to_string(side.maximum) +
               " pixels " + side.adjective + " (at least " + std::to_string(side.minimum) + ").";
    return "";
}

} // namespace

std::string ViewSizeProblems(const CCustomCommandLineInfo& commandLine)
{
    if (!commandLine.sizeGiven)
        return "";
    const std::string width = Problem(kWidth, commandLine.widthArgument, commandLine.widthIsNumber,
        commandLine.clientWidth, commandLine.heightArgument);
    const std::string height = Problem(kHeight, commandLine.heightArgument, commandLine.heightIsNumber,
        commandLine.clientHeight, commandLine.widthArgument);
    // The line break goes in only when both sides have a problem; otherwise joining the two yields
    // the one message, or nothing.
    return width.empty() || height.empty() ? width + height : width + "\n" + height;
}

std::string IgnoredArgumentsNotice(const CCustomCommandLineInfo& commandLine)
{
    if (commandLine.ignoredArguments.empty())
        return "";
    std::string named;
    // Quotes each argument and puts a comma before all but the first: a and b become "a", "b".
    for (const std::string& argument : commandLine.ignoredArguments)
        named += (named.empty() ? "\"" : ", \"") + argument + "\"";
    return "Halvane: ignored " + named + "; the arguments are W:<width> H:<height> (the view's size in pixels), "
           "N:<frames> (end after drawing that many; 0 or less: never) and CG (the sky without GLSL).";
}

} // namespace CommandLineChecks
