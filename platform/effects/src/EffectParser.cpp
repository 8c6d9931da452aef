/*
 * Parses the preprocessed tokens of an effect into its syntax tree in one forward pass, by
 * recursive descent. Run looks at the next few tokens to choose a parser for structs, typedefs,
 * constant buffers, techniques, variables or functions, and these append to one shared result.
 * Names, typedefs and static constants met on the way are remembered, because later types, array
 * sizes and initializers are read with their help; declaration order therefore matters. Function
 * bodies are skipped, not parsed. The first error throws CompileError with file and line.
 */
#include <HalvaneFX/EffectParser.h>

#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/ConstantExpression.h>
#include <HalvaneFX/TypeNames.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

namespace HalvaneFX {

namespace {

// One list serves variables, struct members and parameters alike. Callers ask for the words they
// care about, and the rest are accepted without effect.
const std::set<std::string> kModifiers = {
    "static", "uniform", "extern", "const", "shared", "groupshared", "volatile", "precise", "row_major",
    "column_major", "snorm", "unorm", "inline", "in", "out", "inout", "linear", "centroid", "nointerpolation",
    "noperspective", "sample", "point", "line", "triangle", "lineadj", "triangleadj",
};

// The modifiers that ParseParameter also records as the input primitive of a geometry shader.
const std::set<std::string> kPrimitives = {"point", "line", "triangle", "lineadj", "triangleadj"};

// The words in front of a type. As a set it forgets their order and merges repeats.
struct Modifiers {
    std::set<std::string> words;
    bool Has(const char* word) const { return words.count(word) != 0; }
};

// Types whose variables may be followed by a block of state assignments.
bool IsStateObject(ObjectKind kind)
{
    return kind == ObjectKind::BlendState || kind == ObjectKind::DepthStencilState
           || kind == ObjectKind::RasterizerState || kind == ObjectKind::SamplerState
           || kind == ObjectKind::SamplerComparisonState || kind == ObjectKind::Sampler;
}

// Types whose initializer is read as a shader expression.
bool IsShaderObject(ObjectKind kind)
{
    return kind == ObjectKind::VertexShader || kind == ObjectKind::PixelShader || kind == ObjectKind::GeometryShader
           || kind == ObjectKind::HullShader || kind == ObjectKind::DomainShader || kind == ObjectKind::ComputeShader;
}

class Parser {
public:
    // The end token borrows the place of the last real token, so an error at the end of input
    // still names a file and line. For empty input the place stays at its default.
    explicit Parser(const PreprocessedSource& source) : tokens_(source.tokens)
    {
        syntax_.files = source.files;
        end_.kind = TokenKind::End;
        end_.text = "end of file";
        if (!tokens_.empty()) end_.where = tokens_.back().where;
    }

    // Reads declarations until the tokens run out, then moves the result out, so a parser instance
    // serves for one run.
    EffectSyntax Run()
    {
        while (Peek().kind != TokenKind::End) {
            if (Accept(";")) continue;
            const Token& token = Peek();
            // Needs three tokens to decide: struct Light { opens a definition, while struct Light
            // key; declares a variable and falls through to the last branch.
            if (token.Is("struct") && Peek(1).kind == TokenKind::Identifier && Peek(2).Is("{")) {
                ParseStruct();
            } else if (token.Is("typedef")) {
                ParseTypedef();
            } else if (token.Is("cbuffer") || token.Is("tbuffer")) {
                ParseCBuffer();
            } else if (token.Is("technique") || token.Is("technique10") || token.Is("technique11")) {
                ParseTechnique();
            } else {
                // -1 means file scope; ParseCBuffer passes the index of its buffer instead.
                ParseDeclarationOrFunction(-1);
            }
        }
        return std::move(syntax_);
    }

private:
    // ---- token access ----

    const Token& Peek(std::size_t ahead = 0) const
    {
        // Looking past the end gives the end token, so lookahead needs no bounds checks in the
        // callers. The references stay usable while parsing goes on, because tokens_ keeps its
        // size and a token is changed in one place only, in ExpectCloseAngle.
        return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end_;
    }

    const Token& Next()
    {
        // At the end of input the position stays put and the end token is returned again.
        const Token& token = Peek();
        if (pos_ < tokens_.size()) ++pos_;
        return token;
    }

    // Consumes the next token if it has this spelling, and otherwise leaves the position alone.
    // Most optional syntax is built on this.
    bool Accept(const char* spelling)
    {
        if (!Peek().Is(spelling)) return false;
        ++pos_;
        return true;
    }

    [[noreturn]] void Fail(const Token& at, const std::string& message) const
    {
        throw CompileError(syntax_.FileName(at.where), at.where.line, message);
    }

    // The context completes the error message, as in: expected ';' after the typedef.
    void Expect(const char* spelling, const char* context)
    {
        if (!Accept(spelling))
            Fail(Peek(), std::string("expected '") + spelling + "' " + context + ", found '" + Peek().text + "'");
    }

    std::string ExpectIdentifier(const char* what)
    {
        if (Peek().kind != TokenKind::Identifier) Fail(Peek(), std::string("expected ") + what + ", found '" + Peek().text + "'");
        return Next().text;
    }

    // Closes a template argument list, splitting ">>".
    void ExpectCloseAngle()
    {
        // In StructuredBuffer<vector<float, 4>> the inner list meets a single >> token. It is
        // rewritten to > without moving on, so the outer list finds its own closing bracket there.
        if (Accept(">")) return;
        if (Peek().Is(">>")) {
            tokens_[pos_].text = ">";
            return;
        }
        Fail(Peek(), "expected '>' to close the template arguments, found '" + Peek().text + "'");
    }

