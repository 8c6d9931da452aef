#pragma once
// Splits source text into tokens: comments removed, backslash-newline joins
// lines, a Newline token ends every logical line, and a NUL character ends
// the text (loaded sources carry one).
#include <HalvaneFX/Token.h>

#include <string>
#include <vector>

namespace HalvaneFX {

// fileName is used in error messages; tokens carry fileIndex. Lines count from
// firstLine.
std::vector<Token> Lex(const std::string& text, const std::string& fileName, unsigned fileIndex,
                       unsigned firstLine = 1);

} // namespace HalvaneFX
