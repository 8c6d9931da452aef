#pragma once
// The three glare textures of one sky (scotopic, mesopic, photopic point
// spread, 512 x 512 float RGB), built once through the stream's renderer, and
// the choice among them by the viewer's adaptation.
#include <Welkara/MemObject.h>

namespace Welkara {

class GlareShader;
class RandomNumberGenerator;
class Renderer;
class ToneMapper;

class GlareResources : public MemObject {
public:
    enum Mode { kScotopic = 0, kMesopic = 1, kPhotopic = 2, kCurrent = 3 };
    static constexpr int kTextureSize = 512;

    // Reads "max-glare-diameter" and builds the textures unless the sun, moon
    // and star glare are all disabled. The random-number generator draws the
    // flare lines; the glare shader is the stream's; the tone mapper (the
    // sky's, may be null) maps the glares' luminance.
    GlareResources(RandomNumberGenerator* random, Renderer* renderer, GlareShader* shader,
                   const ToneMapper* toneMapper);
    GlareResources(const GlareResources&) = delete;
    GlareResources& operator=(const GlareResources&) = delete;
    virtual ~GlareResources() = default;

    // Picks the mode from the photopic adaptation (below 0.01 scotopic, below
    // 3 mesopic, else photopic) and binds the glare shader.
    bool Begin(double photopicAdaptation);
    // The same at the tone mapper's photopic adaptation; false without a
    // tone mapper.
    bool Begin();
    void End();

    // kCurrent gives the texture of the current mode.
    void* GetTexture(int mode) const;
    int GetMode() const { return mode_; }
    double GetPixelScale() const { return pixelScale_; }
    bool HasShader() const;
    GlareShader* GetShader() const { return shader_; }
    Renderer* GetRenderer() const { return renderer_; }
    const ToneMapper* GetToneMapper() const { return toneMapper_; }
    // Called when the sky goes.
    void ReleaseTextures();

    // Degrees; process-wide, 0 until a configuration gives it. Also the angular
    // size of every glare billboard.
    static double GetMaxGlareDiameter();

private:
    void BuildTextures();
    // One flare-line image: lines drawn through the renderer and read back.
    // False when there is nowhere to draw or nothing was read back.
    bool DrawFlareLines(unsigned char* rgba);

    RandomNumberGenerator* random_;
    Renderer* renderer_;
    GlareShader* shader_;
    const ToneMapper* toneMapper_;
    void* scotopicTexture_ = nullptr;
    void* mesopicTexture_ = nullptr;
    void* photopicTexture_ = nullptr;
    int mode_ = kPhotopic;
    double pixelScale_ = 0.0;
};

} // namespace Welkara