    // Skips a balanced group starting at an opening bracket.
    void SkipBalanced(const char* open, const char* close)
    {
        // Counts the given pair of brackets alone, starting at 1 for the opening one just
        // consumed, and stops behind the matching close. Other brackets inside are passed over
        // unchecked.
        const Token& start = Peek();
        Expect(open, "");
        int depth = 1;
        while (depth > 0) {
            // Reported at the opening bracket, since the end of the file would not help to find
            // the unmatched one.
            if (Peek().kind == TokenKind::End) Fail(start, std::string("unmatched '") + open + "'");
            if (Peek().Is(open)) ++depth;
            else if (Peek().Is(close)) --depth;
            ++pos_;
        }
    }

    // Tokens up to (not including) the first of the stop punctuators at depth 0.
    std::vector<Token> CollectUntil(std::initializer_list<const char*> stops)
    {
        // The stop token is left for the caller, which usually checks it with Expect. Stops inside
        // brackets do not count: with stops , and ; the text {1, 2}, b yields {1, 2}. If the input
        // ends first, the tokens so far are returned and the caller's next check fails.
        std::vector<Token> collected;
        int depth = 0;
        while (Peek().kind != TokenKind::End) {
            const Token& token = Peek();
            // The stops are tested before the depth changes, so a closing bracket can itself be a
            // stop.
            if (depth == 0)
                for (const char* stop : stops)
                    if (token.Is(stop)) return collected;
            if (token.Is("(") || token.Is("[") || token.Is("{")) ++depth;
            if (token.Is(")") || token.Is("]") || token.Is("}")) {
                // A closing bracket without an opening one belongs to the surrounding construct,
                // so it ends the collection even if it is not a stop.
                if (depth == 0) return collected;
                --depth;
            }
            collected.push_back(Next());
        }
        return collected;
    }

    // ---- types ----

    Modifiers ParseModifiers()
    {
        Modifiers modifiers;
        while (Peek().kind == TokenKind::Identifier && kModifiers.count(Peek().text)) {
            // "point", "line" and "triangle" are also geometry-shader primitive words.
            modifiers.words.insert(Next().text);
        }
        return modifiers;
    }

    // Looks ahead without consuming, and accepts the same names as ParseType. It lets a caller
    // report a stray token in its own words before ParseType would fail.
    bool StartsType() const
    {
        const Token& token = Peek();
        if (token.kind != TokenKind::Identifier) return false;
        Type ignored;
        return token.Is("struct") || typedefs_.count(token.text) || syntax_.FindStruct(token.text)
               || LookupBuiltinType(token.text, ignored);
    }

    // Resolves a type name in a fixed order: typedefs, then structs, then built-in types. The word
    // struct in front is optional. Array sizes are not part of the type; they follow the declared
    // name and are read by ParseArrayDimensions.
    Type ParseType()
    {
        const Token& nameToken = Peek();
        if (nameToken.kind != TokenKind::Identifier) Fail(nameToken, "expected a type, found '" + nameToken.text + "'");
        Accept("struct");
        const Token& name = Next();
        auto typedefFound = typedefs_.find(name.text);
        if (typedefFound != typedefs_.end()) return typedefFound->second;
        if (const StructDecl* structure = syntax_.FindStruct(name.text)) {
            Type type;
            type.cls = TypeClass::Struct;
            type.structure = structure;
            type.spelling = name.text;
            return type;
        }
        Type type;
        if (!LookupBuiltinType(name.text, type)) Fail(name, "unknown type '" + name.text + "'");
        // vector<float, 3> sets 3 columns and matrix<float, 3, 4> sets 3 rows and 4 columns.
        // Without the angle bracket the type keeps what the built-in lookup gave it.
        if ((name.text == "vector" || name.text == "matrix") && Accept("<")) {
            Type element = ParseType();
            // Nested forms such as vector<float2, 2> are refused, because just the base type of
            // the element is kept.
            if (element.cls != TypeClass::Scalar) Fail(name, "the components of '" + name.text + "' must be scalars");
            type.base = element.base;
            Expect(",", "in the template arguments");
            if (name.text == "matrix") {
                type.rows = ParseDimension(name);
                Expect(",", "in the template arguments");
            }
            type.cols = ParseDimension(name);
            ExpectCloseAngle();
        } else if (TakesTemplateArguments(type) && Accept("<")) {
            // The element type is kept. Further arguments are taken as one token each and dropped.
            type.element = std::make_shared<Type>(ParseType());
            while (Accept(",")) Next();  // sample counts, patch sizes
            ExpectCloseAngle();
        }
        return type;
    }

    unsigned ParseDimension(const Token& context)
    {
        // Accepts a plain integer literal, not an expression or a named constant. Errors are
        // reported at the vector or matrix word.
        const Token& number = Next();
        std::int64_t value = 0;
        if (number.kind != TokenKind::Number || !ParseIntegerLiteral(number.text, value) || value < 1 || value > 4)
            Fail(context, "'" + context.text + "' dimensions must be 1 to 4");
        return static_cast<unsigned>(value);
    }

    // Reads the bracket pairs after a name, outermost dimension first, and gives an empty list for
    // a name without brackets. The bounds below keep each dimension at 1 or more; the layout code
    // depends on that when it computes count - 1.
    std::vector<unsigned> ParseArrayDimensions(const std::string& name)
    {
        std::vector<unsigned> dims;
        while (Peek().Is("[")) {
            const Token& open = Next();
            std::size_t begin = pos_;
            // Called for its side effect on pos_: it finds the end of the expression, and the
            // tokens between begin and end are evaluated in place.
            CollectUntil({"]"});
            std::size_t end = pos_;
            Expect("]", "after the array size");
            // Identifiers in a size may be static const integers declared earlier: after static
            // const int N = 4; the size in w[N] is 4. Other names are reported as unknown to the
            // evaluator.
            IdentifierValue constants = [this](const Token& identifier, std::int64_t& value) {
                auto found = integerConstants_.find(identifier.text);
                if (found == integerConstants_.end()) return false;
                value = found->second;
                return true;
            };
            std::int64_t size = EvaluateIntegerExpression(tokens_, begin, end, constants,
                                                          syntax_.FileName(open.where), open.where.line);
            if (size < 1 || size > 65536)
                Fail(open, "array dimension of '" + name + "' must be between 1 and 65536 (it is " + std::to_string(size) + ")");
            dims.push_back(static_cast<unsigned>(size));
        }
        return dims;
    }

