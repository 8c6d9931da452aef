#pragma once
// Builds model files as assimp scenes and writes them with assimp's own
// exporter, so the importer the demo uses reads them back. Shapes are given
// in metres in the demo's frame (y up); Finish scales them into the file's
// units and, for 3DS files, turns them so that the importer's turn from the
// file's z up back to y up restores the frame. Node transforms stay identity:
// assimp's 3DS writer would not keep their translations.
#include <assimp/scene.h>

#include <memory>
#include <string>
#include <vector>

struct Vec3 {
    double x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Texture coordinates of a face's corners: u across, v up, before any flip.
struct UvRect {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

class MeshBuilder {
public:
    explicit MeshBuilder(unsigned material) : material_(material) {}

    // Corners counter-clockwise seen from the front.
    void AddTriangle(Vec3 a, Vec3 b, Vec3 c, aiVector2D ta, aiVector2D tb, aiVector2D tc);
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const UvRect& uv = {});
    // The same, turned to face outward whatever order the corners come in.
    void AddQuadFacing(Vec3 outward, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const UvRect& uv = {});
    // A box of half sizes along three perpendicular axes (unit vectors
    // right, up, forward = right x up) around a centre; the four sides show
    // sides, the top and bottom show ends.
    void AddBox(Vec3 centre, Vec3 halfSize, const UvRect& sides = {}, const UvRect& ends = {}, Vec3 right = {1, 0, 0},
                Vec3 up = {0, 1, 0}, Vec3 forward = {0, 0, 1});
    // A vertical cylinder (or cone when the radii differ) from base to base +
    // height, closed at both ends; the side wraps u once around.
    void AddCylinder(Vec3 base, double height, double bottomRadius, double topRadius, int segments,
                     const UvRect& uv = {});

    bool Empty() const { return positions_.empty(); }

private:
    friend class ModelFile;
    unsigned material_;
    std::vector<Vec3> positions_;
    std::vector<aiVector2D> uvs_;
};

struct MaterialSpec {
    std::string name;
    aiColor3D diffuse;
    std::string texture; // diffuse texture path; empty: none
};

class ModelFile {
public:
    enum class Format { ThreeDs, Obj };

    // unitsPerMetre: the file's units (1 / the scale the demo draws it at);
    // flipV: the demo draws this model with v turned upside down, so the
    // file stores 1 - v.
    ModelFile(Format format, double metresPerUnit, bool flipV) : format_(format), metresPerUnit_(metresPerUnit), flipV_(flipV) {}

    unsigned AddMaterial(const MaterialSpec& material);
    // A node under parent (-1: the root) holding the meshes; returns its index.
    int AddNode(const std::string& name, int parent, std::vector<MeshBuilder> meshes = {});

    bool Write(const std::string& path) const;

private:
    aiMesh* MakeMesh(const MeshBuilder& builder) const;

    struct Node {
        std::string name;
        int parent;
        std::vector<MeshBuilder> meshes;
    };
    Format format_;
    double metresPerUnit_;
    bool flipV_;
    std::vector<MaterialSpec> materials_;
    std::vector<Node> nodes_;
};
