/*
 * Loads a model file through Assimp, draws it with fixed-function OpenGL and can carry the camera.
 * Each Draw works out position_ from the start position and the time since creation, loads the
 * textures the first time, and walks the node tree with DrawNode and ApplyMaterial, directly or
 * through a display list. Derived classes steer that walk through the virtual hooks. The camera
 * methods read position_, so they see the model where the last Draw or SetPosition put it. Draw
 * and the destructor need the OpenGL context current.
 */
#include "Model3D.h"

#include "ObjMaterials.h"
#include "gl/DemoGL.h"
#include "base/DemoClock.h"

#include <HalvanePlatform/DebugOutput.h>
#include <HalvanePlatform/Path.h>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdlib>

std::string g_modelTextureFolder = "DemoResources/tex/";

Model3D::Model3D(const char* path, float scale, bool flipV, bool useDisplayList, bool textured)
    : flipV_(flipV), useDisplayList_(useDisplayList), scale_(scale), textured_(textured)
{
    const std::string found = Platform::ResolveExistingPath(path);
    if (!found.empty())
        scene_ = aiImportFile(found.c_str(), kImportFlags);
    // Without its scene the model still moves but is never drawn.
    if (found.empty())
        Platform::DebugOutput("Model " + Platform::NormalizeSeparators(path) + " cannot be opened; it is not drawn\n");
    else if (!scene_)
        Platform::DebugOutput("Model " + found + " cannot be read (" + aiGetErrorString() + "); it is not drawn\n");
    else if (const std::string fault = CheckObjMaterials(found); !fault.empty())
        Platform::DebugOutput("Model " + found + ": " + fault + "; what it does not describe is drawn untextured\n");
    creationTime_ = DemoClock();
}

Model3D::~Model3D()
{
    if (displayList_)
        glDeleteLists(displayList_, 1);
    for (const auto& entry : textures_)
        if (entry.second)
            glDeleteTextures(1, &entry.second);
    if (scene_)
        aiReleaseImport(scene_);
}

// Sets both, so that the position is right before the next draw too. A moving model still adds its
// whole travel since creation: start z 0, direction (0, 0, 1), speed 10 and 5 s give z = 50.
void Model3D::SetPosition(double x, double y, double z)
{
    startPosition_[0] = position_[0] = x;
    startPosition_[1] = position_[1] = y;
    startPosition_[2] = position_[2] = z;
}

// Used as given: its length multiplies the speed, so a unit vector makes speed_ the true speed.
void Model3D::SetDirection(double x, double y, double z)
{
    direction_[0] = x;
    direction_[1] = y;
    direction_[2] = z;
}

void Model3D::SetLookOffset(double x, double y, double z)
{
    lookOffset_[0] = x;
    lookOffset_[1] = y;
    lookOffset_[2] = z;
}

void Model3D::Draw(bool mirrored)
{
    const float elapsed = static_cast<float>(DemoClock() - creationTime_);
    // Worked out from the start rather than step by step, so the frame rate doesn't matter, and
    // before the visibility check, so a hidden model keeps moving.
    for (int k = 0; k < 3; ++k)
        position_[k] = startPosition_[k] + direction_[k] * speed_ * elapsed;
    if (!scene_ || !visible_)
        return;
    if (!texturesLoaded_) {
        LoadTextures();
        texturesLoaded_ = true;
    }

    glPushMatrix();
    glTranslated(position_[0], position_[1], position_[2]);
    if (useOrientation_) {
        float m[16];
        for (int k = 0; k < 16; ++k)
            m[k] = static_cast<float>(orientation_[k]);
        glMultMatrixf(m);
    } else {
        // OpenGL applies the last call first: the model is turned to its heading, then pitched
        // about x and rolled about z, so those two axes do not turn with the heading.
        glRotatef(static_cast<float>(roll_), 0, 0, 1);
        glRotatef(static_cast<float>(pitch_), 1, 0, 0);
        glRotatef(static_cast<float>(heading_), 0, 1, 0);
    }
    glScalef(scale_, scale_, scale_);
    if (textured_)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    // The scaling changes the normals' length too; without this the lighting would be off.
    glEnable(GL_NORMALIZE);
    // Fully transparent pixels are dropped here, so they write no depth and hide nothing behind
    // them.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_BLEND);

    // A mirror turns the winding over; MODEL_IS_BROKEN turns it back for
    // model files whose faces are wound the other way.
    const bool clockwise = mirrored != (std::getenv("MODEL_IS_BROKEN") != nullptr);
    glFrontFace(clockwise ? GL_CW : GL_CCW);

    // The list records the materials, tint and node transforms as they are at the first visible
    // draw. A model whose nodes move, or whose tint changes later, has to be drawn without one.
    // The pose stays free, as its matrix is set outside the list.
    if (useDisplayList_) {
        if (!displayList_) {
            displayList_ = glGenLists(1);
            glNewList(displayList_, GL_COMPILE);
            DrawNode(scene_->mRootNode);
            glEndList();
        }
        glCallList(displayList_);
    } else {
        DrawNode(scene_->mRootNode);
    }
    glPopMatrix();
}