    // ---- file-scope declarations ----

    void CheckNewName(const Token& at, const std::string& name)
    {
        // insert reports whether the name was new, so the test and the registration are one step.
        // Variables at file scope and inside constant buffers share this set, hence a name may
        // appear once across them.
        if (!names_.insert(name).second) Fail(at, "redefinition of '" + name + "'");
    }

    void ParseStruct()
    {
        Next();  // struct
        const Token& nameToken = Peek();
        std::string name = ExpectIdentifier("a struct name");
        // Structs and typedefs share one space of type names, so a clash is refused whichever
        // comes first.
        if (syntax_.FindStruct(name) || typedefs_.count(name)) Fail(nameToken, "redefinition of type '" + name + "'");
        StructDecl decl;
        decl.name = name;
        decl.where = nameToken.where;
        Expect("{", "to open the struct");
        while (!Accept("}")) {
            if (Peek().kind == TokenKind::End) Fail(nameToken, "unterminated struct '" + name + "'");
            Modifiers modifiers = ParseModifiers();
            Type type = ParseType();
            // Members separated by commas share the type and modifiers, but have their own
            // dimensions and semantic, as in float2 a, b[2];.
            do {
                StructMember member;
                member.type = type;
                const Token& memberToken = Peek();
                member.name = ExpectIdentifier("a member name");
                member.where = memberToken.where;
                // A linear search over the members read so far is enough, as the names need to be
                // unique only within their struct.
                for (const StructMember& other : decl.members)
                    if (other.name == member.name) Fail(memberToken, "redefinition of member '" + member.name + "'");
                if (type.cls == TypeClass::Void) Fail(memberToken, "member '" + member.name + "' cannot be void");
                member.dims = ParseArrayDimensions(member.name);
                member.rowMajor = modifiers.Has("row_major");
                member.columnMajor = modifiers.Has("column_major");
                if (Accept(":")) member.semantic = ExpectIdentifier("a semantic");
                decl.members.push_back(std::move(member));
            } while (Accept(","));
            Expect(";", "after a struct member");
        }
        Expect(";", "after the struct");
        if (decl.members.empty()) Fail(nameToken, "struct '" + name + "' has no members");
        // Added after its members are read, so a struct cannot contain itself. The recursive size
        // and layout code relies on that to come to an end.
        syntax_.structs.push_back(std::move(decl));
    }

    void ParseTypedef()
    {
        Next();  // typedef
        ParseModifiers();
        Type type = ParseType();
        const Token& nameToken = Peek();
        std::string name = ExpectIdentifier("a type name");
        if (typedefs_.count(name) || syntax_.FindStruct(name)) Fail(nameToken, "redefinition of type '" + name + "'");
        // A type carries no dimensions, so there would be nowhere to keep the array size.
        if (Peek().Is("[")) Fail(Peek(), "array typedefs are not supported");
        Expect(";", "after the typedef");
        typedefs_[name] = type;
    }

    // Registers the buffer before reading its body, because ParseVariables adds the indices of the
    // members to the stored entry and not to the local copy.
    void ParseCBuffer()
    {
        const Token& keyword = Next();
        CBufferDecl decl;
        decl.isTBuffer = keyword.Is("tbuffer");
        const Token& nameToken = Peek();
        decl.name = ExpectIdentifier("a constant buffer name");
        decl.where = nameToken.where;
        for (const CBufferDecl& other : syntax_.cbuffers)
            if (other.name == decl.name) Fail(nameToken, "redefinition of constant buffer '" + decl.name + "'");
        if (Accept(":")) decl.reg = ParseRegister();
        // This index stays right while the body is parsed, since buffers are appended and not
        // reordered or removed.
        int index = static_cast<int>(syntax_.cbuffers.size());
        syntax_.cbuffers.push_back(decl);
        Expect("{", "to open the constant buffer");
        while (!Accept("}")) {
            if (Peek().kind == TokenKind::End) Fail(nameToken, "unterminated constant buffer '" + decl.name + "'");
            if (Accept(";")) continue;
            ParseDeclarationOrFunction(index);
        }
        // The semicolon after the closing brace is optional here, unlike after a struct.
        Accept(";");
    }

    // Variables and functions start alike, so the common part (attributes, modifiers, type, name)
    // is read first and the token after the name decides: an opening parenthesis means a function.
    void ParseDeclarationOrFunction(int cbuffer)
    {
        std::vector<Attribute> attributes = ParseAttributes();
        const Token& start = Peek();
        Modifiers modifiers = ParseModifiers();
        // An identifier here is most likely a misspelled or undeclared type and gets its own
        // message; other tokens are reported as misplaced.
        if (!StartsType()) {
            if (Peek().kind == TokenKind::Identifier) Fail(Peek(), "unknown type '" + Peek().text + "'");
            Fail(Peek(), "unexpected '" + Peek().text + "' at file scope");
        }
        Type type = ParseType();
        const Token& nameToken = Peek();
        std::string name = ExpectIdentifier("a name");
        if (Peek().Is("(")) {
            if (cbuffer >= 0) Fail(nameToken, "function '" + name + "' inside a constant buffer");
            ParseFunction(type, name, nameToken, std::move(attributes));
            return;
        }
        // Attributes can be judged only now, once the declaration has turned out to be a variable.
        if (!attributes.empty()) Fail(start, "attributes apply only to functions");
        if (type.cls == TypeClass::Void) Fail(nameToken, "variable '" + name + "' cannot be void");
        ParseVariables(type, modifiers, name, nameToken, cbuffer);
    }

