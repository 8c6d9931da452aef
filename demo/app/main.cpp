#include "CHalvaneApp.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Blocks of a megabyte and more (llvmpipe's textures and targets, the
    // sea's buffers, a deck's seeding grids) are mapped on their own and
    // given back when freed. glibc's threshold otherwise rises with the
    // first such block freed, the later ones come from the heap, and the
    // heap keeps the pages they leave: some 160 MB over a tour.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    CHalvaneApp app;
    return app.Run(argc, argv);
}
