/*
 * Turns source text into a list of tokens with directives obeyed and macros expanded, and can
 * write such a list back as text. Run lexes the text, cuts it at Newline tokens and either hands a
 * line to Directive or, when the enclosing conditional is active, adds it to pending_. Flush
 * expands the pending tokens in one batch before the next directive and at the end of input, so a
 * macro call may span lines but not a directive. Output tokens carry an index into files_ and a
 * line already adjusted for #line.
 */
#include <HalvaneFX/Preprocessor.h>

#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/ConstantExpression.h>
#include <HalvaneFX/Lexer.h>

#include <algorithm>
#include <deque>
#include <map>

namespace HalvaneFX {

namespace {

// Arguments line up with parameters by index. A variadic macro has one more argument slot after
// them for __VA_ARGS__, which is not listed in parameters.
struct Macro {
    bool functionLike = false;
    bool variadic = false;
    std::vector<std::string> parameters;
    std::vector<Token> body;
};

// A token during expansion, with the macros it may no longer expand.
struct Expanding {
    Token token;
    // Names whose expansion produced this token. With '#define foo foo + 1', the inner foo carries
    // foo here and is output as it stands instead of expanding without end.
    std::vector<std::string> hidden;

    bool Hides(const std::string& name) const
    {
        return std::find(hidden.begin(), hidden.end(), name) != hidden.end();
    }
};

// State of one #if group that is still open. When parentActive is false no branch of the group can
// become active, whatever its condition says.
struct Conditional {
    bool parentActive;
    bool active;
    // Set once a branch has been active, which keeps later #elif and #else branches off.
    bool taken;
    bool sawElse;
    unsigned line;
};

// Handles one source: call Define as needed, then Run once. Run moves output_ and files_ into its
// result, so the object cannot take a second text.
class Preprocessor {
public:
    Preprocessor(const std::string& sourceName) { files_.push_back(sourceName); }

    // Makes an object-like macro: the whole definition text becomes the body, so a parameter list
    // cannot be given this way. A later definition of the same name replaces the earlier one.
    void Define(const MacroDefinition& definition)
    {
        Macro macro;
        for (Token& token : Lex(definition.definition, files_[0], 0))
            if (token.kind != TokenKind::Newline) macro.body.push_back(std::move(token));
        macros_[definition.name] = std::move(macro);
    }

    PreprocessedSource Run(const std::string& text)
    {
        std::vector<Token> tokens = Lex(text, files_[0], 0);
        std::size_t pos = 0;
        while (pos < tokens.size()) {
            // Looks for the Newline that closes the line. The scan has no other stop, so it relies
            // on Lex ending its list with a Newline.
            std::size_t end = pos;
            while (tokens[end].kind != TokenKind::Newline) ++end;
            std::vector<Token> line(tokens.begin() + static_cast<std::ptrdiff_t>(pos),
                                    tokens.begin() + static_cast<std::ptrdiff_t>(end));
            // Kept without the #line shift, because LineFrom computes a new shift from the
            // physical line.
            unsigned physicalLine = tokens[end].where.line;
            pos = end + 1;
            if (!line.empty() && line[0].Is("#")) {
                // Earlier text must be expanded with the macros in force before this directive,
                // since #define or #undef may change them. A call still missing its ')' at this
                // point is reported as unterminated.
                Flush();
                Directive(line, physicalLine);
            } else if (Active()) {
                for (Token& token : line) {
                    // Shifted now, while the #line that governs this line is still in force;
                    // expansion comes later.
                    Place(token);
                    pending_.push_back(std::move(token));
                }
            }
        }
        Flush();
        if (!conditionals_.empty())
            throw CompileError(files_[conditionals_.back().file], conditionals_.back().line, "unterminated conditional directive");
        return {std::move(output_), std::move(files_)};
    }

private:
    // Adds the file index at the opening directive, since #line may have changed currentFile_ by
    // the time the group is found unterminated.
    struct OpenConditional : Conditional {
        unsigned file;
    };

    // The innermost group is enough, because its active flag already takes in the groups around
    // it.
    bool Active() const { return conditionals_.empty() || conditionals_.back().active; }

    // Applies #line: physical lines map to the lines and file #line gave.
    void Place(Token& token) const
    {
        token.where.line = static_cast<unsigned>(static_cast<long>(token.where.line) + lineShift_);
        token.where.file = currentFile_;
    }

