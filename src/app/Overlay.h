#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/FrameStats.h"
#include "text/TextLabel.h"

// The title of a scene: the text of its label at TitlePosition; empty when it has none.
std::string SceneTitle(const std::vector<std::shared_ptr<TextLabel>>& labels);

// Reads the back buffer (width x height) and writes it as a PNG into
// `folder` (created when missing), named by scene and time. Returns the
// path written, or an empty string after printing why it failed.
std::string SaveScreenshot(const std::string& folder, int sceneId, int width, int height);