// Returning false leaves out the node's meshes and its own transform, but DrawNode still visits
// the children.
bool Model3D::AcceptNode(const aiNode*)
{
    return true;
}

// Called with the node's own matrix already applied, so what an override adds acts in the node's
// space and carries over to its children.
bool Model3D::TransformNode(const aiNode*)
{
    return false;
}

// The result is also the key ApplyMaterial looks up in textures_. A path like maps/hull.jpg gives
// hull.jpg.
std::string Model3D::MapTextureName(const std::string& texturePath)
{
    // The file name and extension, whichever separator the model used.
    const std::size_t slash = texturePath.find_last_of("/\\:");
    return slash == std::string::npos ? texturePath : texturePath.substr(slash + 1);
}

bool Model3D::ForceTwoSided(const aiMaterial*)
{
    return false;
}

void Model3D::DrawNode(const aiNode* node)
{
    const bool accepted = AcceptNode(node);
    if (accepted) {
        glPushMatrix();
        // Assimp stores matrices row by row and OpenGL takes them column by column, so a copy is
        // transposed and the scene stays as loaded.
        aiMatrix4x4 transform = node->mTransformation;
        aiTransposeMatrix4(&transform);
        glMultMatrixf(&transform.a1);
        TransformNode(node);
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* mesh = scene_->mMeshes[node->mMeshes[m]];
            ApplyMaterial(scene_->mMaterials[mesh->mMaterialIndex]);
            if (mesh->HasNormals())
                glEnable(GL_LIGHTING);
            else
                glDisable(GL_LIGHTING);
            const bool colours = mesh->HasVertexColors(0);
            if (colours)
                glEnable(GL_COLOR_MATERIAL);
            else
                glDisable(GL_COLOR_MATERIAL);
            const bool uvs = mesh->HasTextureCoords(0);
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                const aiFace& face = mesh->mFaces[f];
                switch (face.mNumIndices) {
                case 1: glBegin(GL_POINTS); break;
                case 2: glBegin(GL_LINES); break;
                case 3: glBegin(GL_TRIANGLES); break;
                default: glBegin(GL_POLYGON); break;
                }
                for (unsigned i = 0; i < face.mNumIndices; ++i) {
                    const unsigned v = face.mIndices[i];
                    if (colours)
                        glColor4fv(&mesh->mColors[0][v].r);
                    if (mesh->HasNormals())
                        glNormal3fv(&mesh->mNormals[v].x);
                    if (uvs) {
                        const aiVector3D& uv = mesh->mTextureCoords[0][v];
                        glTexCoord2f(uv.x, flipV_ ? 1.0f - uv.y : uv.y);
                    }
                    // Comes last: the vertex takes the colour, normal and texture coordinates
                    // current at this call.
                    glVertex3fv(&mesh->mVertices[v].x);
                }
                glEnd();
            }
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        DrawNode(node->mChildren[c]);
    if (accepted)
        glPopMatrix();
}

