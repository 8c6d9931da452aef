#pragma once
// The C preprocessor of effect and shader sources: #define (object-like and
// function-like, with # and ## and __VA_ARGS__), #undef, #if, #ifdef,
// #ifndef, #elif, #else, #endif with defined(), #line, #error; #pragma and
// #warning are ignored. #include fails: no include handler is offered.
#include <HalvaneFX/Token.h>

#include <string>
#include <vector>

namespace HalvaneFX {

struct MacroDefinition {
    std::string name;
    std::string definition;  // replacement text; may be empty
};

struct PreprocessedSource {
    std::vector<Token> tokens;       // no Newline tokens; ends without an End token
    std::vector<std::string> files;  // file-name table of the tokens' locations
};

// Throws CompileError (naming sourceName, or the name a #line gave).
PreprocessedSource Preprocess(const std::string& text, const std::string& sourceName,
                              const std::vector<MacroDefinition>& predefined);

// Source text of preprocessed tokens, with #line lines wherever the tokens'
// own lines would not follow; preprocessing it again gives the same tokens
// and locations.
std::string RenderTokens(const PreprocessedSource& source);

} // namespace HalvaneFX