    // Reads groups such as [numthreads(8, 8, 1)]. The arguments are stored as raw tokens with
    // their commas; nothing is evaluated here.
    std::vector<Attribute> ParseAttributes()
    {
        std::vector<Attribute> attributes;
        while (Accept("[")) {
            Attribute attribute;
            attribute.name = ExpectIdentifier("an attribute name");
            if (Peek().Is("(")) {
                Next();
                attribute.arguments = CollectUntil({")"});
                Expect(")", "after the attribute arguments");
            }
            Expect("]", "after the attribute");
            attributes.push_back(std::move(attribute));
        }
        return attributes;
    }

    void ParseVariables(const Type& type, const Modifiers& modifiers, std::string name, const Token& firstName,
                        int cbuffer)
    {
        // The first name has been consumed by the caller. In later rounds this points at the name
        // after the comma, so errors refer to the right variable.
        const Token* nameToken = &firstName;
        while (true) {
            VariableDecl decl;
            decl.name = name;
            decl.type = type;
            decl.where = nameToken->where;
            decl.cbuffer = cbuffer;
            decl.isStatic = modifiers.Has("static");
            decl.isConst = modifiers.Has("const");
            decl.isShared = modifiers.Has("shared");
            decl.isGroupShared = modifiers.Has("groupshared");
            decl.rowMajor = modifiers.Has("row_major");
            decl.columnMajor = modifiers.Has("column_major");
            // Runs before the initializer is read, so a duplicate is reported ahead of errors in
            // its value.
            CheckNewName(*nameToken, name);
            decl.dims = ParseArrayDimensions(name);
            // A semantic, a register and a packoffset may follow in any order, each after its own
            // colon. If one kind is repeated, the last one stays.
            while (Accept(":")) {
                if (Peek().Is("register")) decl.reg = ParseRegister();
                else if (Peek().Is("packoffset")) decl.pack = ParsePackOffset();
                else decl.semantic = ExpectIdentifier("a semantic");
            }
            if (Peek().Is("<")) decl.annotations = ParseAnnotations();
            // Objects take state blocks or shaders, with or without an equals sign depending on
            // the form, so they have their own reader. Other types need the equals sign to have an
            // initializer.
            if (type.cls == TypeClass::Object) ParseObjectInitializer(decl);
            else if (Accept("=")) ParseNumericInitializer(decl);
            // Remembers integer and bool constants for use as array sizes. Both static and const
            // are required, and the value must have been understood: a static initializer that
            // could not be evaluated leaves initialValues empty and is not entered.
            if (decl.isStatic && decl.isConst && decl.type.cls == TypeClass::Scalar && decl.initialValues.size() == 1
                && decl.type.base != BaseType::Float && decl.type.base != BaseType::Double)
                integerConstants_[name] = static_cast<std::int64_t>(decl.initialValues[0]);
            // Values of static variables can be used in later initializers; const is not required
            // here, and vectors are kept with all their components.
            if (decl.isStatic && !decl.initialValues.empty()) staticValues_[name] = decl.initialValues;
            if (cbuffer >= 0) {
                // Neither kind takes up bytes in a constant buffer: the layout skips static
                // variables and gives objects registers instead.
                if (decl.isStatic || type.cls == TypeClass::Object)
                    Fail(*nameToken, "'" + name + "' cannot be declared inside a constant buffer");
                // Taken before the push below, so the current size is the index the variable is
                // about to get.
                syntax_.cbuffers[static_cast<std::size_t>(cbuffer)].variables.push_back(syntax_.variables.size());
            }
            syntax_.variables.push_back(std::move(decl));
            // After a comma the loop goes round with the same type and modifiers, as in float a =
            // 1, b = 2;.
            if (!Accept(",")) break;
            nameToken = &Peek();
            name = ExpectIdentifier("a variable name");
        }
        Expect(";", "after the declaration");
    }

    // Reads register(t3) as letter t and index 3. The letter is stored in lower case, because the
    // layout code compares it with lower-case letters.
    Register ParseRegister()
    {
        const Token& keyword = Next();
        if (!keyword.Is("register")) Fail(keyword, "expected 'register'");
        Expect("(", "after 'register'");
        // A first argument followed by a comma is a shader profile. It is skipped together with
        // the comma, so the register applies to every profile.
        if (Peek(1).Is(",")) {  // register(ps_5_0, t0)
            Next();
            Next();
        }
        const Token& slot = Next();
        Register reg;
        std::int64_t index = 0;
        // Needs one of the letters b, t, s, u or c and then an integer. The length is tested
        // first, so substr(1) has at least one character to parse.
        if (slot.kind != TokenKind::Identifier || slot.text.size() < 2
            || std::string("btsuc").find(static_cast<char>(std::tolower(slot.text[0]))) == std::string::npos
            || !ParseIntegerLiteral(slot.text.substr(1), index))
            Fail(slot, "bad register '" + slot.text + "'");
        reg.kind = static_cast<char>(std::tolower(slot.text[0]));
        reg.index = static_cast<unsigned>(index);
        Expect(")", "after the register");
        return reg;
    }

