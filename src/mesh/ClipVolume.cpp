#include "mesh/ClipVolume.h"

#include <initializer_list>

bool BoxOutsideClipVolume(const glm::mat4& m, const glm::vec3& min, const glm::vec3& max) {
    const glm::vec4 rows[4] = {{m[0][0], m[1][0], m[2][0], m[3][0]},
                               {m[0][1], m[1][1], m[2][1], m[3][1]},
                               {m[0][2], m[1][2], m[2][2], m[3][2]},
                               {m[0][3], m[1][3], m[2][3], m[3][3]}};
    // Inside the volume: -w <= x, y, z <= w, i.e. (w +- x) >= 0 and so on.
    for (int axis = 0; axis < 3; ++axis)
        for (const float sign : {1.0f, -1.0f}) {
            const glm::vec4 plane = rows[3] + sign * rows[axis];
            // The box corner furthest along the plane's normal.
            const glm::vec3 corner(plane.x >= 0.0f ? max.x : min.x, plane.y >= 0.0f ? max.y : min.y,
                                   plane.z >= 0.0f ? max.z : min.z);
            if (glm::dot(glm::vec3(plane), corner) + plane.w < 0.0f) return true;
        }
    return false;
}
