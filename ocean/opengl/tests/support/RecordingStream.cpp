/*
 * Logs each overridden OpenGL command as text and then carries it out, so a test can inspect the
 * sequence afterwards. Every override appends to the shared commands list first and then calls the
 * same method of OpenGLImmediateStream with unchanged arguments. With and Count only read that
 * list, which keeps growing until Clear is called.
 */
#include "support/RecordingStream.h"

#include <algorithm>
#include <cstdio>

namespace MarovaTest {

namespace {

// Joins the name and the decimal values with single spaces: "BindTexture" with 3553 and 7 becomes
// "BindTexture 3553 7". Taking long long lets int and unsigned arguments share one list without a
// narrowing error.
std::string Line(const char* name, std::initializer_list<long long> values)
{
    std::string line = name;
    for (long long value : values) line += " " + std::to_string(value);
    return line;
}

} // namespace

// The prefix is compared as plain text, not by argument, so "Uniform1i 1" also finds "Uniform1i 12
// 0". An empty prefix returns every line.
std::vector<std::string> RecordingStream::With(const std::string& prefix) const
{
    std::vector<std::string> lines;
    for (const std::string& line : commands)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
}

// Needs the whole line to match: "Enable" alone counts nothing, while "Enable 3042" counts that
// exact call.
std::size_t RecordingStream::Count(const std::string& line) const
{
    return static_cast<std::size_t>(std::count(commands.begin(), commands.end(), line));
}

void RecordingStream::Enable(unsigned cap)
{
    commands.push_back(Line("Enable", {cap}));
    OpenGLImmediateStream::Enable(cap);
}

void RecordingStream::Disable(unsigned cap)
{
    commands.push_back(Line("Disable", {cap}));
    OpenGLImmediateStream::Disable(cap);
}

void RecordingStream::UseProgram(unsigned program)
{
    commands.push_back(Line("UseProgram", {program}));
    OpenGLImmediateStream::UseProgram(program);
}

void RecordingStream::ActiveTexture(unsigned texture)
{
    commands.push_back(Line("ActiveTexture", {texture}));
    OpenGLImmediateStream::ActiveTexture(texture);
}

void RecordingStream::BindTexture(unsigned target, unsigned texture)
{
    commands.push_back(Line("BindTexture", {target, texture}));
    OpenGLImmediateStream::BindTexture(target, texture);
}

// The indices pointer is passed on but not recorded, so expected lines don't depend on an address
// or offset.
void RecordingStream::DrawElements(unsigned mode, int count, unsigned type, const void* indices)
{
    commands.push_back(Line("DrawElements", {mode, count, type}));
    OpenGLImmediateStream::DrawElements(mode, count, type, indices);
}

void RecordingStream::FrontFace(unsigned mode)
{
    commands.push_back(Line("FrontFace", {mode}));
    OpenGLImmediateStream::FrontFace(mode);
}

// The flag is widened to a number, so it's logged as 0 or 1 and not as a raw character.
void RecordingStream::DepthMask(unsigned char flag)
{
    commands.push_back(Line("DepthMask", {flag}));
    OpenGLImmediateStream::DepthMask(flag);
}

void RecordingStream::BlendFunc(unsigned source, unsigned destination)
{
    commands.push_back(Line("BlendFunc", {source, destination}));
    OpenGLImmediateStream::BlendFunc(source, destination);
}

void RecordingStream::VertexPointer(int size, unsigned type, int stride, const void* pointer)
{
    commands.push_back(Line("VertexPointer", {size, type, stride}));
    OpenGLImmediateStream::VertexPointer(size, type, stride, pointer);
}

void RecordingStream::TexSubImage2D(unsigned target, int level, int x, int y, int width, int height,
                                    unsigned format, unsigned type, const void* pixels)
{
    commands.push_back(Line("TexSubImage2D", {target, level, x, y, width, height, format, type}));
    OpenGLImmediateStream::TexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

void RecordingStream::GenerateMipmap(unsigned target)
{
    commands.push_back(Line("GenerateMipmap", {target}));
    OpenGLImmediateStream::GenerateMipmap(target);
}

void RecordingStream::TexEnvf(unsigned target, unsigned pname, float param)
{
    char value[32];
    std::snprintf(value, sizeof value, "%g", param);
    commands.push_back(Line("TexEnvf", {target, pname}) + " " + value);
    OpenGLImmediateStream::TexEnvf(target, pname, param);
}

void RecordingStream::Uniform1i(int location, int v0)
{
    commands.push_back(Line("Uniform1i", {location, v0}));
    OpenGLImmediateStream::Uniform1i(location, v0);
}

void RecordingStream::PushAttrib(unsigned mask)
{
    commands.push_back(Line("PushAttrib", {mask}));
    OpenGLImmediateStream::PushAttrib(mask);
}

void RecordingStream::PushClientAttrib(unsigned mask)
{
    commands.push_back(Line("PushClientAttrib", {mask}));
    OpenGLImmediateStream::PushClientAttrib(mask);
}

// With no arguments the line is the bare name, which Count can match directly.
void RecordingStream::PopAttrib()
{
    commands.push_back("PopAttrib");
    OpenGLImmediateStream::PopAttrib();
}

void RecordingStream::PopClientAttrib()
{
    commands.push_back("PopClientAttrib");
    OpenGLImmediateStream::PopClientAttrib();
}

} // namespace MarovaTest
