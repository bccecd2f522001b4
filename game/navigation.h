#pragma once

#include <memory>

#include "app/screen.h"

namespace eng {
class Scene;
}

/// A new scene of the screen `id` (its scene wrapper).
std::unique_ptr<eng::Scene> sceneFor(ScreenId id);