    // Reads c2 or c2.y; the latter gives register 2 and component 1. Without a component the
    // offset starts at the beginning of the register.
    PackOffset ParsePackOffset()
    {
        Next();  // packoffset
        Expect("(", "after 'packoffset'");
        const Token& reg = Next();
        PackOffset pack;
        std::int64_t index = 0;
        if (reg.kind != TokenKind::Identifier || reg.text.size() < 2 || (reg.text[0] != 'c' && reg.text[0] != 'C')
            || !ParseIntegerLiteral(reg.text.substr(1), index))
            Fail(reg, "bad packoffset '" + reg.text + "'");
        pack.given = true;
        pack.reg = static_cast<unsigned>(index);
        if (Accept(".")) {
            const Token& component = Next();
            std::string components = "xyzw";
            if (component.text.size() != 1 || components.find(component.text[0]) == std::string::npos)
                Fail(component, "bad packoffset component '" + component.text + "'");
            // The position in xyzw is the component number, so z gives 2.
            pack.component = static_cast<unsigned>(components.find(component.text[0]));
        }
        Expect(")", "after the packoffset");
        return pack;
    }

    // Reads entries of the form type name = value; between angle brackets. Values stay raw tokens
    // up to their semicolon, so a > inside a value does not close the list.
    std::vector<Annotation> ParseAnnotations()
    {
        std::vector<Annotation> annotations;
        Expect("<", "to open the annotations");
        while (!Accept(">")) {
            if (Peek().kind == TokenKind::End) Fail(Peek(), "unterminated annotations");
            Annotation annotation;
            annotation.type = ParseType();
            annotation.name = ExpectIdentifier("an annotation name");
            Expect("=", "after the annotation name");
            annotation.value = CollectUntil({";"});
            Expect(";", "after the annotation value");
            annotations.push_back(std::move(annotation));
        }
        return annotations;
    }

    // ---- initialisers ----

    void ParseObjectInitializer(VariableDecl& decl)
    {
        // The forms are tried from the most specific on: a bare state block, no initializer at
        // all, a null value, sampler_state, a shader, a string. What is left is an error.
        ObjectKind kind = decl.type.object;
        if (IsStateObject(kind) && Peek().Is("{")) {
            decl.hasStateBlock = true;
            decl.stateBlock = ParseStateBlock();
            return;
        }
        // An object without an initializer is normal, for instance a texture that is bound from
        // outside.
        if (!Accept("=")) return;
        decl.hasInitializer = true;
        const Token& value = Peek();
        // NULL and 0 are recorded just as an initializer being present. A shader variable set this
        // way has no shader, and CheckShader refuses passes that refer to it.
        if (value.Is("NULL") || (value.kind == TokenKind::Number && value.text == "0")) {
            Next();
            return;
        }
        if (IsStateObject(kind) && Accept("sampler_state")) {
            decl.hasStateBlock = true;
            decl.stateBlock = ParseStateBlock();
            return;
        }
        if (IsShaderObject(kind)) {
            decl.shader = ParseShaderExpression();
            return;
        }
        // The text of a string variable is read past and not stored.
        if (kind == ObjectKind::String && value.kind == TokenKind::String) {
            Next();
            return;
        }
        Fail(value, "unsupported initializer of '" + decl.name + "'");
    }

    // Reads assignments up to the closing brace and lets empty statements pass.
    std::vector<StateAssignment> ParseStateBlock()
    {
        const Token& open = Peek();
        Expect("{", "to open the state block");
        std::vector<StateAssignment> block;
        while (!Accept("}")) {
            if (Peek().kind == TokenKind::End) Fail(open, "unterminated state block");
            if (Accept(";")) continue;
            block.push_back(ParseAssignment());
        }
        return block;
    }

    // Reads name = value; or name[index] = value; and keeps the value as raw tokens. Sampler
    // blocks, state blocks and legacy passes share it, so the meaning of names and values is not
    // checked here.
    StateAssignment ParseAssignment()
    {
        StateAssignment assignment;
        const Token& nameToken = Peek();
        assignment.name = ExpectIdentifier("a state name");
        assignment.where = nameToken.where;
        if (Accept("[")) {
            const Token& index = Next();
            std::int64_t value = 0;
            if (index.kind != TokenKind::Number || !ParseIntegerLiteral(index.text, value) || value < 0)
                Fail(index, "bad index of state '" + assignment.name + "'");
            assignment.index = static_cast<int>(value);
            Expect("]", "after the state index");
        }
        Expect("=", "after the state name");
        // Stopping at a closing brace too means that a forgotten semicolon is reported right
        // there, instead of swallowing the rest of the block.
        assignment.value = CollectUntil({";", "}"});
        if (assignment.value.empty()) Fail(nameToken, "state '" + assignment.name + "' has no value");
        Expect(";", "after the state value");
        return assignment;
    }

    // Evaluates the initializer to a flat list of numbers in declaration order. For a variable
    // that is not static, a failure is an error; for a static one the expression is skipped and
    // initialValues stays empty.
    void ParseNumericInitializer(VariableDecl& decl)
    {
        decl.hasInitializer = true;
        // Kept so that the parser can go back and skip the whole expression if evaluating it fails
        // halfway.
        std::size_t start = pos_;
        try {
            std::vector<double> values;
            ParseValueList(values);
            // The value reader stops at the first token it does not know, for example a ? or a
            // comparison. Without this test the first part would be taken for the whole value.
            if (!Peek().Is(",") && !Peek().Is(";")) Fail(Peek(), "unexpected '" + Peek().text + "' in the initializer");
            // 0 stands for no count check, as the values of a struct are not counted here. A
            // float3 array of 2 expects 3 * 2 = 6.
            std::size_t expected = decl.type.cls == TypeClass::Struct ? 0 : decl.type.Components() * decl.ElementCount();
            // One value for a vector or matrix is allowed and spread below; for an array it is
            // not, so float x[3] = 0; fails.
            if (expected != 0 && values.size() != expected && !(values.size() == 1 && decl.dims.empty()))
                Fail(tokens_[start], "initializer of '" + decl.name + "' has " + std::to_string(values.size())
                                         + " values, its type holds " + std::to_string(expected));
            if (values.size() == 1 && expected > 1) values.assign(expected, values[0]);  // float4 v = 0;
            decl.initialValues = std::move(values);
        } catch (const CompileError&) {
            // A static variable is no effect variable: its initialiser may be
            // any expression the shader code evaluates.
            if (!decl.isStatic) throw;
            // Goes back to just behind the equals sign. Commas inside brackets do not end the
            // skip, so the next declarator is found correctly after a call such as max(a, b).
            pos_ = start;
            CollectUntil({",", ";"});
        }
    }

