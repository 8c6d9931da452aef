#pragma once
// Integer constant expressions, as in #if lines and array sizes: literals
// (decimal, octal, hexadecimal, with u/l suffixes), parentheses, unary
// + - ! ~, binary * / % + - << >> < > <= >= == != & ^ | && ||, and ?:.
// Identifiers are resolved by the caller.
#include <HalvaneFX/Token.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace HalvaneFX {

// Resolves an identifier to a value; false makes it an error.
using IdentifierValue = std::function<bool(const Token& identifier, std::int64_t& value)>;

// Evaluates tokens [begin, end) as one expression; errors name fileName and
// the line of the offending token (or of fallbackLine when there is none).
std::int64_t EvaluateIntegerExpression(const std::vector<Token>& tokens, std::size_t begin, std::size_t end,
                                       const IdentifierValue& identifiers, const std::string& fileName,
                                       unsigned fallbackLine);

// Reads an integer literal ("12", "0x1F", "017", "4u"); false when text is not one.
bool ParseIntegerLiteral(const std::string& text, std::int64_t& value);

} // namespace HalvaneFX
