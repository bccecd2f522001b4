#include "engine/core/small_object_pool.h"

#include <array>
#include <mutex>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, bytes) ((void)(address), (void)(bytes))
#define ASAN_UNPOISON_MEMORY_REGION(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace eng {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kObjectsPerBlock = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kObjectsPerBlock = 1;
#else
constexpr std::size_t kObjectsPerBlock = 32;
#endif
#else
constexpr std::size_t kObjectsPerBlock = 32;
#endif

constexpr std::size_t kClasses = SmallObjectPool::kLargestBytes / SmallObjectPool::kGranuleBytes;

// A free object's first bytes link it to the next free one of its class.
struct FreeObject {
    FreeObject* next;
};

struct FreeList {
    FreeObject* head = nullptr;
    FreeObject* tail = nullptr;
    std::size_t count = 0;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeList, kClasses> lists{};
    SmallObjectPool::Figures figures;
};

Pool& pool() {
    // Never destroyed: objects may be freed by other statics' destructors at exit.
    static Pool* const instance = new Pool;
    return *instance;
}

std::size_t classOf(std::size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / SmallObjectPool::kGranuleBytes;
}

std::size_t classBytes(std::size_t index) {
    return (index + 1) * SmallObjectPool::kGranuleBytes;
}

// Appends a free object of `bytes` (the class's size) to the back of `list`. All of it but its
// link is poisoned: the leak checker follows the links, so waiting objects are not leaks.
void append(FreeList& list, void* memory, std::size_t bytes) {
    ASAN_UNPOISON_MEMORY_REGION(memory, sizeof(FreeObject));
    auto* object = static_cast<FreeObject*>(memory);
    object->next = nullptr;
    ASAN_POISON_MEMORY_REGION(object + 1, bytes - sizeof(FreeObject));
    if (list.tail) {
        list.tail->next = object;
    } else {
        list.head = object;
    }
    list.tail = object;
    ++list.count;
}

// Reserves a block for the class and carves it into free objects.
void reserveBlock(Pool& p, std::size_t index) {
    const std::size_t bytes = classBytes(index);
    auto* block = static_cast<unsigned char*>(::operator new(bytes* kObjectsPerBlock));
    p.figures.reservedBytes += bytes * kObjectsPerBlock;
    for (std::size_t i = 0; i < kObjectsPerBlock; ++i)
        append(p.lists[index], block + i * bytes, bytes);
}

}  // namespace

void* SmallObjectPool::allocate(std::size_t bytes) {
    if (bytes > kLargestBytes) return ::operator new(bytes);
    const std::size_t index = classOf(bytes);
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    FreeList& list = p.lists[index];
    if (!list.head) reserveBlock(p, index);
    FreeObject* object = list.head;
    list.head = object->next;
    if (!list.head) list.tail = nullptr;
    --list.count;
    ++p.figures.objectsInUse;
    ASAN_UNPOISON_MEMORY_REGION(object, bytes);
    return object;
}

void SmallObjectPool::release(void* object, std::size_t bytes) noexcept {
    if (!object) return;
    if (bytes > kLargestBytes) {
        ::operator delete(object);
        return;
    }
    const std::size_t index = classOf(bytes);
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    append(p.lists[index], object, classBytes(index));
    --p.figures.objectsInUse;
}

void SmallObjectPool::reserve(std::size_t bytes, std::size_t count) {
    if (bytes > kLargestBytes) return;
    const std::size_t index = classOf(bytes);
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    while (p.lists[index].count < count) reserveBlock(p, index);
}

std::size_t SmallObjectPool::freeObjects(std::size_t bytes) {
    if (bytes > kLargestBytes) return 0;
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return p.lists[classOf(bytes)].count;
}

SmallObjectPool::Figures SmallObjectPool::figures() {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return p.figures;
}

}  // namespace eng