    // Applies the #line shift itself, so it must be given a physical line and not one that went
    // through Place.
    [[noreturn]] void Fail(unsigned physicalLine, const std::string& message) const
    {
        throw CompileError(files_[currentFile_], static_cast<unsigned>(static_cast<long>(physicalLine) + lineShift_),
                           message);
    }

    // Conditionals are handled before the Active check, because nesting has to be tracked in
    // skipped text too. Other directives in skipped text are ignored, even unknown ones.
    void Directive(std::vector<Token>& line, unsigned physicalLine)
    {
        if (line.size() == 1) return;  // null directive
        const Token& nameToken = line[1];
        const std::string& name = nameToken.text;
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            OpenConditional entry;
            entry.parentActive = Active();
            entry.sawElse = false;
            entry.line = static_cast<unsigned>(static_cast<long>(physicalLine) + lineShift_);
            entry.file = currentFile_;
            bool value = false;
            // In skipped text the condition is not evaluated and cannot raise an error, but the
            // entry is still pushed so that its #endif finds a match.
            if (entry.parentActive) {
                if (name == "if") {
                    value = EvaluateCondition(line, physicalLine);
                } else {
                    if (line.size() < 3 || line[2].kind != TokenKind::Identifier)
                        Fail(physicalLine, "#" + name + " needs a macro name");
                    // One comparison serves both forms: for #ifndef with an undefined name, false
                    // == false gives true.
                    value = (macros_.count(line[2].text) != 0) == (name == "ifdef");
                }
            }
            entry.active = entry.parentActive && value;
            entry.taken = entry.active;
            conditionals_.push_back(entry);
            return;
        }
        if (name == "elif" || name == "else" || name == "endif") {
            if (conditionals_.empty()) Fail(physicalLine, "#" + name + " without #if");
            OpenConditional& entry = conditionals_.back();
            if (name == "endif") {
                conditionals_.pop_back();
                return;
            }
            if (entry.sawElse) Fail(physicalLine, "#" + name + " after #else");
            if (name == "else") {
                entry.sawElse = true;
                entry.active = entry.parentActive && !entry.taken;
            } else {
                // The order of the operands matters: with the parent off or a branch already
                // taken, the #elif condition is not evaluated.
                entry.active = entry.parentActive && !entry.taken && EvaluateCondition(line, physicalLine);
            }
            // For '#if 0', '#elif 1', '#else', taken goes false, true, true, so the #else branch
            // stays off.
            entry.taken = entry.taken || entry.active;
            return;
        }
        if (!Active()) return;
        if (name == "define") return DefineFrom(line, physicalLine);
        if (name == "undef") {
            if (line.size() < 3 || line[2].kind != TokenKind::Identifier) Fail(physicalLine, "#undef needs a macro name");
            macros_.erase(line[2].text);
            return;
        }
        if (name == "line") return LineFrom(line, physicalLine);
        if (name == "error") {
            std::string text;
            for (std::size_t i = 2; i < line.size(); ++i) text += (i > 2 && line[i].spaceBefore ? " " : "") + line[i].text;
            Fail(physicalLine, "#error " + text);
        }
        if (name == "include")
            Fail(physicalLine, "#include is not available: the source was compiled without an include handler");
        // Accepted but dropped; their tokens do not reach the output.
        if (name == "pragma" || name == "warning") return;
        Fail(physicalLine, "unknown preprocessor directive #" + name);
    }

    // Whatever follows the name, or the parameter list, becomes the body, which may be empty. An
    // existing macro of the same name is replaced without an error.
    void DefineFrom(const std::vector<Token>& line, unsigned physicalLine)
    {
        if (line.size() < 3 || line[2].kind != TokenKind::Identifier) Fail(physicalLine, "#define needs a macro name");
        const std::string& name = line[2].text;
        if (name == "defined") Fail(physicalLine, "'defined' cannot be a macro name");
        Macro macro;
        std::size_t pos = 3;
        // The '(' must touch the name. '#define F(x) x' has a parameter, while '#define F (x)' is
        // object-like with the body '(x)'.
        if (pos < line.size() && line[pos].Is("(") && !line[pos].spaceBefore) {
            macro.functionLike = true;
            ++pos;
            while (true) {
                if (pos >= line.size()) Fail(physicalLine, "unterminated parameter list of macro '" + name + "'");
                if (line[pos].Is(")")) {
                    ++pos;
                    break;
                }
                // After the first entry a comma must come first. In '(a,)' the comma is consumed
                // and the ')' then fails the identifier test below.
                if (!macro.parameters.empty() || macro.variadic) {
                    if (!line[pos].Is(",")) Fail(physicalLine, "expected ',' in the parameters of macro '" + name + "'");
                    ++pos;
                }
                if (pos < line.size() && line[pos].Is("...")) {
                    macro.variadic = true;
                    ++pos;
                    continue;
                }
                if (pos >= line.size() || line[pos].kind != TokenKind::Identifier || macro.variadic)
                    Fail(physicalLine, "bad parameter list of macro '" + name + "'");
                macro.parameters.push_back(line[pos++].text);
            }
        }
        macro.body.assign(line.begin() + static_cast<std::ptrdiff_t>(pos), line.end());
        macros_[name] = std::move(macro);
    }

