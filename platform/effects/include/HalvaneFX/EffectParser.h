#pragma once
// Reads the declarations of preprocessed effect or shader source into an
// EffectSyntax. Function bodies are skipped by matching braces; everything at
// file scope is parsed and checked (unknown types, bad array sizes, repeated
// names, malformed state blocks and passes are errors with file and line).
#include <HalvaneFX/EffectSyntax.h>
#include <HalvaneFX/Preprocessor.h>

namespace HalvaneFX {

// Throws CompileError.
EffectSyntax ParseEffect(const PreprocessedSource& source);

} // namespace HalvaneFX
