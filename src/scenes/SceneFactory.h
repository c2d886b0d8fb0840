#pragma once

#include <span>

#include "app/SceneTable.h"

// The demo's scenes, one row each (src/scenes/SceneFactory.cpp). The table is
// handed to the application when the program starts; everything else reads
// it through SceneTable().
std::span<const SceneEntry> DemoScenes();
