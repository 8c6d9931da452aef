#include <HalvanePlatform/Heap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

TEST(Heap, BlocksAreUsableDistinctAndFailureIsNull)
{
    auto* block = static_cast<unsigned char*>(Platform::HeapAllocate(4096));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 4096);
    EXPECT_EQ(block[4095], 0xAB);

    // Zero bytes still give a block of their own, as the Windows heap does.
    void* empty1 = Platform::HeapAllocate(0);
    void* empty2 = Platform::HeapAllocate(0);
    EXPECT_NE(empty1, nullptr);
    EXPECT_NE(empty1, empty2);

    EXPECT_EQ(Platform::HeapAllocate(std::numeric_limits<std::size_t>::max() - 64), nullptr);

    Platform::HeapFree(block);
    Platform::HeapFree(empty1);
    Platform::HeapFree(empty2);
    Platform::HeapFree(nullptr);
}

namespace {

// Anonymous resident memory, in bytes.
long long ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;
    return -1;
}

} // namespace

TEST(Heap, FreedSmallBlocksGoBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's heap is not the C library's";
#endif
    // 64 MB of small blocks, as a deck's voxels are; one in 256 kept pins
    // the heap's top and a page in six, so freeing the rest gives back
    // nothing by itself.
    std::vector<void*> blocks(1 << 19);
    for (void*& block : blocks) {
        block = Platform::HeapAllocate(112);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, 112);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (i % 256 != 255) Platform::HeapFree(blocks[i]);
    const long long kept = ResidentBytes();
    Platform::HeapGiveBack();
    const long long given = ResidentBytes();
    for (std::size_t i = 255; i < blocks.size(); i += 256) Platform::HeapFree(blocks[i]);
    ASSERT_GT(kept, 0);
    EXPECT_LT(given, kept - 32ll * 1024 * 1024) << kept << " -> " << given;
}
