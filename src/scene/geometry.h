#pragma once
// Points, rectangles and 2D affine matrices in stage units.
#include <algorithm>
#include <cmath>

namespace scene {

// A pixel or cell count from a real that may be far out of range: saturates at about
// +-2^29 (NaN gives 0), so sums and differences of two cannot overflow.
inline int saturateInt(double v) {
    constexpr double kLim = 1 << 29;
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -kLim, kLim));
}

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Axis-aligned rectangle; w or h below zero means empty.
struct Rect {
    double x = 0, y = 0, w = -1, h = -1;

    static Rect fromEdges(double l, double t, double r, double b) { return {l, t, r - l, b - t}; }
    bool empty() const { return w < 0 || h < 0; }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    bool contains(Point p) const { return !empty() && p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom(); }
    bool intersects(const Rect& o) const {
        return !empty() && !o.empty() && x <= o.right() && o.x <= right() && y <= o.bottom() && o.y <= bottom();
    }
    Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return fromEdges(std::min(x, o.x), std::min(y, o.y), std::max(right(), o.right()), std::max(bottom(), o.bottom()));
    }
    Rect intersected(const Rect& o) const {
        if (empty() || o.empty()) return {};
        Rect r = fromEdges(std::max(x, o.x), std::max(y, o.y), std::min(right(), o.right()), std::min(bottom(), o.bottom()));
        return r.empty() ? Rect{} : r;
    }
    bool operator==(const Rect&) const = default;
};

// [a c tx; b d ty]: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scale, then rotate (degrees, clockwise on screen), then translate.
    static Matrix fromTransform(double x, double y, double sx, double sy, double rotationDeg) {
        const double r = rotationDeg * M_PI / 180.0;
        const double cs = std::cos(r), sn = std::sin(r);
        return {sx * cs, sx * sn, -sy * sn, sy * cs, x, y};
    }
    // this * o: applies o first, then this.
    Matrix operator*(const Matrix& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    double determinant() const { return a * d - b * c; }
    Matrix inverted() const {
        const double det = determinant();
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    // Bounds of a rectangle after this transform.
    Rect mapRect(const Rect& r) const {
        if (r.empty()) return {};
        Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}), apply({r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x); t = std::min(t, q.y);
            rr = std::max(rr, q.x); bb = std::max(bb, q.y);
        }
        return Rect::fromEdges(l, t, rr, bb);
    }
    bool operator==(const Matrix&) const = default;
};

}  // namespace scene
