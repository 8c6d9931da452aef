/*
 * Evaluates an integer expression straight from a token range by recursive descent, without
 * building a tree. Control runs from Conditional through the binary precedence levels to Unary and
 * Primary, which starts again at Conditional inside parentheses. The methods share one cursor,
 * pos_, that moves past a token once it is accepted and also tells Fail which line to name. Errors
 * leave as CompileError.
 */
#include <HalvaneFX/ConstantExpression.h>

#include <HalvaneFX/CompileError.h>

#include <cctype>

namespace HalvaneFX {

bool ParseIntegerLiteral(const std::string& text, std::int64_t& value)
{
    std::size_t end = text.size();
    // Strips any run of u and l suffixes; text made of nothing else is refused.
    while (end > 0 && (text[end - 1] == 'u' || text[end - 1] == 'U' || text[end - 1] == 'l' || text[end - 1] == 'L'))
        --end;
    if (end == 0) return false;
    int base = 10;
    std::size_t start = 0;
    // "0x" without digits fails this length test, falls to the octal case and is refused at the
    // 'x'. A lone "0" stays decimal.
    if (end > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (end > 1 && text[0] == '0') {
        base = 8;
        start = 1;
    }
    std::uint64_t result = 0;
    for (std::size_t i = start; i < end; ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = 10 + c - 'a';
        else return false;
        // Refuses digits outside the base, such as the 8 in "08" or the a in "1a".
        if (digit >= base) return false;
        // For "0x1F" this gives 1, then 1 * 16 + 15 = 31. Being unsigned, the sum wraps on
        // overflow instead of being undefined.
        result = result * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    value = static_cast<std::int64_t>(result);
    return true;
}

namespace {

// Holds references to the caller's tokens, resolver and file name, so it must not outlive the call
// that created it.
class Evaluator {
public:
    Evaluator(const std::vector<Token>& tokens, std::size_t begin, std::size_t end, const IdentifierValue& identifiers,
              const std::string& fileName, unsigned fallbackLine)
        : tokens_(tokens), pos_(begin), end_(end), identifiers_(identifiers), fileName_(fileName),
          fallbackLine_(fallbackLine)
    {
    }

    std::int64_t Run()
    {
        if (pos_ >= end_) Fail("expected an expression");
        std::int64_t value = Conditional();
        // Leftover tokens mean the range held more than one expression, as in "1 2".
        if (pos_ < end_) Fail("unexpected '" + tokens_[pos_].text + "' in constant expression");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& message) const
    {
        // With the cursor past the last token there is no line to take, hence the fallback.
        unsigned line = pos_ < end_ ? tokens_[pos_].where.line : fallbackLine_;
        throw CompileError(fileName_, line, message);
    }

    bool Accept(const char* op)
    {
        if (pos_ < end_ && tokens_[pos_].kind == TokenKind::Punctuator && tokens_[pos_].text == op) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::int64_t Conditional()
    {
        std::int64_t condition = Binary(0);
        if (!Accept("?")) return condition;
        // Both branches are parsed whichever is chosen, since their tokens must be consumed.
        // Recursing here makes ?: group to the right.
        std::int64_t whenTrue = Conditional();
        if (!Accept(":")) Fail("expected ':' in conditional expression");
        std::int64_t whenFalse = Conditional();
        return condition ? whenTrue : whenFalse;
    }

    // Binary operators by precedence level, loosest first.
    std::int64_t Binary(int level)
    {
        static const std::vector<std::vector<const char*>> levels = {
            {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
            {"*", "/", "%"},
        };
        if (level == static_cast<int>(levels.size())) return Unary();
        // Operands come from the next tighter level, so in "1 + 2 * 3" the right side of + is
        // already 6. The loop folds to the left: "10 - 3 - 2" becomes 7, then 5.
        std::int64_t left = Binary(level + 1);
        while (true) {
            const char* matched = nullptr;
            for (const char* op : levels[level])
                if (Accept(op)) {
                    matched = op;
                    break;
                }
            if (!matched) return left;
            // Accept has moved past the operator, so its own position is one back; Apply needs it
            // for error lines.
            std::size_t opPos = pos_ - 1;
            std::int64_t right = Binary(level + 1);
            left = Apply(matched, left, right, opPos);
        }
    }

    std::int64_t Apply(const std::string& op, std::int64_t a, std::int64_t b, std::size_t opPos)
    {
        if (op == "||") return a || b;
        if (op == "&&") return a && b;
        if (op == "|") return a | b;
        if (op == "^") return a ^ b;
        if (op == "&") return a & b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b;
        if (op == ">=") return a >= b;
        // Shifts as unsigned, which is defined for negative values, and masks the count to 0..63:
        // 1 << 65 gives 2.
        if (op == "<<") return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << (b & 63));
        if (op == ">>") return a >> (b & 63);
        if (op == "+") return a + b;
        if (op == "-") return a - b;
        if (op == "*") return a * b;
        if (b == 0) {
            // Moves the cursor back to the operator so that Fail names its line rather than that
            // of the token after the divisor.
            pos_ = opPos;
            Fail("division by zero in constant expression");
        }
        return op == "/" ? a / b : a % b;
    }

    std::int64_t Unary()
    {
        // Recursion applies prefix operators from the innermost outwards: "-~1" is -(-2), so 2.
        if (Accept("-")) return -Unary();
        if (Accept("+")) return Unary();
        if (Accept("!")) return !Unary();
        if (Accept("~")) return ~Unary();
        return Primary();
    }

    std::int64_t Primary()
    {
        // Guards the direct read of tokens_[pos_] below; Accept checks the range for itself.
        if (pos_ >= end_) Fail("expected an operand");
        if (Accept("(")) {
            std::int64_t value = Conditional();
            if (!Accept(")")) Fail("expected ')'");
            return value;
        }
        const Token& token = tokens_[pos_];
        if (token.kind == TokenKind::Number) {
            std::int64_t value;
            if (!ParseIntegerLiteral(token.text, value))
                Fail("'" + token.text + "' is not an integer constant");
            ++pos_;
            return value;
        }
        if (token.kind == TokenKind::Identifier) {
            std::int64_t value = 0;
            // An empty resolver is tested first because calling an empty std::function throws. The
            // cursor moves on after success, so a failure names the identifier's line.
            if (!identifiers_ || !identifiers_(token, value)) Fail("'" + token.text + "' is not a constant");
            ++pos_;
            return value;
        }
        Fail("unexpected '" + token.text + "' in constant expression");
    }

    const std::vector<Token>& tokens_;
    std::size_t pos_;
    std::size_t end_;
    const IdentifierValue& identifiers_;
    const std::string& fileName_;
    unsigned fallbackLine_;
};

} // namespace

std::int64_t EvaluateIntegerExpression(const std::vector<Token>& tokens, std::size_t begin, std::size_t end,
                                       const IdentifierValue& identifiers, const std::string& fileName,
                                       unsigned fallbackLine)
{
    // The evaluator lives for this one expression, which keeps its references valid.
    return Evaluator(tokens, begin, end, identifiers, fileName, fallbackLine).Run();
}

} // namespace HalvaneFX
