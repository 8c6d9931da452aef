/*
 * Collects shapes as loose textured triangles and turns them into an assimp scene for export. The
 * box, cylinder and quad methods all end in AddTriangle, the one place that stores corners, still
 * in metres. A ModelFile gathers materials and nodes by index, and nothing is converted until
 * Write, which has MakeMesh apply units, axes and v flip to each builder. Materials and parent
 * nodes must therefore be added before whatever refers to their index.
 */
#include "ModelBuilder.h"

#include "Pi.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>

#include <cmath>

namespace {


} // namespace

// Keeps positions_ and uvs_ the same length and a multiple of three, which MakeMesh relies on when
// it numbers faces.
void MeshBuilder::AddTriangle(Vec3 a, Vec3 b, Vec3 c, aiVector2D ta, aiVector2D tb, aiVector2D tc)
{
    // A triangle without area (where a hull closes at its bow) would come
    // back from the importer as a line.
    const Vec3 e = b - a, f = c - a;
    const Vec3 normal{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
    // This compares the squared length of the cross product, so triangles below about 0.0000005
    // square metres are left out without notice to the caller.
    if (normal.x * normal.x + normal.y * normal.y + normal.z * normal.z < 1e-12)
        return;
    positions_.insert(positions_.end(), {a, b, c});
    uvs_.insert(uvs_.end(), {ta, tb, tc});
}

// Split along the diagonal from a to c. The picture's lower edge runs from a to b and its upper
// edge from d to c, so the corner order also decides how the picture stands.
void MeshBuilder::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const UvRect& uv)
{
    const aiVector2D ta(uv.u0, uv.v0), tb(uv.u1, uv.v0), tc(uv.u1, uv.v1), td(uv.u0, uv.v1);
    AddTriangle(a, b, c, ta, tb, tc);
    AddTriangle(a, c, d, ta, tc, td);
}

void MeshBuilder::AddQuadFacing(Vec3 outward, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const UvRect& uv)
{
    const Vec3 e = b - a, f = c - a;
    const Vec3 normal{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
    // The sign of the dot product tells whether the corners already wind the right way; outward
    // need not be a unit vector. Swapping a with b and c with d reverses the winding but keeps a
    // and b on the v0 edge, so the picture stays upright while u runs from b to a.
    if (normal.x * outward.x + normal.y * outward.y + normal.z * outward.z >= 0.0)
        AddQuad(a, b, c, d, uv);
    else
        AddQuad(b, a, d, c, uv);
}

void MeshBuilder::AddBox(Vec3 centre, Vec3 halfSize, const UvRect& sides, const UvRect& ends, Vec3 right, Vec3 up,
                         Vec3 forward)
{
    // The signs pick a corner along the box's own axes. The quads below are wound for forward =
    // right x up; with a left-handed set all six faces would point inwards.
    auto corner = [&](double sx, double sy, double sz) {
        return centre + right * (sx * halfSize.x) + up * (sy * halfSize.y) + forward * (sz * halfSize.z);
    };
    AddQuad(corner(1, -1, 1), corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), sides);
    AddQuad(corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), sides);
    AddQuad(corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1), corner(-1, 1, -1), ends);
    AddQuad(corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1), ends);
    AddQuad(corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), sides);
    AddQuad(corner(1, -1, -1), corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), sides);
}

void MeshBuilder::AddCylinder(Vec3 base, double height, double bottomRadius, double topRadius, int segments,
                              const UvRect& uv)
{
    // Angles run clockwise seen from above, so the sides face outwards.
    auto ring = [&](int k, double radius, double y) {
        // The minus sign sets the winding: with four segments the ring passes +x, -z, -x, +z, and
        // the quad a, b, c, d then has its normal pointing away from the axis.
        const double angle = -2.0 * kPi * k / segments;
        return Vec3{base.x + radius * std::cos(angle), base.y + y, base.z + radius * std::sin(angle)};
    };
    const Vec3 top = base + Vec3{0, height, 0};
    for (int k = 0; k < segments; ++k) {
        // Segments do not share vertices, so the last one can end at u1 while the first starts at
        // u0, and the seam needs no special case.
        const float u0 = uv.u0 + (uv.u1 - uv.u0) * k / segments;
        const float u1 = uv.u0 + (uv.u1 - uv.u0) * (k + 1) / segments;
        const Vec3 a = ring(k, bottomRadius, 0), b = ring(k + 1, bottomRadius, 0);
        const Vec3 c = ring(k + 1, topRadius, height), d = ring(k, topRadius, height);
        // At a pointed top c and d coincide, so a single triangle with its tip halfway between u0
        // and u1 replaces the quad.
        if (topRadius > 0.0)
            AddQuad(a, b, c, d, {u0, uv.v0, u1, uv.v1});
        else
            AddTriangle(a, b, top, {u0, uv.v0}, {u1, uv.v0}, {(u0 + u1) / 2, uv.v1});
        const aiVector2D middle((uv.u0 + uv.u1) / 2, (uv.v0 + uv.v1) / 2);
        if (topRadius > 0.0)
            AddTriangle(top, d, c, middle, {u0, uv.v1}, {u1, uv.v1});
        // The caps are fans around the centre, wound opposite ways so that the top faces up and
        // the base down. A radius of 0 leaves no disc to close.
        if (bottomRadius > 0.0)
            AddTriangle(base, b, a, middle, {u1, uv.v0}, {u0, uv.v0});
    }
}

