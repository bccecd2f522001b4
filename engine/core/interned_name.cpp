#include "engine/core/interned_name.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace eng {

namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};

struct Names {
    std::mutex mutex;
    // A node-based set: a name's copy never moves once made.
    std::unordered_set<std::string, NameHash, std::equal_to<>> kept;
};

Names& names() {
    // Never destroyed: names are asked for by other statics' destructors at exit.
    static Names* const instance = new Names;
    return *instance;
}

}  // namespace

const std::string& internName(std::string_view name) {
    Names& n = names();
    const std::lock_guard lock(n.mutex);
    if (const auto found = n.kept.find(name); found != n.kept.end()) return *found;
    return *n.kept.emplace(name).first;
}

}  // namespace eng
