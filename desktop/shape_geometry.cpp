/*
 * Builds the procedural figures as plain triangle lists, three points to a triangle, and works on
 * such lists. An item is first matched to a figure, which is laid out on a unit square with y
 * pointing up. The triangles can then be trimmed to a rectangle, and a map solved from the item's
 * corners gives the screen vectors of the picture's axes. Feathering comes last, because it
 * matches points on a grid of 1/64 and so needs pixels, not unit coordinates. The functions share
 * no state: the ones that make triangles append to the caller's vector and leave its earlier
 * contents alone.
 */
#include "desktop/shape_geometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace desktop {

using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;

// One code point of UTF-8.
bool isSingleCharacter(std::string_view s) {
    // One byte passes whatever its value, so a one-letter sprite name is a character and not a
    // figure name.
    if (s.size() == 1) return true;
    if (s.empty() || s.size() > 4) return false;
    const auto lead = static_cast<unsigned char>(s[0]);
    // The lead byte tells the length. Plain ASCII and continuation bytes give 0, which cannot
    // equal a size of 2 to 4, so "ab" is refused here.
    const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (len != s.size()) return false;
    for (std::size_t i = 1; i < len; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
    return true;
}

// Makes one triangle per ring edge, the last one wrapping round to close the ring. The whole ring
// must be visible from the centre, otherwise triangles overlap or spill outside.
void fan(Vec2 centre, const std::vector<Vec2>& ring, std::vector<Vec2>& out) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
        out.push_back(centre);
        out.push_back(ring[i]);
        out.push_back(ring[(i + 1) % ring.size()]);
    }
}

// Points run counter-clockwise from angle 0 and the first is not repeated, so users of the ring
// wrap the index themselves. The turn is applied after the radii, which tilts the ellipse's axes.
std::vector<Vec2> ellipse(Vec2 centre, Vec2 radius, int segments, float turnDegrees = 0) {
    std::vector<Vec2> ring;
    const float turn = turnDegrees * kPi / 180;
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const Vec2 p{radius.x * std::cos(a), radius.y * std::sin(a)};
        ring.push_back({centre.x + p.x * std::cos(turn) - p.y * std::sin(turn),
                        centre.y + p.x * std::sin(turn) + p.y * std::cos(turn)});
    }
    return ring;
}

void annulus(Vec2 centre, float inner, float outer, int segments, std::vector<Vec2>& out) {
    const auto a = ellipse(centre, {inner, inner}, segments);
    const auto b = ellipse(centre, {outer, outer}, segments);
    // Both rings have the same number of points at the same angles, so points i and j of each
    // bound one four-sided piece, cut into two triangles.
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        out.insert(out.end(), {a[i], b[i], b[j], a[i], b[j], a[j]});
    }
}

void rect(float x0, float y0, float x1, float y1, std::vector<Vec2>& out) {
    // Lets roundedRect ask for bands without checking them: at a radius of 0.5 the middle ones
    // have no width and vanish.
    if (x1 <= x0 || y1 <= y0) return;
    out.insert(out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
}

// Three bands and four corner fans rather than one fan from the centre: a software rasterizer
// visits each triangle's bounding box, and long fan triangles would visit the card many times.
void roundedRect(Vec2 radius, int arcSegments, std::vector<Vec2>& out) {
    // The radii are fractions of the width and height. Above a half, opposite corners would
    // overlap, so 0.7 becomes 0.5.
    const float rx = std::clamp(radius.x, 0.0f, 0.5f), ry = std::clamp(radius.y, 0.0f, 0.5f);
    if (rx <= 0 || ry <= 0) {
        rect(0, 0, 1, 1, out);
        return;
    }
    // The middle band in three, so that every inner edge is shared whole by the two triangles
    // beside it: the feathering takes an edge met once for the outline and would draw a seam.
    rect(0, ry, rx, 1 - ry, out);
    rect(rx, ry, 1 - rx, 1 - ry, out);
    rect(1 - rx, ry, 1, 1 - ry, out);
    rect(rx, 0, 1 - rx, ry, out);
    rect(rx, 1 - ry, 1 - rx, 1, out);
    const std::array<Vec2, 4> centres{Vec2{1 - rx, ry}, Vec2{1 - rx, 1 - ry}, Vec2{rx, 1 - ry},
                                      Vec2{rx, ry}};
    // Each corner starts a quarter turn after the one before, so the centres must stay in
    // counter-clockwise order: bottom right, top right, top left, bottom left.
    for (int c = 0; c < 4; ++c) {
        const float start = -kPi / 2 + static_cast<float>(c) * kPi / 2;  // bottom-right first
        Vec2 previous{};
        // One more point than segments, since the first only sets `previous`. The arc's ends fall
        // on the corners of the neighbouring bands, so those edges are shared whole. arcSegments
        // must be at least 1.
        for (int i = 0; i <= arcSegments; ++i) {
            const float a =
                start + (kPi / 2) * static_cast<float>(i) / static_cast<float>(arcSegments);
            const Vec2 p{centres[c].x + rx * std::cos(a), centres[c].y + ry * std::sin(a)};
            if (i > 0) out.insert(out.end(), {centres[c], previous, p});
            previous = p;
        }
    }
}

void star(std::vector<Vec2>& out) {
    std::vector<Vec2> ring;
    // Tips at radius 0.5 alternate with notches at 0.2, 36 degrees apart, starting with a tip
    // straight up at y 0.98.
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 0.5f : 0.2f;
        const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        ring.push_back({0.5f + r * std::cos(a), 0.48f + r * std::sin(a)});
    }
    fan({0.5f, 0.48f}, ring, out);
}

