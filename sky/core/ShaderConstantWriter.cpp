/*
 * Passes vector and matrix constants to the renderer for one program. The constructor asks the
 * renderer once whether it is OpenGL, and both setters follow that answer for the writer's whole
 * life.
 */
#include "ShaderConstantWriter.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector4.h>

namespace Welkara {

ShaderConstantWriter::ShaderConstantWriter(Renderer* renderer, void* program, const int* locations,
                                           const char* const* names)
    : renderer_(renderer), program_(program), locations_(locations), names_(names),
      byLocation_(renderer->IsOpenGL())
{
}

void ShaderConstantWriter::Set(int constant, const Vector4& value) const
{
    if (!program_) return;
    // The name route does not read locations_, nor the location route names_; constant is not
    // range-checked, so it must index the array in use.
    if (!byLocation_) renderer_->SetConstantVector4(program_, names_[constant], value);
    else if (locations_[constant] >= 0) renderer_->SetConstantVector4AtLocation(program_, locations_[constant], value);
}

void ShaderConstantWriter::Set(int constant, const Matrix4& value) const
{
    if (!program_) return;
    if (!byLocation_) renderer_->SetConstantMatrix4(program_, names_[constant], value);
    else if (locations_[constant] >= 0) renderer_->SetConstantMatrix4AtLocation(program_, locations_[constant], value);
}

} // namespace Welkara
