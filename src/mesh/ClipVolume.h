#pragma once

#include <glm/glm.hpp>

// True when the box lies wholly outside one of the clip volume's six planes
// under `clipFromLocal` (projection x view x model), so none of it can show.
// Conservative: a box near a corner of the volume may be kept though unseen.
bool BoxOutsideClipVolume(const glm::mat4& clipFromLocal, const glm::vec3& min, const glm::vec3& max);