unsigned ModelFile::AddMaterial(const MaterialSpec& material)
{
    materials_.push_back(material);
    // The index is the material's place in the scene's array, so it is valid only for meshes added
    // to this same ModelFile.
    return static_cast<unsigned>(materials_.size() - 1);
}

int ModelFile::AddNode(const std::string& name, int parent, std::vector<MeshBuilder> meshes)
{
    nodes_.push_back({name, parent, std::move(meshes)});
    return static_cast<int>(nodes_.size() - 1);
}

// The caller takes over the returned mesh, whose destructor frees the arrays allocated here.
aiMesh* ModelFile::MakeMesh(const MeshBuilder& builder) const
{
    auto* mesh = new aiMesh;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = builder.material_;
    mesh->mNumVertices = static_cast<unsigned>(builder.positions_.size());
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
        // Dividing by the unit's size turns metres into file units: 3.048 m at 0.3048 m per unit
        // becomes 10.
        const Vec3 p = builder.positions_[i] * (1.0 / metresPerUnit_);
        // The 3DS importer turns the file's z up into y up: (x, y, z) is
        // read as (x, z, -y), so y up is written as (x, -z, y).
        mesh->mVertices[i] = format_ == Format::ThreeDs
                                 ? aiVector3D(static_cast<float>(p.x), static_cast<float>(-p.z), static_cast<float>(p.y))
                                 : aiVector3D(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        const aiVector2D& uv = builder.uvs_[i];
        // With the flip, a wall that uses v from 0.25 to 1 is stored with v from 0.75 to 0.
        mesh->mTextureCoords[0][i] = aiVector3D(uv.x, flipV_ ? 1.0f - uv.y : uv.y, 0.0f);
    }
    mesh->mNumFaces = mesh->mNumVertices / 3;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        // Vertices are already stored in threes, so face 2 simply takes 6, 7 and 8. A box has 12
        // faces and 36 vertices, none of them shared.
        mesh->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
    }
    return mesh;
}

bool ModelFile::Write(const std::string& path) const
{
    // The scene owns the materials, meshes and nodes attached to it and deletes them when this
    // function returns.
    auto scene = std::make_unique<aiScene>();
    scene->mNumMaterials = static_cast<unsigned>(materials_.size());
    scene->mMaterials = new aiMaterial*[scene->mNumMaterials];
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        const MaterialSpec& spec = materials_[i];
        auto* material = new aiMaterial;
        const aiString name(spec.name);
        material->AddProperty(&name, AI_MATKEY_NAME);
        material->AddProperty(&spec.diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        const aiColor3D ambient(spec.diffuse.r * 0.6f, spec.diffuse.g * 0.6f, spec.diffuse.b * 0.6f);
        material->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);
        if (!spec.texture.empty()) {
            const aiString texture(spec.texture);
            material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
        }
        scene->mMaterials[i] = material;
    }

    std::vector<aiMesh*> meshes;
    std::vector<aiNode*> nodes;
    scene->mRootNode = new aiNode("root");
    // The local nodes vector grows in the same order as nodes_, so a stored parent index finds its
    // aiNode, provided the parent was added earlier.
    for (const Node& spec : nodes_) {
        auto* node = new aiNode(spec.name);
        node->mNumMeshes = static_cast<unsigned>(spec.meshes.size());
        if (node->mNumMeshes)
            node->mMeshes = new unsigned[node->mNumMeshes];
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            // Nodes refer to meshes by their place in one list for the whole scene, so the number
            // is taken just before the mesh is appended.
            node->mMeshes[m] = static_cast<unsigned>(meshes.size());
            meshes.push_back(MakeMesh(spec.meshes[m]));
        }
        aiNode* parent = spec.parent < 0 ? scene->mRootNode : nodes[spec.parent];
        parent->addChildren(1, &node);
        nodes.push_back(node);
    }
    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    scene->mMeshes = new aiMesh*[scene->mNumMeshes];
    std::copy(meshes.begin(), meshes.end(), scene->mMeshes);

    Assimp::Exporter exporter;
    // The return value covers the export alone; parent indices are not checked before use.
    return exporter.Export(scene.get(), format_ == Format::ThreeDs ? "3ds" : "obj", path) == AI_SUCCESS;
}