    // Appends to values and ignores how the braces are nested: {{1, 2}, {3, 4}} gives 1, 2, 3, 4.
    // A comma before the closing brace is allowed.
    void ParseValueList(std::vector<double>& values)
    {
        if (Accept("{")) {
            while (!Accept("}")) {
                ParseValueList(values);
                if (!Accept(",") && !Peek().Is("}")) Fail(Peek(), "expected ',' or '}' in the initializer");
            }
            return;
        }
        std::vector<double> value = ParseSum();
        values.insert(values.end(), value.begin(), value.end());
    }

    // Lowest precedence level. Combining as it goes makes the operators group from the left: 5 - 2
    // - 1 is 3 - 1 = 2. Products are read first by the level below, so 1 + 2 * 3 is 7.
    std::vector<double> ParseSum()
    {
        std::vector<double> left = ParseProduct();
        while (Peek().Is("+") || Peek().Is("-")) {
            const Token& op = Next();
            std::vector<double> right = ParseProduct();
            left = Combine(left, right, op);
        }
        return left;
    }

    // Binds tighter than ParseSum and also groups from the left: 8 / 4 / 2 is 1.
    std::vector<double> ParseProduct()
    {
        std::vector<double> left = ParseUnary();
        while (Peek().Is("*") || Peek().Is("/")) {
            const Token& op = Next();
            std::vector<double> right = ParseUnary();
            left = Combine(left, right, op);
        }
        return left;
    }

    // Takes one number on each side, so float2(1, 2) * 2 is refused even though shader code would
    // allow it. For a static variable the refusal merely makes the initializer count as unknown.
    std::vector<double> Combine(const std::vector<double>& a, const std::vector<double>& b, const Token& op)
    {
        if (a.size() != 1 || b.size() != 1) Fail(op, "only scalar arithmetic is accepted in initializers");
        if (op.Is("+")) return {a[0] + b[0]};
        if (op.Is("-")) return {a[0] - b[0]};
        if (op.Is("*")) return {a[0] * b[0]};
        return {a[0] / b[0]};
    }

    // Signs may be stacked and bind tighter than the other operators. A minus applies to each
    // component, so -float2(1, 2) gives -1, -2.
    std::vector<double> ParseUnary()
    {
        if (Accept("-")) {
            std::vector<double> value = ParseUnary();
            for (double& v : value) v = -v;
            return value;
        }
        if (Accept("+")) return ParseUnary();
        return ParsePrimary();
    }

    // Returns a list, as a constructor or a named static vector stands for several numbers. The
    // smallest units are a group in parentheses, a number, true or false, a constructor, and a
    // static variable declared earlier.
    std::vector<double> ParsePrimary()
    {
        const Token& token = Peek();
        if (Accept("(")) {
            std::vector<double> value = ParseSum();
            Expect(")", "in the initializer");
            return value;
        }
        if (token.kind == TokenKind::Number) {
            Next();
            return {ParseNumber(token)};
        }
        if (token.Is("true") || token.Is("false")) {
            Next();
            return {token.Is("true") ? 1.0 : 0.0};
        }
        if (token.kind == TokenKind::Identifier) {
            Type type;
            // The parenthesis is part of the test, so a type name on its own is not taken for a
            // constructor and ends in the error below.
            if (LookupBuiltinType(token.text, type) && type.IsNumeric() && Peek(1).Is("(")) {
                Next();
                Next();
                std::vector<double> values;
                while (!Accept(")")) {
                    ParseValueList(values);
                    if (!Accept(",") && !Peek().Is(")")) Fail(Peek(), "expected ',' or ')' in the constructor");
                }
                // Arguments are flattened before counting: float4(float3(1, 2, 3), 1) has 4 values
                // and passes, while float4(0) has one and does not.
                if (values.size() != type.Components())
                    Fail(token, "'" + token.text + "' is built from " + std::to_string(type.Components()) + " values, given "
                                    + std::to_string(values.size()));
                return values;
            }
            // Found only if the static variable was declared earlier and its own value could be
            // evaluated.
            auto found = staticValues_.find(token.text);
            if (found != staticValues_.end()) {
                Next();
                return found->second;
            }
        }
        Fail(token, "'" + token.text + "' is not a constant this compiler accepts in initializers");
    }

    // Tries the text as an integer first, then as a floating-point number with its suffix letters
    // removed, so 0.5f becomes 0.5.
    double ParseNumber(const Token& token)
    {
        std::string text = token.text;
        std::int64_t integer = 0;
        if (ParseIntegerLiteral(text, integer)) return static_cast<double>(integer);
        while (!text.empty() && std::string("fFhHlL").find(text.back()) != std::string::npos) text.pop_back();
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it cannot use; anything left over means the text was
        // not a number.
        if (text.empty() || *end != '\0') Fail(token, "bad number '" + token.text + "'");
        return value;
    }

    // ---- functions ----