void heart(std::vector<Vec2>& out) {
    // The classic heart curve spans x -16..16 and y -17..about 12.
    std::vector<Vec2> outline;
    constexpr int kPoints = 72;
    for (int i = 0; i < kPoints; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / kPoints;
        // The base is negative on the left half; pow accepts that because the exponent is a whole
        // number.
        const float x = 16 * std::pow(std::sin(t), 3.0f);
        const float y =
            13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // Fits the curve into the unit square: x -16..16 becomes about 0.03..0.97, and the lowest
        // y, -17, becomes about 0.016.
        outline.push_back({0.5f + x / 34, (y + 17.5f) / 30.5f});
    }
    triangulate(outline, out);
}

void crown(std::vector<Vec2>& out) {
    triangulate({{0.12f, 0.12f},
                 {0.88f, 0.12f},
                 {0.95f, 0.75f},
                 {0.7f, 0.45f},
                 {0.5f, 0.82f},
                 {0.3f, 0.45f},
                 {0.05f, 0.75f}},
                out);
    // A ball on each prong, resting on its point.
    for (Vec2 tip : {Vec2{0.05f, 0.75f}, Vec2{0.5f, 0.82f}, Vec2{0.95f, 0.75f}}) {
        const Vec2 c{tip.x, tip.y + 0.06f};
        fan(c, ellipse(c, {0.055f, 0.055f}, 16), out);
    }
}

void note(std::vector<Vec2>& out) {
    // The stem's lower left corner, (0.47, 0.26), lies inside the tilted head, so no gap shows
    // between them.
    const Vec2 head{0.34f, 0.2f};
    fan(head, ellipse(head, {0.19f, 0.13f}, 28, 20), out);
    // Stem from the right of the head up, then the flag off its top.
    triangulate({{0.47f, 0.26f}, {0.54f, 0.26f}, {0.54f, 0.9f}, {0.47f, 0.9f}}, out);
    triangulate(
        {{0.54f, 0.9f}, {0.54f, 0.72f}, {0.74f, 0.6f}, {0.78f, 0.42f}, {0.84f, 0.5f}, {0.8f, 0.7f}},
        out);
}

float cross(Vec2 o, Vec2 a, Vec2 b) {
    // Twice the signed area of the triangle o, a, b: positive when it turns counter-clockwise with
    // y up, zero when the points are in line.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // The point is inside when it is on the same side of all three edges, whichever way the
    // triangle winds. A zero counts for neither side, so points on an edge are inside.
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Sutherland-Hodgman against one side of the rectangle.
template <class Inside, class Cut>
std::vector<Vec2> clipSide(const std::vector<Vec2>& poly, Inside inside, Cut cut) {
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        // `cut` is called only for an edge whose ends lie on different sides, so its division is
        // never by zero. Cutting one corner off a triangle gives four points; a polygon wholly
        // outside gives none.
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) out.push_back(cut(a, b));
    }
    return out;
}

