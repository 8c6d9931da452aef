#include <HalvanePlatform/Heap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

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
