#pragma once
// A buffer object whose elements the host reads and writes. Where its storage
// may sit in video memory, a copy of the elements stays in host memory: Lock
// hands out the copy and Unlock uploads it, so reads never wait for the GPU.
// Where the driver rasterizes on the CPU the storage already is host memory
// and reaching it waits for nothing, so a copy would only double the memory:
// Lock maps the buffer object for reading and writing, Unlock unmaps it, and
// reads and updates go to the buffer object. Capabilities::MirrorsBuffers
// picks one for the context. The buffer object is reached only through the
// array-buffer binding (ArrayBufferBinding). Derived is the buffer kind, made
// only through Create.
#include "ArrayBufferBinding.h"
#include "GL.h"
#include "ObjectLabel.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace WelkaraGL {

template <class Derived, class Element>
class MirroredBufferGL {
public:
    // count elements, all zero. Null when count is not positive or no buffer
    // object can be made. mirrored: keep the copy in host memory.
    static Derived* Create(int count, const char* debugName, bool dynamic, bool mirrored)
    {
        if (count <= 0) return nullptr;
        auto* buffer = new Derived;
        buffer->count_ = count;
        buffer->mirrored_ = mirrored;
        if (mirrored) buffer->copy_.resize(static_cast<std::size_t>(count));
        glGenBuffers(1, &buffer->name_);
        if (buffer->name_ == 0 || !buffer->MakeStorage(dynamic)) {
            delete buffer;
            return nullptr;
        }
        LabelObject(GL_BUFFER, buffer->name_, debugName);
        return buffer;
    }

    MirroredBufferGL(const MirroredBufferGL&) = delete;
    MirroredBufferGL& operator=(const MirroredBufferGL&) = delete;
    ~MirroredBufferGL()
    {
        // Deleting a mapped buffer object unmaps it.
        if (name_) glDeleteBuffers(1, &name_);
    }

    // False when the buffer object cannot be mapped.
    bool Lock()
    {
        if (locked_) return true;
        if (!mirrored_) {
            const ArrayBufferBinding binding(name_);
            mapped_ = static_cast<Element*>(
                glMapBufferRange(GL_ARRAY_BUFFER, 0, Bytes(count_), GL_MAP_READ_BIT | GL_MAP_WRITE_BIT));
            if (!mapped_) return false;
        }
        locked_ = true;
        return true;
    }
    void Unlock()
    {
        if (!locked_) return;
        locked_ = false;
        if (mirrored_) {
            Upload(0, count_);
            return;
        }
        const ArrayBufferBinding binding(name_);
        // Unmapping fails only where storage can be lost (a video mode
        // change), which host memory is not subject to.
        glUnmapBuffer(GL_ARRAY_BUFFER);
        mapped_ = nullptr;
    }

    // OpenGL refuses to draw from a mapped buffer object; with a copy a locked
    // buffer draws what it held before the lock.
    bool Drawable() const { return mirrored_ || !locked_; }

    GLuint Name() const { return name_; }
    int Count() const { return count_; }

protected:
    MirroredBufferGL() = default;

    // The elements handed out while locked, else null.
    Element* Locked() { return locked_ ? Host() : nullptr; }

    // count elements from start (a range the caller checked) into out.
    void ReadElements(int start, Element* out, int count) const
    {
        if (const Element* host = Host()) {
            std::memcpy(out, host + start, Bytes(count));
            return;
        }
        const ArrayBufferBinding binding(name_);
        glGetBufferSubData(GL_ARRAY_BUFFER, Bytes(start), Bytes(count), out);
    }
    // count elements from in to start (a range the caller checked). While
    // locked only the elements handed out change: Unlock sends them.
    void WriteElements(int start, const Element* in, int count)
    {
        if (Element* host = Host()) {
            if (in != host + start) std::memmove(host + start, in, Bytes(count));
            if (mirrored_ && !locked_) Upload(start, count);
            return;
        }
        const ArrayBufferBinding binding(name_);
        glBufferSubData(GL_ARRAY_BUFFER, Bytes(start), Bytes(count), in);
    }

private:
    static GLsizeiptr Bytes(int count) { return static_cast<GLsizeiptr>(count) * sizeof(Element); }

    // The elements in host memory: the copy, or the mapped buffer object
    // while locked; else null.
    Element* Host() { return mirrored_ ? copy_.data() : mapped_; }
    const Element* Host() const { return mirrored_ ? copy_.data() : mapped_; }

    // Zeroed storage, as a new copy is.
    bool MakeStorage(bool dynamic)
    {
        const ArrayBufferBinding binding(name_);
        const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        glBufferData(GL_ARRAY_BUFFER, Bytes(count_), mirrored_ ? copy_.data() : nullptr, usage);
        if (mirrored_) return true;
        void* storage = glMapBufferRange(GL_ARRAY_BUFFER, 0, Bytes(count_), GL_MAP_WRITE_BIT);
        if (!storage) return false;
        std::memset(storage, 0, static_cast<std::size_t>(Bytes(count_)));
        return glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
    }

    // Sends count elements of the copy from start to the buffer object.
    void Upload(int start, int count)
    {
        const ArrayBufferBinding binding(name_);
        glBufferSubData(GL_ARRAY_BUFFER, Bytes(start), Bytes(count), copy_.data() + start);
    }

    GLuint name_ = 0;
    int count_ = 0;
    bool mirrored_ = true;
    std::vector<Element> copy_;
    Element* mapped_ = nullptr;
    bool locked_ = false;
};

} // namespace WelkaraGL
