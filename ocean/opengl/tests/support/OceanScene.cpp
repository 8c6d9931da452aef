#include "support/OceanScene.h"

#include <Marova/Configuration.h>
#include <Marova/Matrix4.h>
#include <Marova/RegisterOpenGLRenderer.h>
#include <Marova/Vector3.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Marova;

namespace MarovaTest {

namespace {

// Stand-in grid shaders until the resource folder carries the real ones:
// the grid is projected onto the sea plane and displaced by the wave field;
// the colour is refraction colour times (ambient + diffuse sun) from the
// wave normals.
const char* const kCommon = R"(
#ifdef USE_UBO
#define UNI
layout(std140) uniform marv_ShaderParameters_UBO {
#else
#define UNI uniform
#endif
UNI mat4 marv_invModelviewProj;
UNI mat4 marv_modelview;
UNI mat4 marv_projection;
UNI mat4 marv_gridScale;
UNI mat4 marv_modelMatrix;
UNI vec4 marv_plane;
UNI vec3 marv_cameraPos;
UNI vec3 marv_L;
UNI vec3 marv_lightColor;
UNI vec3 marv_ambientColor;
UNI vec3 marv_refractColor;
UNI vec2 marv_textureSize;
UNI float marv_time;
UNI float marv_shininess;
UNI int marv_depthOnly;
#ifdef USE_UBO
};
#endif
uniform sampler2D marv_displacementMap;
uniform sampler2D marv_slopeFoamMap;
#ifdef OPENGL32
#define texture2D texture
#define texture2DLod textureLod
#endif
)";

const char* const kGridVertex = R"(
#ifdef OPENGL32
in vec4 vertex;
out vec2 v_uv;
#else
#define vertex gl_Vertex
varying vec2 v_uv;
#endif
void main()
{
    vec4 g = marv_gridScale * vec4(vertex.xy, 0.0, 1.0);
    vec4 n = marv_invModelviewProj * vec4(g.xy, -1.0, 1.0);
    vec4 f = marv_invModelviewProj * vec4(g.xy, 1.0, 1.0);
    vec3 a = n.xyz / n.w;
    vec3 d = f.xyz / f.w - a;
    float denominator = dot(d, marv_plane.xyz);
    float t = denominator < 0.0 ? (-marv_plane.w - dot(a, marv_plane.xyz)) / denominator : 1.0;
    vec3 p = a + d * clamp(t, 0.0, 1.0);
    p -= marv_plane.xyz * (dot(p, marv_plane.xyz) + marv_plane.w);
    v_uv = (p.xz + marv_cameraPos.xz) / marv_textureSize;
    vec3 displacement = texture2DLod(marv_displacementMap, v_uv, 0.0).xyz;
    p += vec3(displacement.x, displacement.z, displacement.y);
    gl_Position = marv_projection * (marv_modelview * vec4(p, 1.0));
}
)";

const char* const kPatchVertex = R"(
#ifdef OPENGL32
in vec4 vertex;
out vec2 v_uv;
#else
#define vertex gl_Vertex
varying vec2 v_uv;
#endif
void main()
{
    vec4 world = marv_modelMatrix * vec4(vertex.xyz, 1.0);
    v_uv = world.xz / marv_textureSize;
    gl_Position = marv_projection * (marv_modelview * world);
}
)";

const char* const kFragment = R"(
#ifdef OPENGL32
in vec2 v_uv;
out vec4 fragColor;
#else
varying vec2 v_uv;
#define fragColor gl_FragColor
#endif
void main()
{
    vec4 slopeFoam = texture2D(marv_slopeFoamMap, v_uv);
    vec3 normal = length(slopeFoam.xyz) > 0.0 ? normalize(slopeFoam.xzy) : vec3(0.0, 1.0, 0.0);
    float diffuse = max(dot(normal, normalize(marv_L)), 0.0);
    fragColor = vec4(marv_refractColor * (marv_ambientColor + marv_lightColor * diffuse), 1.0);
}
)";

const char* const kUserFunctions = "float marv_userShade(float x) { return x; }\n";

