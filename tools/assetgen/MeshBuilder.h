// Triangle-mesh construction helpers for generated models: surfaces of
// revolution, swept cross-sections and extruded outlines, each with analytic
// or grid-derived outward normals and texture coordinates inside an atlas region.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct Vertex {
    glm::vec3 Position;
    glm::vec2 TexCoord;
    glm::vec3 Normal;
};

// Rectangle of the texture atlas a part's coordinates are squeezed into.
struct AtlasRegion {
    glm::vec2 Min;
    glm::vec2 Max;
    glm::vec2 Map(glm::vec2 local) const;
};

class MeshBuilder {
public:
    struct Part {
        std::string Name;
        size_t FirstTriangle = 0;
    };

    // Starts a named part; the OBJ writer emits one object per part.
    void BeginPart(const std::string& name);

    std::uint32_t AddVertex(const Vertex& v);
    // Adds a triangle wound counter-clockwise when seen from the side its vertex
    // normals point to; degenerate triangles are dropped.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    // Surface of revolution about `axis` through `origin`. Each profile point is
    // (distance along the axis, radius); the radius is scaled by `scaleU` along
    // `u` and by `scaleV` along axis x u. Corners sharper than ~40 degrees get
    // split normals. Drawn with the axis pointing right and the radius up, the
    // outside lies to the left of the direction the profile is walked in.
    void Lathe(glm::vec3 origin, glm::vec3 axis, glm::vec3 u, const std::vector<glm::vec2>& profile, int segments,
               const AtlasRegion& region, float scaleU = 1.0f, float scaleV = 1.0f);

    // Sweeps a superellipse (half-extents along the path normal and along +z,
    // exponent `roundness`: 2 is an ellipse, larger is boxier) along a path in
    // the z = zCentre plane. Ends are closed with flat caps.
    struct SweepSample {
        glm::vec2 Centre;
        float HalfHeight;  // along the in-plane normal
        float HalfWidth;   // along z
    };
    void Sweep(const std::vector<SweepSample>& samples, float zCentre, float roundness, int segments,
               const AtlasRegion& region);

    // Extrudes a simple polygon in the xy plane from z0 to z1 (z0 < z1).
    void Extrude(std::vector<glm::vec2> outline, float z0, float z1, const AtlasRegion& region);

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<Part>& Parts() const { return parts_; }
    size_t TriangleCount() const { return indices_.size() / 3; }

    // Translates and uniformly scales every vertex.
    void Transform(glm::vec3 translate, float scale);

    bool WriteObj(const std::filesystem::path& path, const std::string& mtlFile, const std::string& material) const;

private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Part> parts_;
};

// Uniform Catmull-Rom curve through control points (x, y, extra, extra),
// resampled at `count` points evenly spaced in xy arc length; the two extra
// components (e.g. cross-section sizes) are interpolated along with the position.
std::vector<glm::vec4> CatmullRom(const std::vector<glm::vec4>& controls, int count);

// Triangulates a simple counter-clockwise polygon by ear clipping.
std::vector<std::uint32_t> TriangulatePolygon(const std::vector<glm::vec2>& polygon);

}  // namespace assetgen