std::uint64_t pointKey(Vec2 p) {
    // Rounding to 1/64 gives the same key to corners that differ by float error: 10.5 and 10.503
    // both become 672. The signed step keeps negative coordinates distinct.
    const auto q = [](float v) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 64)));
    };
    return (static_cast<std::uint64_t>(q(p.x)) << 32) | q(p.y);
}

}  // namespace

std::optional<Figure> figureForSprite(std::string_view sprite) {
    if (sprite.empty()) return std::nullopt;
    if (isSingleCharacter(sprite)) return Figure::Glyph;
    // Only the leading letters count, in either case: "Star_02" matches star, while "starfish"
    // matches nothing.
    std::string stem;
    for (char ch : sprite) {
        // The cast is needed because isalpha is undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(ch))) break;
        stem += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (stem == "rounded" || stem == "roundedrect") return Figure::Rounded;
    if (stem == "circle") return Figure::Circle;
    if (stem == "disc") return Figure::Disc;
    if (stem == "star") return Figure::Star;
    if (stem == "crown") return Figure::Crown;
    if (stem == "heart") return Figure::Heart;
    if (stem == "note") return Figure::Note;
    return std::nullopt;
}

Figure figureFor(const engine::DrawItem& item) {
    // A recognised sprite wins over the shape: "star" on a Circle item is drawn as a star. An
    // unknown name falls back to the shape.
    if (auto f = figureForSprite(item.sprite)) return *f;
    switch (item.shape) {
        case engine::DrawShape::Rounded:
            return Figure::Rounded;
        case engine::DrawShape::Circle:
            return Figure::Circle;
        case engine::DrawShape::Quad:
            break;
    }
    return Figure::Quad;
}

void appendFigure(Figure figure, Vec2 cornerRadius, std::vector<Vec2>& triangles,
                  float sizePixels) {
    // Round outlines get a segment about every two pixels of their radius, 8 at the least: a dot
    // of sparks needs far fewer than a large disc.
    const auto segments = [&](float share, int most) {
        // No size given means full detail.
        if (sizePixels <= 0) return most;
        return std::clamp(static_cast<int>(sizePixels * share), 3, most);
    };
    switch (figure) {
        case Figure::Quad:
        case Figure::Glyph:
            rect(0, 0, 1, 1, triangles);
            return;
        case Figure::Rounded:
            roundedRect(cornerRadius, segments(std::max(cornerRadius.x, cornerRadius.y) * 0.5f, 10),
                        triangles);
            return;
        case Figure::Circle:
            // A size of 40 gives 20 segments, 10 gives 5 and is raised to 8, and 200 is held at
            // 64.
            fan({0.5f, 0.5f}, ellipse({0.5f, 0.5f}, {0.5f, 0.5f}, std::max(8, segments(0.5f, 64))),
                triangles);
            return;
        case Figure::Disc:
            // A label ring and the playing surface with a thin gap between them.
            annulus({0.5f, 0.5f}, 0.08f, 0.2f, 48, triangles);
            annulus({0.5f, 0.5f}, 0.23f, 0.5f, 64, triangles);
            return;
        case Figure::Star:
            star(triangles);
            return;
        case Figure::Crown:
            crown(triangles);
            return;
        case Figure::Heart:
            heart(triangles);
            return;
        case Figure::Note:
            note(triangles);
            return;
    }
}

void triangulate(const std::vector<Vec2>& polygon, std::vector<Vec2>& triangles) {
    // Ear clipping: cuts off one corner at a time until three points remain, giving n - 2
    // triangles, so the seven-point crown base makes five. The outline may run either way but must
    // not cross itself.
    std::vector<std::size_t> idx(polygon.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    if (idx.size() < 3) return;
    float area = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(idx.begin(), idx.end());  // work counter-clockwise
    // Finding an ear takes at most one round of the points left, so n * n tries are enough for a
    // simple polygon. An outline without ears ends the loop here instead of running forever.
    std::size_t guard = idx.size() * idx.size();
    std::size_t i = 0;
    while (idx.size() > 3 && guard-- > 0) {
        const std::size_t n = idx.size();
        const Vec2 a = polygon[idx[(i + n - 1) % n]], b = polygon[idx[i % n]],
                   c = polygon[idx[(i + 1) % n]];
        // Strictly positive, so inward corners and points on a straight line are passed over.
        bool ear = cross(a, b, c) > 0;
        for (std::size_t k = 0; ear && k < n; ++k) {
            const Vec2 p = polygon[idx[k]];
            // The ear's own corners would count as inside, as inTriangle includes the border.
            if (k == (i + n - 1) % n || k == i % n || k == (i + 1) % n) continue;
            if (inTriangle(p, a, b, c)) ear = false;
        }
        if (ear) {
            triangles.insert(triangles.end(), {a, b, c});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i % n));
        } else {
            ++i;
        }
    }
    if (idx.size() == 3)
        triangles.insert(triangles.end(), {polygon[idx[0]], polygon[idx[1]], polygon[idx[2]]});
}

