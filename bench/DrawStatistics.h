#pragma once
// What a draw costs llvmpipe's drawing thread, from the pipeline statistics
// queries (GL_ARB_pipeline_statistics_query): llvmpipe shades, clips and bins
// every vertex on the calling thread, so vertices shaded more than once and
// triangles outside the view are paid for too. Triangles that clipping keeps
// count as on screen (the zero-area joins between a grid's strips among
// them). llvmpipe runs the fragment shader on blocks of 4 x 4 pixels, once
// for every triangle that covers any pixel of a block, and counts 16 runs
// each time: triangles a few pixels across shade every pixel several times.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

class DrawStatistics {
public:
    DrawStatistics()
    {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count && !available_; ++i) {
            const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            available_ = name && std::strcmp(name, "GL_ARB_pipeline_statistics_query") == 0;
        }
        if (available_) glGenQueries(kCount, queries_);
    }
    ~DrawStatistics()
    {
        if (available_) glDeleteQueries(kCount, queries_);
    }
    DrawStatistics(const DrawStatistics&) = delete;
    DrawStatistics& operator=(const DrawStatistics&) = delete;

    bool Available() const { return available_; }

    void Begin()
    {
        for (int i = 0; available_ && i < kCount; ++i) glBeginQuery(kTargets[i], queries_[i]);
    }

    // Ends the count; false without the queries.
    bool End()
    {
        if (!available_) return false;
        for (int i = 0; i < kCount; ++i) {
            glEndQuery(kTargets[i]);
            GLuint64 value = 0;
            glGetQueryObjectui64v(queries_[i], GL_QUERY_RESULT, &value);
            values_[i] = static_cast<double>(value);
        }
        return true;
    }

    // The share of the triangles sent that clipping kept (0 to 1).
    double OnScreenShare() const { return values_[1] > 0.0 ? values_[2] / values_[1] : 0.0; }
    // Vertex shader runs per vertex of a mesh of the given vertex count.
    double ShadedPerVertex(double vertices) const { return vertices > 0.0 ? values_[0] / vertices : 0.0; }
    double VertexShaderRuns() const { return values_[0]; }
    double FragmentShaderRuns() const { return values_[3]; }

private:
    static constexpr int kCount = 4;
    static constexpr GLenum kTargets[kCount] = {GL_VERTEX_SHADER_INVOCATIONS_ARB, GL_CLIPPING_INPUT_PRIMITIVES_ARB,
                                                GL_CLIPPING_OUTPUT_PRIMITIVES_ARB,
                                                GL_FRAGMENT_SHADER_INVOCATIONS_ARB};
    bool available_ = false;
    GLuint queries_[kCount] = {};
    double values_[kCount] = {};
};
