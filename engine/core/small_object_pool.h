#pragma once

#include <cstddef>

namespace eng {

/// Memory for the small objects a touch makes and a later frame lets go of: actions, one-shot
/// timers, particle effects and the short lists they keep. Each size class (multiples of 16
/// bytes up to kLargestBytes) has its own free list, carved from blocks that are reserved as a
/// list runs dry and kept for the life of the process. Once a screen has been through a kind
/// of tap, the next ones find their memory on the lists: a touch frame allocates nothing.
///
/// Larger requests go to the global heap. A freed object waits at the back of its list, so
/// the memory reused first is the one freed longest ago. Under AddressSanitizer the waiting
/// memory is poisoned (all but the link to the next), so a use after free is still caught,
/// and each block holds one object, so the leak checker still sees every object on its own.
/// Safe to use from any thread.
class SmallObjectPool {
public:
    static constexpr std::size_t kGranuleBytes = 16;
    static constexpr std::size_t kLargestBytes = 512;

    /// Memory for `bytes` (aligned for any object up to 16 bytes' alignment); throws
    /// std::bad_alloc when none can be had, as operator new does.
    static void* allocate(std::size_t bytes);
    /// Gives back what allocate(bytes) handed out; `bytes` must be the same.
    static void release(void* object, std::size_t bytes) noexcept;
    /// Makes sure `count` objects of `bytes` can be handed out without reserving more, for
    /// objects that are made one a tap and kept (the bursts a screen leaves in its tree).
    static void reserve(std::size_t bytes, std::size_t count);

    struct Figures {
        std::size_t reservedBytes = 0;  ///< the blocks reserved so far, in all classes
        std::size_t objectsInUse = 0;   ///< handed out and not given back
    };
    static Figures figures();
    /// How many objects of `bytes` wait on their free list.
    static std::size_t freeObjects(std::size_t bytes);
};

/// Gives a class, and every class derived from it, its memory from the SmallObjectPool. A
/// class with virtual destructors frees through the size of what it really is.
class PoolAllocated {
public:
    static void* operator new(std::size_t bytes) { return SmallObjectPool::allocate(bytes); }
    static void operator delete(void* object, std::size_t bytes) noexcept {
        SmallObjectPool::release(object, bytes);
    }
};

/// A standard allocator over the SmallObjectPool, for the short lists pooled objects keep
/// (a sequence's actions).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(SmallObjectPool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { SmallObjectPool::release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace eng
