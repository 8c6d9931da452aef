#pragma once
// The six planes of a view frustum, inside where a x + b y + c z + d > 0,
// for culling the terrain tiles by their bounding spheres and their blocks
// by their boxes.
namespace WelkaraDemo {

class Frustum {
public:
    virtual ~Frustum() = default;
    virtual void Update() {}

    // Planes left, right, bottom, top, near and far from the clip matrix
    // (projection times modelview, OpenGL's column order), each normalised.
    void SetFromClipMatrix(const double clip[16]);

    // True as soon as one plane has the whole sphere on its outer side.
    bool IsSphereCulled(const float centre[3], float radius) const;
    // True as soon as one plane has the whole box (its lowest and highest
    // corners) more than a metre on its outer side: the margin covers the
    // planes' rounding to floats.
    bool IsBoxCulled(const double lowest[3], const double highest[3]) const;

    float planes[6][4] = {};
};

// Reads the current OpenGL projection and modelview matrices.
class FrustumOpenGL : public Frustum {
public:
    static FrustumOpenGL* Create() { return new FrustumOpenGL(); }
    void Update() override;
};

} // namespace WelkaraDemo
