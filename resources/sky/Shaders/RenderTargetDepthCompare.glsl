// How the back-end's render target compares depths. A depth counts as its
// nearness, its distance from the far end (one minus depth, or depth when
// reversed), which for a perspective view goes as the inverse of the
// distance from the eye: the relative difference of two nearnesses is that
// of the distances.

// Below this relative difference the target's texels and the pixels around
// them see one surface, and plain bilinear filtering serves them.
const float kSameSurface = 0.1;

float Nearness(float depth, bool reversed)
{
    return reversed ? depth : 1.0 - depth;
}

// How far apart two surfaces are, relative to the nearer one's distance.
float Apart(float a, float b)
{
    return abs(a - b) / max(max(a, b), 1e-7);
}