void clipTriangles(const std::vector<Vec2>& triangles, const Rect& r, std::vector<Vec2>& out) {
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        std::vector<Vec2> poly{triangles[t], triangles[t + 1], triangles[t + 2]};
        const bool inside =
            std::all_of(poly.begin(), poly.end(), [&](Vec2 p) { return r.contains(p); });
        if (!inside) {
            // Sets the cut coordinate to the exact limit, so rounding cannot leave the point
            // outside it. From (2, 0) to (6, 8) at x 4 it gives (4, 4).
            auto atX = [](Vec2 a, Vec2 b, float x) {
                return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
            };
            auto atY = [](Vec2 a, Vec2 b, float y) {
                return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
            };
            poly = clipSide(
                poly, [&](Vec2 p) { return p.x >= r.xMin; },
                [&](Vec2 a, Vec2 b) { return atX(a, b, r.xMin); });
            poly = clipSide(
                poly, [&](Vec2 p) { return p.x <= r.xMax; },
                [&](Vec2 a, Vec2 b) { return atX(a, b, r.xMax); });
            poly = clipSide(
                poly, [&](Vec2 p) { return p.y >= r.yMin; },
                [&](Vec2 a, Vec2 b) { return atY(a, b, r.yMin); });
            poly = clipSide(
                poly, [&](Vec2 p) { return p.y <= r.yMax; },
                [&](Vec2 a, Vec2 b) { return atY(a, b, r.yMax); });
        }
        // A clipped triangle stays convex, so a fan from its first point covers it.
        for (std::size_t i = 1; i + 1 < poly.size(); ++i)
            out.insert(out.end(), {poly[0], poly[i], poly[i + 1]});
    }
}

Vec2 roundedRadius(const engine::DrawItem& item, const PictureMap& map) {
    const float du = map.du.length(), dv = map.dv.length();
    // Without a radius of its own an item gets a fifth of its shorter side: 200 by 100 gives 20,
    // returned as {0.1, 0.2}. Both axes must have a length, as they do in a valid map.
    const float r = item.cornerRadius > 0 ? item.cornerRadius : 0.2f * std::min(du, dv);
    return {r / du, r / dv};
}

PictureMap pictureMap(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uv) {
    // Only corners 0, 1 and 3 are read, so the quad is taken as a parallelogram.
    const Vec2 d1 = uv[1] - uv[0], d3 = uv[3] - uv[0];
    const Vec2 e1 = corners[1] - corners[0], e3 = corners[3] - corners[0];
    const float det = d1.x * d3.y - d3.x * d1.y;
    PictureMap m;
    if (std::abs(det) < 1e-9f || std::abs(e1.x * e3.y - e3.x * e1.y) < 1e-6f) return m;
    // Solves e1 = du * d1.x + dv * d1.y, and the same for e3. If u 0..0.5 spans 200 pixels, du is
    // 400 long: the whole picture's width, not the visible part's.
    m.du = (e1 * d3.y - e3 * d1.y) * (1 / det);
    m.dv = (e3 * d1.x - e1 * d3.x) * (1 / det);
    m.origin = corners[0] - m.du * uv[0].x - m.dv * uv[0].y;
    m.valid = true;
    return m;
}

Rect uvBounds(const std::array<Vec2, 4>& uv) {
    Rect r{uv[0].x, uv[0].y, uv[0].x, uv[0].y};
    for (Vec2 p : uv) {
        r.xMin = std::min(r.xMin, p.x);
        r.yMin = std::min(r.yMin, p.y);
        r.xMax = std::max(r.xMax, p.x);
        r.yMax = std::max(r.yMax, p.y);
    }
    return r.intersect({0, 0, 1, 1});
}

}  // namespace desktop

