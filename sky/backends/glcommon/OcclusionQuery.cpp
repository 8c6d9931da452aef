/*
 * Counts samples passing the depth test between Start and End, storing the query's name directly
 * in the caller's pointer slot, so null means no query yet.
 */
#include "OcclusionQuery.h"

#include <cstdint>

namespace WelkaraGL {

namespace {

GLuint NameOf(void* query)
{
    return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(query));
}

} // namespace

void OcclusionQuery::Start(void** slot)
{
    if (!slot) return;
    if (!*slot) {
        GLuint name = 0;
        glGenQueries(1, &name);
        // Without a name the slot stays null, which End and Result accept.
        if (!name) return;
        *slot = reinterpret_cast<void*>(static_cast<std::uintptr_t>(name));
    }
    glBeginQuery(GL_SAMPLES_PASSED, NameOf(*slot));
}

void OcclusionQuery::End(void* query)
{
    if (query) glEndQuery(GL_SAMPLES_PASSED);
}

int OcclusionQuery::Result(void* query)
{
    if (!query) return 0;
    GLuint samples = 0;
    glGetQueryObjectuiv(NameOf(query), GL_QUERY_RESULT, &samples);
    return static_cast<int>(samples);
}

} // namespace WelkaraGL