    void LineFrom(std::vector<Token>& line, unsigned physicalLine)
    {
        std::int64_t number = 0;
        if (line.size() < 3 || line[2].kind != TokenKind::Number || !ParseIntegerLiteral(line[2].text, number) || number < 1)
            Fail(physicalLine, "#line needs a positive line number");
        if (line.size() > 3) {
            if (line[3].kind != TokenKind::String || line[3].text[0] != '"') Fail(physicalLine, "#line file name must be a string");
            std::string file = line[3].text.substr(1, line[3].text.size() - 2);
            auto found = std::find(files_.begin(), files_.end(), file);
            // For a new name found is end(), so the index equals the current size, the slot
            // push_back fills next. It has to be computed before push_back, which may invalidate
            // found.
            currentFile_ = static_cast<unsigned>(found - files_.begin());
            if (found == files_.end()) files_.push_back(file);
        }
        lineShift_ = number - static_cast<long>(physicalLine) - 1;
    }

    bool EvaluateCondition(const std::vector<Token>& line, unsigned physicalLine)
    {
        // defined X and defined(X) are decided before any expansion.
        std::vector<Token> resolved;
        for (std::size_t i = 2; i < line.size(); ++i) {
            if (!line[i].Is("defined")) {
                resolved.push_back(line[i]);
                continue;
            }
            bool parenthesised = i + 1 < line.size() && line[i + 1].Is("(");
            std::size_t nameAt = i + (parenthesised ? 2 : 1);
            if (nameAt >= line.size() || line[nameAt].kind != TokenKind::Identifier
                || (parenthesised && (nameAt + 1 >= line.size() || !line[nameAt + 1].Is(")"))))
                Fail(physicalLine, "'defined' needs a macro name");
            Token value = line[i];
            value.kind = TokenKind::Number;
            // Expanding first would replace the name by its body and leave nothing to look up.
            value.text = macros_.count(line[nameAt].text) ? "1" : "0";
            resolved.push_back(value);
            // Stops on the last token of the test, and the loop's increment steps past it. For
            // 'defined(A)' starting at index 2, the name is at 4 and i becomes 5.
            i = nameAt + (parenthesised ? 1 : 0);
        }
        std::vector<Token> expanded = Expand(resolved);
        unsigned shownLine = static_cast<unsigned>(static_cast<long>(physicalLine) + lineShift_);
        // Directive tokens do not go through Place, so their lines are still physical here.
        for (Token& token : expanded) token.where.line = shownLine;
        // Sees the identifiers left after expansion: true counts as 1 and other names as 0, so an
        // undefined name is not an error.
        IdentifierValue zeroOrBool = [](const Token& identifier, std::int64_t& value) {
            value = identifier.text == "true" ? 1 : 0;
            return true;
        };
        return EvaluateIntegerExpression(expanded, 0, expanded.size(), zeroOrBool, files_[currentFile_], shownLine) != 0;
    }

    void Flush()
    {
        if (pending_.empty()) return;
        std::vector<Token> expanded = Expand(pending_);
        for (Token& token : expanded) output_.push_back(std::move(token));
        pending_.clear();
    }

