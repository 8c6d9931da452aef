#pragma once
// Catches a few exports of the bound back-end function table so that tests
// see values the recording module does not keep: matrices set by name, GPU
// buffers with real storage, instanced draws, texture addresses, and the
// vertices each strip drew. The original table comes back when the
// interceptor goes.
#include "core/RendererBackEnd.h"

#include <Welkara/Extension/GPUBuffer.h>
#include <Welkara/Extension/Vertex.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace WelkaraTest {

class InterceptedBackEnd {
public:
    // A GPU buffer with storage, remembered by the name it was made with.
    class Buffer : public Welkara::GPUBuffer {
    public:
        Buffer(std::string name, int kind, unsigned bytes) : name(std::move(name)), kind(kind), bytes(bytes, 0xCD) {}
        void* Map(unsigned offset, unsigned, void*) override { return bytes.data() + offset; }
        void Unmap(unsigned, unsigned, void*) override {}
        void Bind(int index, void*) override { Seen().bindings.push_back(name + "@" + std::to_string(index)); }
        void Unbind(int index, void*) override { Seen().bindings.push_back("-" + name + "@" + std::to_string(index)); }
        void PrepareResize(void*) override {}
        void Resize(unsigned size, void*) override { bytes.resize(size); }
        void Upload(unsigned offset, unsigned size, const void* data, void*) override
        {
            std::copy_n(static_cast<const unsigned char*>(data), size, bytes.begin() + offset);
        }
        unsigned GetSize() override { return static_cast<unsigned>(bytes.size()); }

        std::string name;
        int kind;
        std::vector<unsigned char> bytes;
    };

    // A strip drawn from a set vertex buffer: the vertices its indices name,
    // in index order, and the texture then enabled on unit 0.
    struct Strip {
        std::vector<Welkara::Vertex> vertices;
        void* texture = nullptr;
    };

    struct Record {
        std::map<std::string, std::array<float, 16>> matricesByName;
        std::map<std::string, Buffer*> buffers;
        std::vector<std::string> bindings;
        std::vector<int> instancedDraws;
        std::vector<Strip> strips;
        void* vertexBuffer = nullptr;
        void* texture = nullptr;
    };

    InterceptedBackEnd()
    {
        WelkaraBackend::FunctionTable& table = Welkara::GetRendererBackEnd().table;
        Original() = table;
        Seen() = Record();
        table.SetConstantMatrix4 = [](void* shader, const char* name, const float* m) {
            std::copy_n(m, 16, Seen().matricesByName[name].begin());
            return Original().SetConstantMatrix4(shader, name, m);
        };
        table.CreateBuffer = [](const char* name, int kind, unsigned bytes, bool, bool) -> Welkara::GPUBuffer* {
            auto* buffer = new Buffer(name, kind, bytes);
            Seen().buffers[name] = buffer;
            return buffer;
        };
        table.DestroyBuffer = [](Welkara::GPUBuffer* buffer) {
            for (auto& entry : Seen().buffers)
                if (entry.second == buffer) entry.second = nullptr;
            delete buffer;
        };
        // Each texture's own pointer stands for its address.
        table.GetTextureAddress = [](void* texture) -> std::uint64_t { return reinterpret_cast<std::uintptr_t>(texture); };
        table.DrawStripInstanced = [](void* indices, int start, int count, int vertices, int instances, void* context) {
            Seen().instancedDraws.push_back(instances);
            return Original().DrawStripInstanced(indices, start, count, vertices, instances, context);
        };
        table.SetVertexBuffer = [](void* vertices, bool flag, void* context) {
            Seen().vertexBuffer = vertices;
            return Original().SetVertexBuffer(vertices, flag, context);
        };
        table.EnableTexture = [](void* texture, int unit, void* context) {
            if (unit == 0) Seen().texture = texture;
            Original().EnableTexture(texture, unit, context);
        };
        table.DrawStrip = [](void* indices, int start, int count, int vertices, bool flag, void* context) {
            const unsigned* index = indices ? Original().GetIndices(indices) : nullptr;
            const Welkara::Vertex* vertex =
                Seen().vertexBuffer ? Original().GetVertices(Seen().vertexBuffer, context) : nullptr;
            Strip strip;
            strip.texture = Seen().texture;
            for (int k = 0; index && vertex && k < count; ++k) strip.vertices.push_back(vertex[index[start + k]]);
            Seen().strips.push_back(strip);
            return Original().DrawStrip(indices, start, count, vertices, flag, context);
        };
    }
    ~InterceptedBackEnd() { Welkara::GetRendererBackEnd().table = Original(); }
    InterceptedBackEnd(const InterceptedBackEnd&) = delete;
    InterceptedBackEnd& operator=(const InterceptedBackEnd&) = delete;

    static Record& Seen()
    {
        static Record record;
        return record;
    }

private:
    static WelkaraBackend::FunctionTable& Original()
    {
        static WelkaraBackend::FunctionTable table;
        return table;
    }
};

} // namespace WelkaraTest
