/*
 * Loads the billboard program through the stream's renderer and owns it together with its table of
 * constant locations. The stream is used again on destruction, so it must outlive this object.
 */
#include <Welkara/Extension/BillboardShader.h>

#include "BillboardShaderConstantLocations.h"

#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/RendererLists.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

BillboardShader::BillboardShader(ThreadCameraStreamData* stream, bool instanced)
    : stream_(stream), instanced_(instanced)
{
    Renderer* renderer = stream_->GetRenderer();
    ShaderDefineList defines;
    // The define has to be in the list before the load, which builds the program from it.
    if (instanced_) defines.push_back("BILLBOARD_SHADER_INSTANCED");
    program_ = renderer->LoadShaderFromFile("Shaders/Billboard.cg", &defines);
    if (renderer->IsOpenGL()) {
        locations_ = new BillboardShaderConstantLocations();
        locations_->Init(renderer, program_);
    }
    float boost = 0.0f;
    // The boost goes into the stream's parameters, not this shader, and is left alone when the key
    // gives no value.
    if (Configuration::GetFloat("billboard-fog-color-boost", boost))
        stream_->GetBillboardRenderingParameters()->SetFogColorBoost(boost);
}

BillboardShader::~BillboardShader()
{
    if (program_) stream_->GetRenderer()->DeleteShader(program_);
    delete locations_;
}

} // namespace Welkara
