/*
 * Builds one indexed triangle mesh from lathed, swept and extruded shapes and writes it as an OBJ
 * file. The shape methods append to a shared vertex list, taking its current size as their index
 * base, and pass their faces through AddTriangle, which settles winding from the vertex normals.
 * BeginPart marks where a named group starts in the triangle list, so it has to come before the
 * shapes of that group. Transform then moves what has been built so far, and WriteObj splits the
 * list at the marks. CatmullRom and TriangulatePolygon are independent helpers, the second of
 * which supplies the caps of Extrude.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace assetgen {
namespace {

constexpr float TwoPi = 6.28318530717959f;
// Adjacent faces meeting at more than ~40 degrees keep separate normals.
const float CreaseCos = std::cos(0.7f);

// The z component of the 3D cross product: positive when b lies counter-clockwise of a, zero when
// they are parallel.
float Cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum over the edges, positive for counter-clockwise outlines. The unit square (0,0),
// (1,0), (1,1), (0,1) sums to 2 and gives 1; listed in reverse it gives -1.
float SignedArea(const std::vector<glm::vec2>& poly) {
    float area = 0.0f;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) area += Cross2(poly[j], poly[i]);
    return 0.5f * area;
}

// Needs a, b, c counter-clockwise, so that the inside is on the left of each edge. Points exactly
// on an edge count as inside.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return Cross2(b - a, p - a) >= 0.0f && Cross2(c - b, p - b) >= 0.0f && Cross2(a - c, p - c) >= 0.0f;
}

}  // namespace

// Clamping keeps coordinates from leaving the region and picking up a neighbour in the atlas. With
// Min (0.5, 0) and Max (1, 0.5), local (0.5, 0.5) maps to (0.75, 0.25).
glm::vec2 AtlasRegion::Map(glm::vec2 local) const {
    const glm::vec2 l = glm::clamp(local, glm::vec2(0.0f), glm::vec2(1.0f));
    return Min + (Max - Min) * l;
}

// A part stores only its first triangle and runs until the next part begins. Triangles added
// before the first call belong to no part and are not written by WriteObj.
void MeshBuilder::BeginPart(const std::string& name) { parts_.push_back({name, TriangleCount()}); }

std::uint32_t MeshBuilder::AddVertex(const Vertex& v) {
    vertices_.push_back(v);
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

// Callers may pass the corners in either order, but the vertices must already be stored with their
// final normals, because those decide the winding.
void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vertex& va = vertices_[a];
    const Vertex& vb = vertices_[b];
    const Vertex& vc = vertices_[c];
    const glm::vec3 face = glm::cross(vb.Position - va.Position, vc.Position - va.Position);
    // Drops triangles with almost no area, such as those where a ring shrinks to a point. The
    // shape methods rely on this instead of treating tips specially; the vertices stay in the
    // list.
    if (glm::dot(face, face) < 1e-14f) return;
    // A face pointing against the summed vertex normals is turned round, so triangles end up
    // counter-clockwise when seen from the side their normals face.
    if (glm::dot(face, va.Normal + vb.Normal + vc.Normal) < 0.0f) std::swap(b, c);
    indices_.insert(indices_.end(), {a, b, c});
}

// Revolves a profile of (distance along axis, radius) points. It needs at least two points, with
// neighbours distinct, or the segment normals cannot be formed. scaleU and scaleV stretch the
// circle into an ellipse and must not be zero.
void MeshBuilder::Lathe(glm::vec3 origin, glm::vec3 axis, glm::vec3 u, const std::vector<glm::vec2>& profile,
                        int segments, const AtlasRegion& region, float scaleU, float scaleV) {
    axis = glm::normalize(axis);
    // Removes the part of u that lies along the axis, so u only has to be roughly perpendicular;
    // it must not be parallel to the axis.
    u = glm::normalize(u - axis * glm::dot(u, axis));
    const glm::vec3 v = glm::cross(axis, u);

    std::vector<float> arc(profile.size(), 0.0f);
    for (size_t i = 1; i < profile.size(); ++i) arc[i] = arc[i - 1] + glm::length(profile[i] - profile[i - 1]);
    const float total = std::max(arc.back(), 1e-6f);

    // Outward normal of profile segment i -> i+1 in the (along, radius) plane.
    auto segmentNormal = [&](size_t i) {
        // The direction of the profile picks the side: running forward along the axis, t = (1, 0)
        // gives (0, 1), away from the axis. Running backward gives (0, -1), towards it, which
        // suits the inside of a tube.
        const glm::vec2 t = glm::normalize(profile[i + 1] - profile[i]);
        return glm::vec2(-t.y, t.x);
    };

    // Each profile point yields one ring, or two at a crease (one normal per side).
    struct Ring {
        size_t Point;
        glm::vec2 Normal;
    };
    std::vector<Ring> rings;
    for (size_t i = 0; i < profile.size(); ++i) {
        if (i == 0) {
            rings.push_back({i, segmentNormal(0)});
        } else if (i + 1 == profile.size()) {
            rings.push_back({i, segmentNormal(i - 1)});
        } else {
            const glm::vec2 a = segmentNormal(i - 1), b = segmentNormal(i);
            // For the profile (0,1), (2,1), (2,0) the segment normals are (0,1) and (1,0). Their
            // dot product 0 is below CreaseCos (about 0.76), so the middle point gets two rings
            // and the edge stays sharp.
            if (glm::dot(a, b) >= CreaseCos) {
                rings.push_back({i, glm::normalize(a + b)});
            } else {
                rings.push_back({i, a});
                rings.push_back({i, b});
            }
        }
    }

    std::vector<std::uint32_t> first(rings.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        const glm::vec2 pr = profile[rings[r].Point];
        const glm::vec2 n2 = rings[r].Normal;
        first[r] = static_cast<std::uint32_t>(vertices_.size());
        // Runs to segments inclusive: the last vertex lies on the first but has texture coordinate
        // 1 instead of 0, so the texture does not run backwards across the final strip.
        for (int k = 0; k <= segments; ++k) {
            const float theta = TwoPi * static_cast<float>(k) / segments;
            const float c = std::cos(theta), s = std::sin(theta);
            Vertex vert;
            vert.Position = origin + axis * pr.x + (u * (scaleU * c) + v * (scaleV * s)) * pr.y;
            // Normals take the inverse of the scale applied to positions, or they would tilt off
            // an elliptical surface. With scaleU 2 and scaleV 1 at 45 degrees, the position leans
            // towards u while the normal leans towards v.
            vert.Normal = glm::normalize(axis * n2.x + (u * (c / scaleU) + v * (s / scaleV)) * n2.y);
            vert.TexCoord = region.Map({static_cast<float>(k) / segments, arc[rings[r].Point] / total});
            AddVertex(vert);
        }
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        if (rings[r].Point == rings[r + 1].Point) continue;  // the two rings of one crease
        for (int k = 0; k < segments; ++k) {
            const std::uint32_t a = first[r] + k, b = first[r] + k + 1;
            const std::uint32_t c = first[r + 1] + k, d = first[r + 1] + k + 1;
            AddTriangle(a, b, d);
            AddTriangle(a, d, c);
        }
    }
}

// Moves a rounded cross-section along a path in the xy plane, with HalfHeight measured across the
// path in that plane and HalfWidth along z. It needs at least two samples, and the samples on
// either side of any point must not coincide, as their difference gives the tangent.
void MeshBuilder::Sweep(const std::vector<SweepSample>& samples, float zCentre, float roundness, int segments,
                        const AtlasRegion& region) {
    const size_t n = samples.size();
    std::vector<glm::vec2> tangent(n), normal(n);
    std::vector<float> arc(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 prev = samples[i == 0 ? 0 : i - 1].Centre;
        const glm::vec2 next = samples[i + 1 == n ? n - 1 : i + 1].Centre;
        tangent[i] = glm::normalize(next - prev);
        normal[i] = glm::vec2(-tangent[i].y, tangent[i].x);
        if (i > 0) arc[i] = arc[i - 1] + glm::length(samples[i].Centre - samples[i - 1].Centre);
    }
    const float total = std::max(arc.back(), 1e-6f);
    // Exponent of a superellipse: roundness 2 gives power 1, a plain ellipse, and larger values
    // are boxier. With roundness 4 the power is 0.5, so at 45 degrees both factors grow from 0.71
    // to 0.84, nearer the corner.
    const float power = 2.0f / roundness;

    // Ring positions first (segments + 1 per ring, the last repeating the first
    // for the texture seam), then normals from grid differences.
    std::vector<glm::vec3> grid(n * (segments + 1));
    auto at = [&](size_t i, int k) -> glm::vec3& { return grid[i * (segments + 1) + k]; };
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k <= segments; ++k) {
            const float theta = TwoPi * static_cast<float>(k) / segments;
            const float c = std::cos(theta), s = std::sin(theta);
            // The power is taken of the absolute value and the sign put back, since pow of a
            // negative base with a fractional exponent is NaN.
            const float cx = std::copysign(std::pow(std::abs(c), power), c);
            const float cy = std::copysign(std::pow(std::abs(s), power), s);
            const glm::vec2 inPlane = samples[i].Centre + normal[i] * (samples[i].HalfHeight * cx);
            at(i, k) = glm::vec3(inPlane, zCentre + samples[i].HalfWidth * cy);
        }
    }
    const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 centre(samples[i].Centre, zCentre);
        for (int k = 0; k <= segments; ++k) {
            // The first and last points of a ring coincide, so the neighbours skip the duplicate;
            // otherwise the normals on the two sides of the seam would differ and show as a line.
            const int kPrev = k == 0 ? segments - 1 : k - 1;
            const int kNext = k == segments ? 1 : k + 1;
            const glm::vec3 around = at(i, kNext) - at(i, kPrev);
            const glm::vec3 along = at(i + 1 == n ? n - 1 : i + 1, k) - at(i == 0 ? 0 : i - 1, k);
            glm::vec3 nrm = glm::cross(along, around);
            const glm::vec3 outward = at(i, k) - centre;
            // Where the ring or path differences vanish the cross product has no direction, so the
            // offset from the ring centre stands in. The test below then flips any normal that
            // points inwards.
            if (glm::dot(nrm, nrm) < 1e-16f) nrm = outward;
            nrm = glm::normalize(nrm);
            if (glm::dot(nrm, outward) < 0.0f) nrm = -nrm;
            AddVertex({at(i, k), region.Map({static_cast<float>(k) / segments, arc[i] / total}), nrm});
        }
    }
    const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        for (int k = 0; k < segments; ++k) {
            const std::uint32_t a = base + static_cast<std::uint32_t>(i) * stride + k;
            const std::uint32_t b = a + 1, c = a + stride, d = a + stride + 1;
            AddTriangle(a, b, d);
            AddTriangle(a, d, c);
        }
    }
    // Flat end caps facing back along and forward along the path.
    for (size_t end : {size_t{0}, n - 1}) {
        const glm::vec3 capNormal(end == 0 ? -tangent[0] : tangent[n - 1], 0.0f);
        const glm::vec2 uvCentre = region.Map({0.5f, end == 0 ? 0.0f : 1.0f});
        const std::uint32_t centre = AddVertex({glm::vec3(samples[end].Centre, zCentre), uvCentre, capNormal});
        const std::uint32_t ring = static_cast<std::uint32_t>(vertices_.size());
        // The rim is added again with the cap's normal, because sharing the side vertices would
        // shade the flat end as if it were rounded. All cap vertices use one texture point, giving
        // the cap a single colour.
        for (int k = 0; k < segments; ++k) AddVertex({at(end, k), uvCentre, capNormal});
        for (int k = 0; k < segments; ++k)
            AddTriangle(centre, ring + k, ring + static_cast<std::uint32_t>((k + 1) % segments));
    }
}

// The outline is taken by value because it may be reversed here. z0 should be below z1, since the
// cap at z1 gets the +z normal.
void MeshBuilder::Extrude(std::vector<glm::vec2> outline, float z0, float z1, const AtlasRegion& region) {
    // Both the ear clipping and the wall normals below assume counter-clockwise order.
    if (SignedArea(outline) < 0.0f) std::reverse(outline.begin(), outline.end());
    const size_t n = outline.size();
    glm::vec2 lo = outline[0], hi = outline[0];
    for (glm::vec2 p : outline) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Dividing both axes by the larger side keeps the outline's proportions within the region's
    // local square: a 4 by 2 outline spans 0..1 by 0..0.5.
    const float extent = std::max(hi.x - lo.x, hi.y - lo.y);

    // Caps.
    const std::vector<std::uint32_t> tris = TriangulatePolygon(outline);
    for (float z : {z0, z1}) {
        const glm::vec3 capNormal(0.0f, 0.0f, z == z1 ? 1.0f : -1.0f);
        const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
        for (glm::vec2 p : outline) AddVertex({glm::vec3(p, z), region.Map((p - lo) / extent), capNormal});
        // Both caps use the same triangle list; AddTriangle reverses it for the cap facing -z.
        for (size_t t = 0; t < tris.size(); t += 3) AddTriangle(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
    }

    // Walls: outward normal of edge i -> i+1 of a counter-clockwise outline is (dy, -dx).
    std::vector<glm::vec2> edgeNormal(n);
    // One entry more than there are corners, so the closing edge ends at 1 instead of returning to
    // 0. On a unit square the last wall runs from 0.75 to 1.
    std::vector<float> perimeter(n + 1, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 d = outline[(i + 1) % n] - outline[i];
        edgeNormal[i] = glm::normalize(glm::vec2(d.y, -d.x));
        perimeter[i + 1] = perimeter[i] + glm::length(d);
    }
    auto cornerNormal = [&](size_t vertex, size_t edge) {
        const size_t other = edge == vertex ? (vertex + n - 1) % n : (vertex + 1) % n;
        if (glm::dot(edgeNormal[edge], edgeNormal[other]) >= CreaseCos)
            return glm::normalize(edgeNormal[edge] + edgeNormal[other]);
        return edgeNormal[edge];
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const glm::vec3 ni(cornerNormal(i, i), 0.0f), nj(cornerNormal(j, i), 0.0f);
        const float ui = perimeter[i] / perimeter[n], uj = perimeter[i + 1] / perimeter[n];
        const std::uint32_t a = AddVertex({glm::vec3(outline[i], z0), region.Map({ui, 0.0f}), ni});
        const std::uint32_t b = AddVertex({glm::vec3(outline[j], z0), region.Map({uj, 0.0f}), nj});
        const std::uint32_t c = AddVertex({glm::vec3(outline[j], z1), region.Map({uj, 1.0f}), nj});
        const std::uint32_t d = AddVertex({glm::vec3(outline[i], z1), region.Map({ui, 1.0f}), ni});
        AddTriangle(a, b, c);
        AddTriangle(a, c, d);
    }
}

// Translates first, then scales: x = 1 with translate 2 and scale 10 becomes 30. Normals are left
// alone, as a uniform positive scale keeps their directions. Vertices added later are not
// affected.
void MeshBuilder::Transform(glm::vec3 translate, float scale) {
    for (Vertex& v : vertices_) v.Position = (v.Position + translate) * scale;
}

bool MeshBuilder::WriteObj(const std::filesystem::path& path, const std::string& mtlFile,
                           const std::string& material) const {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
        std::cerr << "assetgen: cannot write " << path.string() << '\n';
        return false;
    }
    std::fprintf(f, "# Flintlock pistol, generated by assetgen\nmtllib %s\n", mtlFile.c_str());
    for (const Vertex& v : vertices_) std::fprintf(f, "v %.5f %.5f %.5f\n", v.Position.x, v.Position.y, v.Position.z);
    for (const Vertex& v : vertices_) std::fprintf(f, "vt %.5f %.5f\n", v.TexCoord.x, v.TexCoord.y);
    for (const Vertex& v : vertices_) std::fprintf(f, "vn %.4f %.4f %.4f\n", v.Normal.x, v.Normal.y, v.Normal.z);
    for (size_t p = 0; p < parts_.size(); ++p) {
        const size_t begin = parts_[p].FirstTriangle;
        const size_t end = p + 1 < parts_.size() ? parts_[p + 1].FirstTriangle : TriangleCount();
        std::fprintf(f, "o %s\nusemtl %s\n", parts_[p].Name.c_str(), material.c_str());
        for (size_t t = begin; t < end; ++t) {
            // OBJ indices start at 1. One number serves position, texture coordinate and normal
            // because the three lists are written in the same vertex order.
            const std::uint32_t a = indices_[3 * t] + 1, b = indices_[3 * t + 1] + 1, c = indices_[3 * t + 2] + 1;
            std::fprintf(f, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
        }
    }
    const bool ok = std::ferror(f) == 0;
    // Buffered data may only reach the disk on closing, so the result of fclose counts too. It is
    // evaluated first, so the file is closed even after an earlier write error.
    if (std::fclose(f) != 0 || !ok) {
        std::cerr << "assetgen: cannot write " << path.string() << '\n';
        return false;
    }
    return true;
}

// Returns count points evenly spaced along a curve through the controls. Needs at least two
// controls and a count of at least 2, because count - 1 is a divisor.
std::vector<glm::vec4> CatmullRom(const std::vector<glm::vec4>& controls, int count) {
    // Dense polyline first, then resampled by arc length.
    constexpr int Steps = 64;
    std::vector<glm::vec4> dense;
    const size_t n = controls.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // At the ends the missing neighbour is replaced by the end point itself, so the curve
        // still starts and finishes on the outer controls.
        const glm::vec4 p0 = controls[i == 0 ? 0 : i - 1], p1 = controls[i];
        const glm::vec4 p2 = controls[i + 1], p3 = controls[i + 2 < n ? i + 2 : n - 1];
        for (int s = 0; s < Steps; ++s) {
            const float t = static_cast<float>(s) / Steps, t2 = t * t, t3 = t2 * t;
            dense.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                    (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
        }
    }
    dense.push_back(controls.back());
    std::vector<float> arc(dense.size(), 0.0f);
    // Length is measured in x and y only; z and w are carried along and interpolated without
    // affecting the spacing.
    for (size_t i = 1; i < dense.size(); ++i)
        arc[i] = arc[i - 1] + glm::length(glm::vec2(dense[i]) - glm::vec2(dense[i - 1]));

    std::vector<glm::vec4> out;
    size_t j = 0;
    for (int k = 0; k < count; ++k) {
        // For a length of 8 and a count of 5 the targets are 0, 2, 4, 6 and 8. They never
        // decrease, so j moves forward through the polyline just once.
        const float target = arc.back() * static_cast<float>(k) / static_cast<float>(count - 1);
        while (j + 2 < dense.size() && arc[j + 1] < target) ++j;
        const float span = std::max(arc[j + 1] - arc[j], 1e-9f);
        out.push_back(dense[j] + (dense[j + 1] - dense[j]) * std::clamp((target - arc[j]) / span, 0.0f, 1.0f));
    }
    return out;
}

// Ear clipping: repeatedly cuts off a convex corner whose triangle holds no other remaining
// vertex. Expects counter-clockwise order and returns index triples into polygon; n corners give n
// - 2 triangles, and fewer than three give none.
std::vector<std::uint32_t> TriangulatePolygon(const std::vector<glm::vec2>& polygon) {
    std::vector<std::uint32_t> remaining(polygon.size());
    for (size_t i = 0; i < polygon.size(); ++i) remaining[i] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> tris;
    while (remaining.size() > 3) {
        const size_t m = remaining.size();
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            const std::uint32_t ia = remaining[(i + m - 1) % m], ib = remaining[i], ic = remaining[(i + 1) % m];
            const glm::vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
            if (Cross2(b - a, c - b) <= 0.0f) continue;  // reflex corner
            bool empty = true;
            for (std::uint32_t other : remaining) {
                if (other == ia || other == ib || other == ic) continue;
                if (InTriangle(polygon[other], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            tris.insert(tris.end(), {ia, ib, ic});
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) break;  // degenerate outline: fall back to a fan below
    }
    // Normally three corners are left and this adds the last triangle.
    for (size_t i = 1; i + 1 < remaining.size(); ++i)
        tris.insert(tris.end(), {remaining[0], remaining[i], remaining[i + 1]});
    return tris;
}

}  // namespace assetgen
