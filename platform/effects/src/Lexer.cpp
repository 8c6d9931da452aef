/*
 * Turns source text into a flat token list that keeps line ends as tokens and records where each
 * token began. One left-to-right pass drops comments and blanks, leaving only a spaceBefore flag
 * on the token that follows. Backslash-newline splices are removed during the scan, yet the line
 * counter still advances over them, so positions follow the physical lines. An unterminated
 * comment or quoted literal stops the scan with a CompileError.
 */
#include <HalvaneFX/Lexer.h>

#include <HalvaneFX/CompileError.h>

#include <cctype>
#include <cstring>

namespace HalvaneFX {

namespace {

// The first match wins, so a longer spelling must come before its own prefixes: with "<" ahead of
// "<<=", the text "<<=" would split into three tokens.
const char* const kPunctuators[] = {
    "<<=", ">>=", "...", "##", "::", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
    "+=",  "-=",  "*=",  "/=", "%=", "&=", "|=", "^=", "->", "{",  "}",  "[",  "]",  "(",  ")",
    "<",   ">",   ";",   ":",  ",",  ".",  "?",  "+",  "-",  "*",  "/",  "%",  "&",  "|",  "^",
    "~",   "!",   "=",   "#",
};

// The cast matters because std::isalpha and std::isalnum are undefined for negative values, which
// a plain char can hold for bytes above 127.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Good for one Run only, since that moves the tokens out and leaves pos_ at the end. The file name
// is held by reference and must outlive the scanner.
class Scanner {
public:
    Scanner(const std::string& text, const std::string& fileName, unsigned fileIndex, unsigned firstLine)
        : fileName_(fileName), fileIndex_(fileIndex), line_(firstLine)
    {
        // Text from the first NUL onward is dropped, so a '\0' from Peek can only mean the end of
        // input.
        std::size_t end = text.find('\0');
        text_ = end == std::string::npos ? text : text.substr(0, end);
    }

    std::vector<Token> Run()
    {
        bool space = false;
        while (true) {
            SkipSplices();
            if (pos_ >= text_.size()) break;
            char c = text_[pos_];
            if (c == '\n') {
                // Emitted before line_ is raised, so the token belongs to the line it ends.
                Emit(TokenKind::Newline, "\n", line_, false);
                ++pos_;
                ++line_;
                space = false;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
                space = true;
                continue;
            }
            // Stops at the newline without consuming it, so the main loop still emits a Newline
            // token. Because Advance skips splices, a comment ending in a backslash runs on into
            // the next line.
            if (c == '/' && Peek(1) == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') Advance();
                space = true;
                continue;
            }
            if (c == '/' && Peek(1) == '*') {
                unsigned startLine = line_;
                pos_ += 2;
                while (true) {
                    if (pos_ >= text_.size()) throw CompileError(fileName_, startLine, "unterminated comment");
                    if (text_[pos_] == '*' && Peek(1) == '/') {
                        pos_ += 2;
                        break;
                    }
                    if (text_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                space = true;
                continue;
            }
            // Saved before scanning, because a splice inside the token moves line_ on and the
            // token must report where it starts.
            unsigned line = line_;
            std::string spelling;
            TokenKind kind;
            if (IsIdentifierStart(c)) {
                kind = TokenKind::Identifier;
                while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) spelling += Advance();
            } else if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
                kind = TokenKind::Number;
                spelling = ScanNumber();
            } else if (c == '"' || c == '\'') {
                kind = TokenKind::String;
                spelling = ScanQuoted(c);
            } else {
                kind = TokenKind::Punctuator;
                spelling = ScanPunctuator();
            }
            Emit(kind, spelling, line, space);
            space = false;
        }
        // Guarantees that the list ends in a Newline, even for empty text, so consumers can read
        // up to one without a special case for the last line.
        if (tokens_.empty() || tokens_.back().kind != TokenKind::Newline) Emit(TokenKind::Newline, "\n", line_, false);
        return std::move(tokens_);
    }

private:
    char Peek(std::size_t ahead) const
    {
        // Looks past line splices, so "/\<newline>/" is still a comment.
        std::size_t p = pos_;
        for (std::size_t seen = 0;; ++p) {
            while (p + 1 < text_.size() && text_[p] == '\\' && (text_[p + 1] == '\n' || text_[p + 1] == '\r')) {
                p += text_[p + 1] == '\r' && p + 2 < text_.size() && text_[p + 2] == '\n' ? 3 : 2;
            }
            if (p >= text_.size()) return '\0';
            if (seen == ahead) return text_[p];
            ++seen;
        }
    }

    void SkipSplices()
    {
        // Loops because several splices may follow one another. A backslash not followed by a line
        // end is left in place as an ordinary character.
        while (pos_ + 1 < text_.size() && text_[pos_] == '\\') {
            if (text_[pos_ + 1] == '\n') {
                pos_ += 2;
            } else if (text_[pos_ + 1] == '\r' && pos_ + 2 < text_.size() && text_[pos_ + 2] == '\n') {
                pos_ += 3;
            } else {
                return;
            }
            ++line_;
        }
    }

    // Skipping splices after each character leaves pos_ on the next real one, so a name broken
    // across two lines is collected as a single spelling.
    char Advance()
    {
        char c = text_[pos_++];
        if (c == '\n') ++line_;
        SkipSplices();
        return c;
    }

    std::string ScanNumber()
    {
        std::string spelling;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (IsIdentifierChar(c) || c == '.') {
                spelling += Advance();
            } else if ((c == '+' || c == '-') && !spelling.empty()
                       && (spelling.back() == 'e' || spelling.back() == 'E')
                       && !(spelling.size() > 1 && (spelling[1] == 'x' || spelling[1] == 'X'))) {
                spelling += Advance();
            } else {
                break;
            }
        }
        return spelling;
    }

    std::string ScanQuoted(char quote)
    {
        unsigned line = line_;
        std::string spelling(1, Advance());
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n')
                throw CompileError(fileName_, line, "missing terminating " + std::string(1, quote) + " character");
            char c = Advance();
            spelling += c;
            // The character after a backslash is taken without comparing it to the quote, so an
            // escaped quote does not end the literal. Escapes stay undecoded in the spelling.
            if (c == '\\' && pos_ < text_.size()) {
                spelling += Advance();
                continue;
            }
            if (c == quote) return spelling;
        }
    }

    std::string ScanPunctuator()
    {
        for (const char* punctuator : kPunctuators) {
            std::size_t length = std::strlen(punctuator);
            if (text_.compare(pos_, length, punctuator) == 0) {
                // No table entry contains a newline, so pos_ can jump ahead without touching
                // line_.
                pos_ += length;
                SkipSplices();
                return punctuator;
            }
        }
        // Stray characters become tokens of their own: skipped sections may
        // hold anything, and the parser reports them where #line puts them.
        return std::string(1, text_[pos_++]);
    }

    void Emit(TokenKind kind, std::string spelling, unsigned line, bool space)
    {
        Token token;
        token.kind = kind;
        token.text = std::move(spelling);
        token.where = {fileIndex_, line};
        token.spaceBefore = space;
        tokens_.push_back(std::move(token));
    }

    std::string text_;
    const std::string& fileName_;
    unsigned fileIndex_;
    std::size_t pos_ = 0;
    unsigned line_;
    std::vector<Token> tokens_;
};

} // namespace

std::vector<Token> Lex(const std::string& text, const std::string& fileName, unsigned fileIndex, unsigned firstLine)
{
    return Scanner(text, fileName, fileIndex, firstLine).Run();
}

} // namespace HalvaneFX