std::string Tga(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;                       // uncompressed true colour
    bytes[12] = 4;                      // width
    bytes[14] = 4;                      // height
    bytes[16] = 24;                     // bits per pixel
    for (int i = 0; i < 16; ++i) bytes += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    return bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void StageOceanResources(const std::string& folder, const std::set<std::string>& omit, bool standInShaders)
{
    namespace fs = std::filesystem;
    const fs::path source = HALVANE_RESOURCE_DIR "/ocean/";
    auto write = [&](const std::string& name, const std::string& bytes) {
        if (!omit.count(name)) TestSupport::WriteFile(folder + name, bytes);
    };
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file()) write(entry.path().filename().string(), ReadFile(entry.path()));
    auto standIn = [&](const std::string& name, const std::string& bytes) {
        if (!fs::exists(source / name)) write(name, bytes);
    };
    if (standInShaders || !fs::exists(source / "projgrid-flat-fft.glsl")) {
        write("projgrid-flat-common.glsl", kCommon);
        write("projgrid-flat-fft.glsl", kGridVertex);
        write("projgrid-flat-fft-patch.glsl", kPatchVertex);
        write("ocean-frag-flat-fft.glsl", kFragment);
        write("user-functions.glsl", kUserFunctions);
        write("user-vert-functions.glsl", kUserFunctions);
    }
    standIn("lightfoam.tga", Tga(230, 230, 230));
    standIn("lightfoam-hires.tga", Tga(235, 235, 235));
    standIn("perlin.tga", Tga(128, 128, 128));
    standIn("wash.tga", Tga(200, 200, 200));
    standIn("hull-wake.tga", Tga(180, 180, 180));
    standIn("breaker.tga", Tga(240, 240, 240));
}

OceanScene::OceanScene()
{
    Configuration::Clear();
    RegisterOpenGLRenderer();
}

OceanScene::~OceanScene()
{
    delete ocean_;
    environment_.reset();
    Configuration::Clear();
}

bool OceanScene::CreateContext()
{
    return context_.Create(Platform::GLContextEGL::Profile::Compatibility) &&
           context_.CreateFramebuffer(kWidth, kHeight);
}

bool OceanScene::InitializeEnvironment(RendererType type, const std::set<std::string>& omit, bool standInShaders)
{
    StageOceanResources(scratch_.Path(), omit, standInShaders);
    loader_ = std::make_unique<ResourceLoader>(scratch_.Path().c_str());
    environment_ = std::make_unique<Environment>();
    if (environment_->Initialize(FLAT_YUP, type, loader_.get(), nullptr, false) != SUCCEEDED) return false;
    // After the environment has read the configuration file.
    Configuration::Set("default-grid-resolution", "48");
    Configuration::Set("fft-force-cpu", "yes");

    // 20 m above the sea, looking north along the horizon.
    const Vector3 eye(0.0, 20.0, 0.0);
    const Vector3 back(0.0, 0.0, 1.0), right(1.0, 0.0, 0.0), up(0.0, 1.0, 0.0);
    const Matrix4 view(right.x, up.x, back.x, 0, right.y, up.y, back.y, 0, right.z, up.z, back.z, 0,
                       -right.Dot(eye), -up.Dot(eye), -back.Dot(eye), 1);
    const double zNear = 1.0, zFar = 50000.0;
    const double f = 1.0 / std::tan(0.5 * 60.0 * 3.14159265358979 / 180.0);
    const Matrix4 projection(f * kHeight / kWidth, 0, 0, 0, 0, f, 0, 0, 0, 0, (zFar + zNear) / (zNear - zFar), -1,
                             0, 0, 2.0 * zFar * zNear / (zNear - zFar), 0);
    environment_->SetCameraMatrix(&view.elem[0][0]);
    environment_->SetProjectionMatrix(&projection.elem[0][0]);
    environment_->SetViewport(0, 0, kWidth, kHeight);
    SetWind(12.0);
    // A low sun ahead of the camera lights the wave slopes unevenly.
    Vector3 sun(0.2, 0.35, -1.0);
    sun.Normalize();
    environment_->SetDirectionalLight(sun, Vector3(0.8, 0.8, 0.8));
    environment_->SetAmbientLight(0.15, 0.15, 0.15);
    return true;
}

void OceanScene::SetWind(double speed, double fetch)
{
    WindFetch wind;
    wind.SetWind(speed, 0.3);
    wind.SetFetchLength(fetch);
    environment_->ClearWindFetches();
    environment_->AddWindFetch(wind, false);
}

bool OceanScene::CreateOcean()
{
    ocean_ = Ocean::Create(environment_.get(), JONSWAP, false, false, 0);
    return ocean_ != nullptr;
}

void OceanScene::DrawFrame(double time)
{
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (ocean_) ocean_->Draw(time, true, true, false, nullptr, nullptr);
}

ChannelStats Stats(const std::vector<std::uint8_t>& rgba, int width, int x0, int y0, int x1, int y1, int channel)
{
    ChannelStats stats;
    double sum = 0.0, squares = 0.0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double value = rgba[(static_cast<std::size_t>(y) * width + x) * 4 + channel];
            sum += value;
            squares += value * value;
            ++count;
        }
    }
    if (count == 0) return stats;
    stats.mean = sum / count;
    stats.variance = squares / count - stats.mean * stats.mean;
    return stats;
}

} // namespace MarovaTest