namespace desktop {

void featherTriangles(const std::vector<Vec2>& triangles, float rimWidth,
                      std::vector<FeatherPoint>& out) {
    struct Edge {
        std::uint64_t a, b;  // point keys, a < b
        Vec2 p, q;           // the edge's points
        Vec2 normal;         // unit, away from the triangle's third point
    };
    std::vector<Edge> edges;
    edges.reserve(triangles.size());
    std::vector<std::size_t> solid;  // first index of each triangle with an area
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vec2 v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        // A sliver has no dependable normals, and its edges would upset the count that finds the
        // outline.
        if (std::abs(cross(v[0], v[1], v[2])) < 1e-4f) continue;  // nothing to cover
        solid.push_back(t);
        for (int i = 0; i < 3; ++i) {
            const Vec2 p = v[i], q = v[(i + 1) % 3], r = v[(i + 2) % 3];
            std::uint64_t a = pointKey(p), b = pointKey(q);
            if (a == b) continue;
            const Vec2 d = q - p;
            Vec2 n = Vec2{d.y, -d.x} * (1 / d.length());
            // Turns the normal away from the third point, so triangles of either winding work.
            if ((r.x - p.x) * n.x + (r.y - p.y) * n.y > 0) n = n * -1;
            // Neighbouring triangles may run along a shared edge in opposite directions; ordering
            // the keys makes both copies equal.
            if (a > b) std::swap(a, b);
            edges.push_back({a, b, p, q, n});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& x, const Edge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });

    // The outline's edges, and at each of its points the sum of their normals.
    std::vector<const Edge*> outline;
    struct Sum {
        Vec2 normal{0, 0};
        int count = 0;
    };
    std::unordered_map<std::uint64_t, Sum> normalSum;
    for (std::size_t i = 0; i < edges.size();) {
        std::size_t j = i + 1;
        while (j < edges.size() && edges[j].a == edges[i].a && edges[j].b == edges[i].b) ++j;
        // An edge met once borders empty space; one met twice or more is interior and gets no rim.
        if (j - i == 1) {
            // Points into `edges`, which must not grow or be sorted again from here on.
            outline.push_back(&edges[i]);
            for (std::uint64_t k : {edges[i].a, edges[i].b}) {
                Sum& sum = normalSum[k];
                sum.normal = sum.normal + edges[i].normal;
                ++sum.count;
            }
        }
        i = j;
    }
    // The miter at each outline point: the offset that moves both of its edges by one pixel,
    // limited so that a sharp point does not spike.
    std::unordered_map<std::uint64_t, Vec2> miter;
    miter.reserve(normalSum.size());
    for (const auto& [key, sum] : normalSum) {
        const Vec2 n = sum.normal;
        const float len2 = n.x * n.x + n.y * n.y;
        Vec2 m{0, 0};
        // Normals that cancel out give no direction, so such a point stays where it is.
        if (len2 > 1e-6f) {
            // For two unit normals this is (n1 + n2) / (1 + n1.n2), which is 1 along each.
            m = n * (static_cast<float>(sum.count) / len2);
            // A square corner has normals (1, 0) and (0, 1), giving an offset of (1, 1). A 30
            // degree tip would reach about 3.9 and is cut to 2.
            const float len = m.length();
            if (len > 2) m = m * (2 / len);
        }
        // Half the rim goes to each side: with a width of 1, an edge at x 10 fades from 9.5 to
        // 10.5.
        miter[key] = m * (rimWidth / 2);
    }
    const auto inset = [&](Vec2 p) {
        // Looked up by key, so all triangles meeting at an outline point move together and no
        // crack opens. Interior points have no entry and stay put.
        const auto it = miter.find(pointKey(p));
        return it == miter.end() ? p : p - it->second;
    };

    out.reserve(out.size() + solid.size() * 3 + outline.size() * 6);
    for (std::size_t t : solid)
        for (int i = 0; i < 3; ++i) out.push_back({inset(triangles[t + i]), 1});
    for (const Edge* e : outline) {
        // Both ends were entered with the edge's normal, so these lookups find existing offsets.
        const Vec2 mp = miter[pointKey(e->p)], mq = miter[pointKey(e->q)];
        // The inner points equal the inset corners of the solid triangles, so the rim joins them
        // without a gap.
        const FeatherPoint pIn{e->p - mp, 1}, qIn{e->q - mq, 1};
        const FeatherPoint pOut{e->p + mp, 0}, qOut{e->q + mq, 0};
        out.insert(out.end(), {pIn, qIn, qOut, pIn, qOut, pOut});
    }
}

}  // namespace desktop
