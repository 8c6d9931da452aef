/*
 * Checks that a lazy holder creates its object on first access and destroys it along with the
 * holder, and that objects and containers built on the library's allocation types can be created,
 * used and freed.
 */
#include <Welkara/Extension/Lazy.h>
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

#include <gtest/gtest.h>

namespace {

struct Payload {
    // Constructions minus destructions, so a forgotten delete leaves it above 0 and a build that
    // comes too early shows before the first access.
    static int alive;
    Payload() { ++alive; }
    ~Payload() { --alive; }
};
int Payload::alive = 0;

TEST(WkLazy, BuildsOnFirstUseAndDeletesWithTheHolder)
{
    {
        WK_LAZY<Payload> holder;
        EXPECT_FALSE(holder.IsCreated());
        EXPECT_EQ(Payload::alive, 0);
        Payload* first = &holder.Get();
        EXPECT_EQ(holder.operator->(), first);
        EXPECT_EQ(Payload::alive, 1);
    }
    EXPECT_EQ(Payload::alive, 0);
}

struct Object : Welkara::MemObject {
    double values[4] = {1, 2, 3, 4};
};

TEST(MemObject, ObjectsAndContainersUseTheLibraryAllocator)
{
    Object* object = new Object();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->values[3], 4.0);
    delete object;

    Welkara::WkMap<Welkara::WkString, int> map;
    map[Welkara::WkString(100, 'k')] = 1;
    Welkara::WkVector<int> numbers(1000, 7);
    EXPECT_EQ(map.begin()->first.size(), 100u);
    EXPECT_EQ(numbers.back(), 7);
}

} // namespace
