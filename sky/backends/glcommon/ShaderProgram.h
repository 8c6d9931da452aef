#pragma once
// One linked program and what the library needs of it: constants set by name
// or location whatever their declared type (the library sends only 4-float
// vectors and 4x4 row-major matrices), and samplers tied to texture units.
#include "GL.h"

#include <map>
#include <string>
#include <vector>

namespace WelkaraGL {

class ShaderProgram {
public:
    struct Stage {
        GLenum kind;
        std::string source;
    };

    // Compiles and links the stages (plus the given extra shader objects);
    // null on failure, with the compiler's log written to standard error.
    static ShaderProgram* Build(const std::string& label, const std::vector<Stage>& stages,
                                const std::vector<unsigned>& extraShaders, bool labelObjects);
    ~ShaderProgram();

    GLuint Program() const { return program_; }

    int Location(const char* name) const;
    // By name: false when the program has no such active constant.
    bool SetVector4(const char* name, const float* v) const;
    bool SetMatrix4(const char* name, const float* m) const;
    bool SetInt(const char* name, int value) const;
    void SetVector4(int location, const float* v) const;
    void SetMatrix4(int location, const float* m) const;
    bool SetInt(int location, int value) const;

private:
    ShaderProgram() = default;
    void ReadUniforms();
    // Runs the upload with the program bound, giving the previous one back.
    template <typename Upload>
    void WithProgram(Upload upload) const;

    GLuint program_ = 0;
    std::vector<GLuint> shaders_;
    std::map<int, GLenum> types_;  // location -> declared type
};

} // namespace WelkaraGL