    // A macro's replacement goes back to the front of the queue and is scanned again together with
    // the input after it. A body that ends in the name of a function-like macro can therefore take
    // its '(' from the text after the call.
    std::vector<Token> Expand(const std::vector<Token>& input)
    {
        std::deque<Expanding> queue;
        for (const Token& token : input) queue.push_back({token, {}});
        std::vector<Token> out;
        while (!queue.empty()) {
            Expanding item = std::move(queue.front());
            queue.pop_front();
            auto found = item.token.kind == TokenKind::Identifier ? macros_.find(item.token.text) : macros_.end();
            if (found == macros_.end() || item.Hides(item.token.text)) {
                out.push_back(std::move(item.token));
                continue;
            }
            const Macro& macro = found->second;
            // The replacement inherits the names hidden from the macro token and adds the macro
            // itself. With A defined as B and B as A, A becomes B, then A again, which is now
            // hidden and is output.
            std::vector<std::string> hidden = item.hidden;
            hidden.push_back(item.token.text);
            std::vector<Token> replacement;
            if (!macro.functionLike) {
                replacement = macro.body;
            } else {
                // Without a '(' after it, the name of a function-like macro is ordinary text.
                if (queue.empty() || !queue.front().token.Is("(")) {
                    out.push_back(std::move(item.token));
                    continue;
                }
                std::vector<std::vector<Token>> arguments = CollectArguments(queue, item.token, macro);
                replacement = Substitute(macro, arguments, item.token);
            }
            // The replacement is placed where the macro was used, not where it was defined.
            for (Token& token : replacement) token.where = item.token.where;
            if (!replacement.empty()) replacement.front().spaceBefore = item.token.spaceBefore;
            // Pushed from last to first, so the first replacement token ends up at the front.
            for (auto it = replacement.rbegin(); it != replacement.rend(); ++it) queue.push_front({*it, hidden});
        }
        return out;
    }

    // Consumes the call up to its matching ')' and returns exactly as many arguments as the macro
    // expects, or throws. The caller has checked that the queue starts with '('.
    std::vector<std::vector<Token>> CollectArguments(std::deque<Expanding>& queue, const Token& name, const Macro& macro)
    {
        queue.pop_front();  // (
        std::vector<std::vector<Token>> arguments(1);
        int depth = 0;
        while (true) {
            if (queue.empty())
                throw CompileError(files_[name.where.file], name.where.line,
                                   "unterminated argument list of macro '" + name.text + "'");
            Token token = std::move(queue.front().token);
            queue.pop_front();
            // Tested before depth changes: at depth 0 this ')' closes the call, while a deeper one
            // belongs to an argument.
            if (token.Is(")") && depth == 0) break;
            if (token.Is("(")) ++depth;
            if (token.Is(")")) --depth;
            // Commas in nested parentheses do not split. For '(a, ...)' called with (1, 2, 3), the
            // first comma splits; there are then 2 arguments against 1 parameter, so the second
            // comma stays in the variadic argument.
            bool separates = token.Is(",") && depth == 0
                             && !(macro.variadic && arguments.size() > macro.parameters.size());
            if (separates) arguments.emplace_back();
            else arguments.back().push_back(std::move(token));
        }
        std::size_t expected = macro.parameters.size() + (macro.variadic ? 1 : 0);
        // The list starts with one empty argument, so 'F()' for a macro without parameters must be
        // brought down to zero.
        if (arguments.size() == 1 && arguments[0].empty() && expected == 0) arguments.clear();
        // Lets the variadic part be left out: for '(a, ...)', F(1) gets an empty second argument.
        if (macro.variadic && arguments.size() == macro.parameters.size()) arguments.emplace_back();
        if (arguments.size() != expected)
            throw CompileError(files_[name.where.file], name.where.line,
                               "macro '" + name.text + "' takes " + std::to_string(expected) + " arguments, given "
                                   + std::to_string(arguments.size()));
        return arguments;
    }

    int ParameterIndex(const Macro& macro, const Token& token) const
    {
        if (token.kind != TokenKind::Identifier) return -1;
        for (std::size_t i = 0; i < macro.parameters.size(); ++i)
            if (macro.parameters[i] == token.text) return static_cast<int>(i);
        if (macro.variadic && token.text == "__VA_ARGS__") return static_cast<int>(macro.parameters.size());
        return -1;
    }

