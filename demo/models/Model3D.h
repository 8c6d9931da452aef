#pragma once
// A scene object drawn from a model file: imported with assimp (the
// real-time maximum-quality steps), textured through DevIL from the model
// texture folder and drawn in immediate-mode OpenGL, optionally through a
// display list. It moves in a straight line at constant speed from where it
// was placed, can carry the scene's camera (optionally gliding to a new
// point) and can be drawn mirrored for the reflection pass.
#include <map>
#include <string>

struct aiMaterial;
struct aiNode;
struct aiScene;

// Where model textures are read from: "DemoResources/tex/" under the current
// folder.
extern std::string g_modelTextureFolder;

class Model3D {
public:
    // The import steps: tangent space, identical vertices joined,
    // triangulation, smooth normals, large meshes split, bone weights
    // limited, structure validated, cache locality, redundant materials
    // removed, primitives sorted by type, degenerates and invalid data found,
    // texture coordinates generated, instances found, meshes optimised.
    static constexpr unsigned kImportFlags = 0x379ECB;
    // DevIL below this version number cannot be used.
    static constexpr int kMinimumDevILVersion = 178;

    Model3D(const char* path, float scale, bool flipV, bool useDisplayList, bool textured);
    Model3D(const Model3D&) = delete;
    Model3D& operator=(const Model3D&) = delete;
    virtual ~Model3D();

    // Moves the model to where it is by now (also when it is not drawn),
    // then draws it (winding reversed when mirrored).
    virtual void Draw(bool mirrored);

    void SetPosition(double x, double y, double z);
    void SetSpeed(double speed) { speed_ = speed; }
    void SetDirection(double x, double y, double z);
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return visible_; }
    const double* GetPosition() const { return position_; }
    bool HasScene() const { return scene_ != nullptr; }
    // Texture name per mapped file name; 0 for a file that gave no picture.
    const std::map<std::string, unsigned>& GetTextures() const { return textures_; }

    // The camera at a fixed point, looking at the model (or at where the
    // model was when attached) plus the look offset.
    void AttachCamera(const double point[3], bool lookAtModel);
    // The camera at a fixed offset from the model, looking at it.
    void AttachCameraRelative(const double offset[3]);
    void DetachCamera() { cameraAttached_ = false; }
    // The eye glides from the camera point to end over the seconds.
    void AnimateCamera(const double end[3], double seconds);
    void SetLookOffset(double x, double y, double z);
    // gluLookAt for the attached camera; false when none is attached.
    bool ApplyCameraView() const;
    // The camera point (plus the position when relative); a glide does not
    // move it. False when no camera is attached.
    bool GetCameraPosition(double point[3]) const;

protected:
    virtual bool AcceptNode(const aiNode* node);
    virtual bool TransformNode(const aiNode* node);
    virtual std::string MapTextureName(const std::string& texturePath);
    virtual bool ForceTwoSided(const aiMaterial* material);

    void LoadTextures();
    void DrawNode(const aiNode* node);
    void ApplyMaterial(const aiMaterial* material);

    double startPosition_[3] = {0, 0, 0};
    double heading_ = 0.0, pitch_ = 0.0, roll_ = 0.0;
    double direction_[3] = {0, 0, 0};
    double position_[3] = {0, 0, 0};
    double cameraPoint_[3] = {0, 0, 0};
    double cameraTargetBase_[3] = {0, 0, 0};
    double cameraGlideEnd_[3] = {0, 0, 0};
    double lookOffset_[3] = {0, 0, 0};
    double speed_ = 0.0;
    double glideDuration_ = 0.0;
    double glideStart_ = 0.0;
    float tint_[3] = {1.0f, 1.0f, 1.0f};
    double creationTime_ = 0.0;
    bool cameraAttached_ = false;
    bool cameraRelative_ = false;
    bool mipmaps_ = true;
    bool lookAtModel_ = true;
    bool useOrientation_ = false;
    bool cameraGliding_ = false;
    double orientation_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // row-major
    std::map<std::string, unsigned> textures_;
    const aiScene* scene_ = nullptr;
    unsigned displayList_ = 0;
    bool flipV_;
    bool useDisplayList_;
    bool texturesLoaded_ = false;
    float scale_;
    bool textured_;
    bool visible_ = true;
};
