#include "engine/core/small_object_pool.h"

#include <gtest/gtest.h>

#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace {

using eng::SmallObjectPool;

// A size of its own, so other tests' objects in the same program do not share its list.
constexpr std::size_t kSize = 200;

TEST(SmallObjectPool, MemoryGivenBackIsHandedOutAgainBeforeMoreIsReserved) {
    std::vector<void*> objects;
    for (int i = 0; i < 50; ++i) objects.push_back(SmallObjectPool::allocate(kSize));
    const auto reserved = SmallObjectPool::figures().reservedBytes;
    const auto inUse = SmallObjectPool::figures().objectsInUse;
    for (void* object : objects) SmallObjectPool::release(object, kSize);
    EXPECT_EQ(SmallObjectPool::figures().objectsInUse, inUse - 50);

    // Round after round of the same objects: a tap's actions, then the next tap's.
    for (int round = 0; round < 3; ++round) {
        for (void*& object : objects) object = SmallObjectPool::allocate(kSize);
        for (void* object : objects) SmallObjectPool::release(object, kSize);
    }
    EXPECT_EQ(SmallObjectPool::figures().reservedBytes, reserved);
}

TEST(SmallObjectPool, TheMemoryFreedLongestAgoIsReusedFirst) {
    // Drain the list, so its order is only what this test gives back. The two objects come
    // from a fresh block, whose other objects (none under AddressSanitizer, where a block holds
    // one; the rest of the block elsewhere) are drained too.
    std::vector<void*> drained;
    const auto drain = [&] {
        while (SmallObjectPool::freeObjects(kSize) > 0)
            drained.push_back(SmallObjectPool::allocate(kSize));
    };
    drain();
    void* first = SmallObjectPool::allocate(kSize);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(SmallObjectPool::freeObjects(kSize), 0u) << "a sanitized block holds one object";
#else
    EXPECT_GT(SmallObjectPool::freeObjects(kSize), 0u) << "a block holds many objects";
#endif
    void* second = SmallObjectPool::allocate(kSize);
    drain();
    SmallObjectPool::release(first, kSize);
    SmallObjectPool::release(second, kSize);
    EXPECT_EQ(SmallObjectPool::allocate(kSize), first);
    EXPECT_EQ(SmallObjectPool::allocate(kSize), second);
    SmallObjectPool::release(first, kSize);
    SmallObjectPool::release(second, kSize);
    for (void* object : drained) SmallObjectPool::release(object, kSize);
}

TEST(SmallObjectPool, ReservedRoomIsThereForThatManyObjectsAndLargeOnesComeFromTheHeap) {
    constexpr std::size_t kKept = 360;  // made one a tap and kept, as a screen's bursts are
    SmallObjectPool::reserve(kKept, 40);
    EXPECT_GE(SmallObjectPool::freeObjects(kKept), 40u);
    const auto reserved = SmallObjectPool::figures().reservedBytes;
    std::vector<void*> kept;
    for (int i = 0; i < 40; ++i) kept.push_back(SmallObjectPool::allocate(kKept));
    EXPECT_EQ(SmallObjectPool::figures().reservedBytes, reserved);

    void* large = SmallObjectPool::allocate(SmallObjectPool::kLargestBytes + 1);
    EXPECT_EQ(SmallObjectPool::figures().reservedBytes, reserved);
    SmallObjectPool::release(large, SmallObjectPool::kLargestBytes + 1);
    for (void* object : kept) SmallObjectPool::release(object, kKept);
}

#if defined(__SANITIZE_ADDRESS__)
// A pooled object used after it was freed is still caught: its memory waits poisoned.
TEST(SmallObjectPool, MemoryWaitingOnItsListIsPoisoned) {
    auto* object = static_cast<unsigned char*>(SmallObjectPool::allocate(kSize));
    EXPECT_FALSE(__asan_region_is_poisoned(object, kSize));
    SmallObjectPool::release(object, kSize);
    // All but the link to the next free object, which the leak checker follows.
    EXPECT_TRUE(__asan_address_is_poisoned(object + 16));
    EXPECT_TRUE(__asan_address_is_poisoned(object + kSize - 1));
}
#endif

}  // namespace