    void ParseFunction(const Type& returnType, const std::string& name, const Token& nameToken,
                       std::vector<Attribute> attributes)
    {
        // Records the signature and skips the body. A prototype and its definition both become
        // entries in the list, told apart by hasBody.
        FunctionDecl decl;
        decl.name = name;
        decl.returnType = returnType;
        decl.attributes = std::move(attributes);
        decl.where = nameToken.where;
        // Function names are tested against the variables but not added to names_, so prototypes
        // and overloads may repeat a name.
        if (names_.count(name)) Fail(nameToken, "'" + name + "' is already a variable");
        Expect("(", "to open the parameters");
        // f(void) has no parameters. The second token is checked as well, so that void in front of
        // a name still reaches ParseParameter.
        if (Peek().Is("void") && Peek(1).Is(")")) Next();
        while (!Accept(")")) {
            // The comma is demanded in front of each parameter but the first, so a trailing comma
            // leads to an error in the next parameter's type.
            if (!decl.parameters.empty()) Expect(",", "between parameters");
            decl.parameters.push_back(ParseParameter());
        }
        if (Accept(":")) decl.semantic = ExpectIdentifier("a semantic");
        if (Peek().Is("{")) {
            SkipBalanced("{", "}");
            decl.hasBody = true;
        } else {
            Expect(";", "after the function declaration");
        }
        syntax_.functions.push_back(std::move(decl));
    }

    Parameter ParseParameter()
    {
        Parameter parameter;
        Modifiers modifiers = ParseModifiers();
        // Takes the geometry-shader primitive, such as triangle, from the modifiers; it stays
        // unset for ordinary parameters.
        for (const std::string& word : modifiers.words)
            if (kPrimitives.count(word)) parameter.primitive = word;
        // Without a direction word a parameter is an input. out alone makes it an output, and
        // inout makes it both.
        parameter.in = !modifiers.Has("out") || modifiers.Has("inout");
        parameter.out = modifiers.Has("out") || modifiers.Has("inout");
        parameter.uniform = modifiers.Has("uniform");
        parameter.type = ParseType();
        const Token& nameToken = Peek();
        parameter.name = ExpectIdentifier("a parameter name");
        parameter.where = nameToken.where;
        parameter.dims = ParseArrayDimensions(parameter.name);
        // A register on a parameter is checked for form and then dropped; a semantic is kept.
        while (Accept(":")) {
            if (Peek().Is("register")) ParseRegister();
            else parameter.semantic = ExpectIdentifier("a semantic");
        }
        // A default value is skipped. It ends at the comma or parenthesis that follows the
        // parameter, not at one inside nested brackets.
        if (Accept("=")) CollectUntil({",", ")"});
        return parameter;
    }

    // ---- techniques ----

    void ParseTechnique()
    {
        TechniqueDecl technique;
        const Token& keyword = Next();
        technique.keyword = keyword.text;
        technique.where = keyword.where;
        // The name is optional. Unnamed techniques may repeat, as the test for duplicates leaves
        // them out.
        if (Peek().kind == TokenKind::Identifier) technique.name = Next().text;
        for (const TechniqueDecl& other : syntax_.techniques)
            if (!technique.name.empty() && other.name == technique.name)
                Fail(keyword, "redefinition of technique '" + technique.name + "'");
        if (Peek().Is("<")) technique.annotations = ParseAnnotations();
        Expect("{", "to open the technique");
        while (!Accept("}")) {
            // Also catches the end of the file, since the end token is not a pass.
            if (!Peek().Is("pass")) Fail(Peek(), "expected 'pass' in technique, found '" + Peek().text + "'");
            technique.passes.push_back(ParsePass());
        }
        Accept(";");
        if (technique.passes.empty()) Fail(keyword, "technique '" + technique.name + "' has no pass");
        syntax_.techniques.push_back(std::move(technique));
    }

    // Reads one pass, in which calls and state assignments may be mixed as far as the grammar
    // goes. CheckEffect later refuses the style that does not suit the target.
    PassDecl ParsePass()
    {
        PassDecl pass;
        const Token& keyword = Next();
        pass.where = keyword.where;
        if (Peek().kind == TokenKind::Identifier) pass.name = Next().text;
        if (Peek().Is("<")) pass.annotations = ParseAnnotations();
        Expect("{", "to open the pass");
        while (!Accept("}")) {
            if (Peek().kind == TokenKind::End) Fail(keyword, "unterminated pass");
            if (Accept(";")) continue;
            // A parenthesis after the first word marks a Set...() call; an assignment has an
            // equals sign or an index there.
            if (Peek().kind == TokenKind::Identifier && Peek(1).Is("(")) ParseSetCall(pass);
            else ParseLegacyPassAssignment(pass);
        }
        Accept(";");
        return pass;
    }

    static int StageOfSetCall(const std::string& name)
    {
        // The position in this table is cast to ShaderStage by the callers, so the names must stay
        // in the order of that enum.
        static const char* const names[kShaderStageCount] = {"SetVertexShader", "SetHullShader", "SetDomainShader",
                                                             "SetGeometryShader", "SetPixelShader", "SetComputeShader"};
        for (int stage = 0; stage < kShaderStageCount; ++stage)
            if (name == names[stage]) return stage;
        return -1;
    }

    void ParseSetCall(PassDecl& pass)
    {
        const Token& call = Next();
        pass.usesSetCalls = true;
        Expect("(", "after the pass call");
        int stage = StageOfSetCall(call.text);
        if (stage >= 0) {
            auto& slot = pass.shaders[static_cast<std::size_t>(stage)];
            // A stage set to NULL counts as set too, so a second call for it fails as well.
            if (slot) Fail(call, "the " + std::string(StageName(static_cast<ShaderStage>(stage))) + " shader is set twice");
            slot = ParseShaderExpression();
        } else if (call.Is("SetBlendState")) {
            pass.blend = ParseStateCall(call, true);
        } else if (call.Is("SetDepthStencilState")) {
            pass.depthStencil = ParseStateCall(call, false);
        } else if (call.Is("SetRasterizerState")) {
            // The rasterizer call has the state object as its one argument, so ParseStateCall,
            // which expects more, is not used.
            pass.rasterizer.given = true;
            pass.rasterizer.where = call.where;
            pass.rasterizer.object = ParseStateObjectName();
        } else {
            Fail(call, "unknown pass statement '" + call.text + "'");
        }
        Expect(")", "to close the pass call");
        Expect(";", "after the pass call");
    }