void Model3D::ApplyMaterial(const aiMaterial* material)
{
    aiString texture;
    if (aiGetMaterialTexture(material, aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
        // A file that gave no picture draws untextured: OpenGL's texture 0.
        const auto found = textures_.find(MapTextureName(texture.C_Str()));
        glBindTexture(GL_TEXTURE_2D, found != textures_.end() ? found->second : 0);
    }

    // Gives the fallback when the file has no such colour or, with needsGreen, when its green is
    // not above 0; then tints it and leaves alpha alone. A black ambient so becomes 0.5 grey, and
    // a green tint of 0.49 makes its green 0.245.
    auto colour = [&](const char* key, aiColor4D fallback, bool needsGreen) {
        aiColor4D value;
        if (aiGetMaterialColor(material, key, 0, 0, &value) != AI_SUCCESS || (needsGreen && !(value.g > 0.0f)))
            value = fallback;
        value.r *= tint_[0];
        value.g *= tint_[1];
        value.b *= tint_[2];
        return value;
    };
    const aiColor4D diffuse = colour("$clr.diffuse", aiColor4D(0.8f, 0.8f, 0.8f, 1.0f), false);
    aiColor4D specular = colour("$clr.specular", aiColor4D(0.0f, 0.0f, 0.0f, 1.0f), false);
    const aiColor4D ambient = colour("$clr.ambient", aiColor4D(0.5f, 0.5f, 0.5f, 1.0f), true);
    const aiColor4D emission = colour("$clr.emissive", aiColor4D(0.0f, 0.0f, 0.0f, 1.0f), false);

    float shininess = 0.0f;
    // A strength scales the exponent: 60 at 0.5 gives 30. Without an exponent the highlight is
    // switched off instead.
    if (aiGetMaterialFloat(material, "$mat.shininess", 0, 0, &shininess) == AI_SUCCESS) {
        float strength = 0.0f;
        if (aiGetMaterialFloat(material, "$mat.shinpercent", 0, 0, &strength) == AI_SUCCESS)
            shininess *= strength;
    } else {
        specular = aiColor4D(0.0f, 0.0f, 0.0f, 0.0f);
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &specular.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &emission.r);
    // OpenGL takes exponents up to 128 only.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 128.0f));

    int wireframe = 0;
    const bool lines = aiGetMaterialInteger(material, "$mat.wireframe", 0, 0, &wireframe) == AI_SUCCESS && wireframe;
    glPolygonMode(GL_FRONT_AND_BACK, lines ? GL_LINE : GL_FILL);
    int twoSided = 0;
    const bool bothSides = ForceTwoSided(material) ||
                           (aiGetMaterialInteger(material, "$mat.twosided", 0, 0, &twoSided) == AI_SUCCESS && twoSided);
    if (bothSides)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

// Puts the eye at a fixed world point. It looks at the moving model or, with lookAtModel false,
// keeps looking at where the model is now.
void Model3D::AttachCamera(const double point[3], bool lookAtModel)
{
    cameraAttached_ = true;
    cameraRelative_ = false;
    std::copy(point, point + 3, cameraPoint_);
    lookAtModel_ = lookAtModel;
    std::copy(position_, position_ + 3, cameraTargetBase_);
    cameraGliding_ = false;
}

void Model3D::AttachCameraRelative(const double offset[3])
{
    cameraAttached_ = true;
    cameraRelative_ = true;
    std::copy(offset, offset + 3, cameraPoint_);
    cameraGliding_ = false;
}

// Call it after attaching, as both attach methods stop a glide. The end is in the same terms as
// the attached point, an offset for a relative camera, and seconds must be above 0 because it
// divides.
void Model3D::AnimateCamera(const double end[3], double seconds)
{
    std::copy(end, end + 3, cameraGlideEnd_);
    glideDuration_ = seconds;
    glideStart_ = static_cast<float>(DemoClock());
    cameraGliding_ = true;
}

bool Model3D::ApplyCameraView() const
{
    if (!cameraAttached_)
        return false;
    double eye[3];
    std::copy(cameraPoint_, cameraPoint_ + 3, eye);
    if (cameraGliding_) {
        // Linear, then held at the end by the cap: 1 s into a 4 s glide from 0 to 10 gives f =
        // 0.25 and 2.5.
        const double f = std::min(1.0, (static_cast<float>(DemoClock()) - glideStart_) / glideDuration_);
        for (int k = 0; k < 3; ++k)
            eye[k] = f * cameraGlideEnd_[k] + (1.0 - f) * cameraPoint_[k];
    }
    if (cameraRelative_)
        for (int k = 0; k < 3; ++k)
            eye[k] += position_[k];
    const double* base = lookAtModel_ ? position_ : cameraTargetBase_;
    // Multiplies the current matrix, so the caller first loads the one to build on. The line of
    // sight must not be vertical, as it would then run along the up vector.
    gluLookAt(eye[0], eye[1], eye[2], base[0] + lookOffset_[0], base[1] + lookOffset_[1], base[2] + lookOffset_[2],
        0.0, 1.0, 0.0);
    return true;
}

bool Model3D::GetCameraPosition(double point[3]) const
{
    if (!cameraAttached_)
        return false;
    for (int k = 0; k < 3; ++k)
        point[k] = cameraPoint_[k] + (cameraRelative_ ? position_[k] : 0.0);
    return true;
}