    // Inserts the arguments first and resolves '##' in a second pass. Parameters next to '#' or
    // '##' use the argument as written; elsewhere it is expanded first. With N defined as 4, '#x'
    // for N gives "N" while a plain x gives 4.
    std::vector<Token> Substitute(const Macro& macro, const std::vector<std::vector<Token>>& arguments, const Token& name)
    {
        std::vector<Token> result;
        const std::vector<Token>& body = macro.body;
        for (std::size_t i = 0; i < body.size(); ++i) {
            const Token& token = body[i];
            if (token.Is("#") && i + 1 < body.size() && ParameterIndex(macro, body[i + 1]) >= 0) {
                Token text = token;
                text.kind = TokenKind::String;
                // The ++i also consumes the parameter name after '#'.
                text.text = "\"" + Spell(arguments[static_cast<std::size_t>(ParameterIndex(macro, body[++i]))]) + "\"";
                result.push_back(text);
                continue;
            }
            int parameter = ParameterIndex(macro, token);
            bool pasted = (i + 1 < body.size() && body[i + 1].Is("##")) || (i > 0 && body[i - 1].Is("##"));
            if (parameter >= 0) {
                const std::vector<Token>& argument = arguments[static_cast<std::size_t>(parameter)];
                std::vector<Token> inserted = pasted ? argument : Expand(argument);
                if (!inserted.empty()) inserted.front().spaceBefore = token.spaceBefore;
                result.insert(result.end(), inserted.begin(), inserted.end());
            } else {
                result.push_back(token);
            }
        }
        // Token pasting.
        for (std::size_t i = 0; i < result.size(); ++i) {
            if (!result[i].Is("##")) continue;
            if (i == 0 || i + 1 >= result.size())
                throw CompileError(files_[name.where.file], name.where.line, "'##' cannot start or end a macro");
            std::string joined = result[i - 1].text + result[i + 1].text;
            std::vector<Token> lexed = Lex(joined, files_[name.where.file], name.where.file);
            // Lex adds a closing Newline, so a size of two means the joined text is one token, as
            // when x and 1 give x1.
            if (lexed.size() != 2)
                throw CompileError(files_[name.where.file], name.where.line, "pasting gives '" + joined + "', not one token");
            lexed[0].spaceBefore = result[i - 1].spaceBefore;
            result[i - 1] = lexed[0];
            result.erase(result.begin() + static_cast<std::ptrdiff_t>(i), result.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            // Steps back so that the token now at i is examined next. 'a ## b ## c' becomes 'ab ##
            // c' and then abc.
            --i;
        }
        return result;
    }

    static std::string Spell(const std::vector<Token>& tokens)
    {
        std::string text;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (i > 0 && tokens[i].spaceBefore) text += ' ';
            for (char c : tokens[i].text) {
                // Keeps a string argument intact inside the new literal: "a" is spelled \"a\".
                if (tokens[i].kind == TokenKind::String && (c == '"' || c == '\\')) text += '\\';
                text += c;
            }
        }
        return text;
    }

    std::map<std::string, Macro> macros_;
    std::vector<OpenConditional> conditionals_;
    // Token locations index this list, so entries are appended and keep their positions. Entry 0
    // is the source name.
    std::vector<std::string> files_;
    unsigned currentFile_ = 0;
    // Added to a physical line to get the reported one; it can be negative.
    long lineShift_ = 0;
    std::vector<Token> pending_;
    std::vector<Token> output_;
};

} // namespace

// Predefined macros are added in order, so the last one wins for a repeated name. The source can
// still #undef or redefine them.
PreprocessedSource Preprocess(const std::string& text, const std::string& sourceName,
                              const std::vector<MacroDefinition>& predefined)
{
    Preprocessor preprocessor(sourceName);
    for (const MacroDefinition& definition : predefined) preprocessor.Define(definition);
    return preprocessor.Run(text);
}

// Keeps each token on its recorded line by writing newlines for small gaps and a #line directive
// where the position jumps.
std::string RenderTokens(const PreprocessedSource& source)
{
    std::string text;
    unsigned file = 0;
    unsigned line = 1;  // line the next written text lands on
    bool lineStarted = false;
    bool first = true;
    for (const Token& token : source.tokens) {
        bool moved = first || token.where.file != file || token.where.line < line || token.where.line > line + 8;
        first = false;
        if (moved) {
            if (lineStarted) text += '\n';
            std::string name = source.files[token.where.file];
            text += "#line " + std::to_string(token.where.line) + " \"" + name + "\"\n";
            file = token.where.file;
            line = token.where.line;
            lineStarted = false;
        }
        while (line < token.where.line) {
            text += '\n';
            ++line;
            lineStarted = false;
        }
        // Tokens on one line are separated even if the source had no space, so that neighbours
        // such as two '+' tokens do not merge.
        if (lineStarted) text += ' ';
        text += token.text;
        lineStarted = true;
    }
    text += '\n';
    return text;
}

} // namespace HalvaneFX
