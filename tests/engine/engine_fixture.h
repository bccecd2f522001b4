#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/scene/layer.h"

namespace eng {
// Readable failure messages for the geometry types.
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << " x " << s.height;
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height
        << ")";
}
}  // namespace eng

/// An engine without a render view (nothing is drawn), a running scene, a manual 1/60 s
/// clock and the captured log.
class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    EngineTest() {
        eng::Log::setStderrEnabled(false);
        m_sink = eng::Log::addSink([this](std::string_view line) { m_log.emplace_back(line); });
        auto scene = eng::Scene::create();
        m_scene = scene.get();
        m_engine.runScene(std::move(scene));
    }
    ~EngineTest() override { eng::Log::removeSink(m_sink); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) m_engine.step(kFrame);
    }
    /// Adds a node to the running scene and hands back a pointer to it.
    template <class T>
    T* add(std::unique_ptr<T> node, int zOrder = 0) {
        return m_scene->addChild(std::move(node), zOrder);
    }
    /// A plain node of `size`, anchored at its centre, at `position`.
    static std::unique_ptr<eng::Node> box(eng::Vec2 position, eng::Size size) {
        auto node = eng::Node::create();
        node->setAnchorPoint({0.5f, 0.5f});
        node->setContentSize(size);
        node->setPosition(position);
        return node;
    }
    int warnings() const {
        int count = 0;
        for (const auto& line : m_log) count += line.find("warning") != std::string::npos;
        return count;
    }

    eng::Engine m_engine;
    eng::Scene* m_scene = nullptr;
    std::vector<std::string> m_log;
    int m_sink = -1;
};