    // NULL and 0 both mean that no object is named. The name itself is not looked up here;
    // CheckStateObject does that once the whole effect is known.
    std::string ParseStateObjectName()
    {
        if (Accept("NULL")) return "";
        if (Peek().kind == TokenKind::Number && Peek().text == "0") {
            Next();
            return "";
        }
        return ExpectIdentifier("a state object or NULL");
    }

    // Reads the state object, then for a blend state the blend factor, and last an integer: the
    // sample mask for blending or the stencil reference for depth-stencil.
    StateCall ParseStateCall(const Token& call, bool blend)
    {
        StateCall state;
        state.given = true;
        state.where = call.where;
        state.object = ParseStateObjectName();
        Expect(",", "after the state object");
        if (blend) {
            std::vector<double> factor;
            ParseValueList(factor);
            // A single number is used for all four channels.
            if (factor.size() == 1) factor.assign(4, factor[0]);
            if (factor.size() != 4) Fail(call, "the blend factor needs four values");
            for (std::size_t i = 0; i < 4; ++i) state.blendFactor[i] = static_cast<float>(factor[i]);
            Expect(",", "after the blend factor");
        }
        // Marks the last argument as a range of tokens for the evaluator. The closing parenthesis
        // is left for ParseSetCall.
        std::size_t begin = pos_;
        CollectUntil({")"});
        // No lookup for named constants is passed, unlike for array sizes. The cast wraps negative
        // results, so -1 becomes 0xFFFFFFFF with all bits set.
        state.value = static_cast<unsigned>(
            EvaluateIntegerExpression(tokens_, begin, pos_, nullptr, syntax_.FileName(call.where), call.where.line));
        return state;
    }

    // Understands NULL or 0, CompileShader(profile, function(...)), the older compile profile
    // function(...), and the name of a shader variable. The profile and the function are stored as
    // text; CheckShader tests them later.
    ShaderRef ParseShaderExpression()
    {
        ShaderRef shader;
        const Token& start = Peek();
        shader.where = start.where;
        if (start.Is("NULL") || (start.kind == TokenKind::Number && start.text == "0")) {
            Next();
            shader.isNull = true;
            return shader;
        }
        if (Accept("CompileShader")) {
            Expect("(", "after 'CompileShader'");
            shader.profile = ExpectIdentifier("a shader profile");
            Expect(",", "after the shader profile");
            ParseShaderCall(shader);
            Expect(")", "to close 'CompileShader'");
            return shader;
        }
        if (Accept("compile")) {
            shader.profile = ExpectIdentifier("a shader profile");
            ParseShaderCall(shader);
            return shader;
        }
        if (start.Is("ConstructGSWithSO")) Fail(start, "stream output (ConstructGSWithSO) is not supported");
        // The variable may be declared further down, because the name is looked up only after
        // parsing.
        shader.variable = ExpectIdentifier("a shader");
        return shader;
    }

    void ParseShaderCall(ShaderRef& shader)
    {
        shader.function = ExpectIdentifier("a shader function");
        Expect("(", "after the shader function");
        // Arguments of the shader function are kept as raw tokens, without comparing them to its
        // parameters.
        shader.arguments = CollectUntil({")"});
        Expect(")", "after the shader arguments");
    }

    // Shader assignments are picked out by name, ignoring case, and go to the pass's shader slots.
    // Other states go through ParseAssignment.
    void ParseLegacyPassAssignment(PassDecl& pass)
    {
        const Token& nameToken = Peek();
        std::string lowered;
        for (char c : nameToken.text) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((lowered == "vertexshader" || lowered == "pixelshader") && Peek(1).Is("=")) {
            StateAssignment assignment;
            assignment.name = nameToken.text;
            assignment.where = nameToken.where;
            Next();
            Next();
            // Start of the value, so that its tokens can be copied once the shader expression has
            // been read.
            std::size_t valueStart = pos_;
            int stage = static_cast<int>(lowered == "vertexshader" ? ShaderStage::Vertex : ShaderStage::Pixel);
            auto& slot = pass.shaders[static_cast<std::size_t>(stage)];
            if (slot) Fail(nameToken, "the " + std::string(StageName(static_cast<ShaderStage>(stage))) + " shader is set twice");
            slot = ParseShaderExpression();
            assignment.value.assign(tokens_.begin() + static_cast<std::ptrdiff_t>(valueStart),
                                    tokens_.begin() + static_cast<std::ptrdiff_t>(pos_));
            // Also listed as an ordinary assignment. This keeps the list complete and in source
            // order, and lets CheckPass refuse the old style for later targets even if a pass sets
            // nothing but shaders.
            pass.assignments.push_back(std::move(assignment));
            Expect(";", "after the shader assignment");
            return;
        }
        pass.assignments.push_back(ParseAssignment());
    }

    // An own copy, because ExpectCloseAngle rewrites a token in place.
    std::vector<Token> tokens_;
    Token end_;
    std::size_t pos_ = 0;
    EffectSyntax syntax_;
    std::map<std::string, Type> typedefs_;
    // Names of variables only; types, functions, buffers and techniques are compared within their
    // own lists.
    std::set<std::string> names_;
    // Static const integers and booleans, read by ParseArrayDimensions.
    std::map<std::string, std::int64_t> integerConstants_;
    // Evaluated static variables with one entry per component, read by ParsePrimary.
    std::map<std::string, std::vector<double>> staticValues_;
};

} // namespace

EffectSyntax ParseEffect(const PreprocessedSource& source) { return Parser(source).Run(); }

} // namespace HalvaneFX
