#pragma once
// Tokens of effect and shader source, with where they came from.
#include <string>

namespace HalvaneFX {

enum class TokenKind { Identifier, Number, String, Punctuator, Newline, End };

struct SourceLocation {
    unsigned file = 0;  // index into the source's file-name table
    unsigned line = 0;
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    SourceLocation where;
    bool spaceBefore = false;  // white space (or a comment) came right before it

    bool Is(const char* spelling) const
    {
        return (kind == TokenKind::Punctuator || kind == TokenKind::Identifier) && text == spelling;
    }
};

} // namespace HalvaneFX
