#include "engine/render/SkyCover.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Edge identities that are not a hidden region's: the screen's sides, and what lies beyond the right one.
constexpr long kScreenLeft = -1, kScreenRight = -2, kBeyond = -3, kSeam = -4;

// A software rasteriser's block of pixels is this many rows high: strips that start and end on block rows
// share no block with their neighbours.
constexpr float kBlockRows = 4.0f;
// It bins triangles into tiles this many pixels wide: a seam on a tile's side spares it a triangle.
constexpr float kTileColumns = 64.0f;
// How much less than the room to the nearest row of pixel centres a strip's bottom or top may lean across
// the screen: the rasteriser's rounding and the floats' error. On whole rows the room is half a row.
constexpr float kLeanSlack = 0.1f;

// How far a strip's bottom at row y may lean upwards before it passes a pixel centre (none if on one).
float RoomAbove(float y) {
    const float f = y - std::floor(y);
    return f < 0.5f ? 0.5f - f : f > 0.5f ? 1.5f - f : 0.0f;
}
// How far a strip's top at row y may lean downwards before it passes a pixel centre.
float RoomBelow(float y) {
    return RoomAbove(-y);
}

// Where the line through a and b crosses row y.
float XAt(glm::vec2 a, glm::vec2 b, float y) {
    return a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
}

}  // namespace

float SkyCover::Side::At(float y, float y0, float y1) const {
    return y1 > y0 ? x0 + (x1 - x0) * ((y - y0) / (y1 - y0)) : x0;
}

void SkyCover::Begin(glm::vec2 size, float bandRows, float reach) {
    size_ = size;
    bandRows_ = std::max(bandRows, 1.0f);
    reach_ = std::max(reach, 0.0f);
    points_.clear();
    starts_.clear();
}

void SkyCover::Hide(std::span<const glm::vec2> outline) {
    if (outline.size() < 3) return;
    float twiceArea = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    const float winding = twiceArea >= 0.0f ? 1.0f : -1.0f;
    // What lies kMargin or more inside every edge: a rectangle well beyond the screen, which keeps the
    // numbers small, cut by each edge moved inwards.
    const glm::vec2 lo = -size_, hi = 2.0f * size_;
    clipA_.assign({lo, {hi.x, lo.y}, hi, {lo.x, hi.y}});
    for (size_t i = 0; i < outline.size() && !clipA_.empty(); ++i) {
        const glm::vec2 a = outline[i], d = outline[(i + 1) % outline.size()] - a;
        const float length = glm::length(d);
        if (length < 1e-6f) continue;
        const glm::vec2 inward = winding * glm::vec2(-d.y, d.x) / length;
        auto depth = [&](glm::vec2 p) { return glm::dot(inward, p - a) - kMargin; };
        clipB_.clear();
        for (size_t j = 0; j < clipA_.size(); ++j) {
            const glm::vec2 p = clipA_[j], q = clipA_[(j + 1) % clipA_.size()];
            const float dp = depth(p), dq = depth(q);
            if (dp >= 0.0f) clipB_.push_back(p);
            if ((dp >= 0.0f) != (dq >= 0.0f)) clipB_.push_back(p + (q - p) * (dp / (dp - dq)));
        }
        std::swap(clipA_, clipB_);
    }
    if (clipA_.size() < 3) return;
    starts_.push_back(points_.size());
    points_.insert(points_.end(), clipA_.begin(), clipA_.end());
}

const std::vector<glm::vec2>& SkyCover::Triangles() {
    triangles_.clear();
    open_.clear();
    area_ = 0.0f;
    // Rows where a band ends, or a region starts, ends or turns a corner: between two of them every region
    // present has one straight edge on either side.
    cuts_.assign({0.0f, size_.y});
    for (float y = bandRows_; y < size_.y; y += bandRows_) cuts_.push_back(y);
    for (const glm::vec2& p : points_)
        if (p.y > 0.0f && p.y < size_.y) cuts_.push_back(p.y);
    std::sort(cuts_.begin(), cuts_.end());
    cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
    for (size_t i = 0; i + 1 < cuts_.size(); ++i) Slab(cuts_[i], cuts_[i + 1]);
    for (const Gap& g : open_) Close(g);
    open_.clear();
    return triangles_;
}

void SkyCover::Slab(float y0, float y1) {
    const float mid = 0.5f * (y0 + y1);
    lefts_.clear();
    rights_.clear();
    for (size_t r = 0; r < starts_.size(); ++r) {
        const size_t begin = starts_[r], end = r + 1 < starts_.size() ? starts_[r + 1] : points_.size();
        // the two edges crossing the middle row, which run the slab's whole height
        Side found[2];
        int count = 0;
        for (size_t i = begin; i < end && count < 2; ++i) {
            const glm::vec2 a = points_[i], b = points_[i + 1 < end ? i + 1 : begin];
            if ((a.y < mid) == (b.y < mid)) continue;
            found[count++] = {static_cast<long>(i), XAt(a, b, y0), XAt(a, b, y1)};
        }
        if (count < 2) continue;
        const bool firstIsLeft = found[0].At(mid, y0, y1) < found[1].At(mid, y0, y1);
        lefts_.push_back(found[firstIsLeft ? 0 : 1]);
        rights_.push_back(found[firstIsLeft ? 1 : 0]);
    }
    // Within the slab the sides' order on the row changes only where two of them cross: cut there too.
    lefts_.push_back({kScreenRight, size_.x, size_.x});
    rights_.push_back({kBeyond, 3.0f * size_.x, 3.0f * size_.x});
    const size_t slabCuts = cuts_.size();
    auto crossing = [&](const Side& a, const Side& b) {
        const float d0 = a.x0 - b.x0, d1 = a.x1 - b.x1;
        if ((d0 < 0.0f && d1 > 0.0f) || (d0 > 0.0f && d1 < 0.0f))
            cuts_.push_back(y0 + (y1 - y0) * d0 / (d0 - d1));
    };
    const Side screenLeft{kScreenLeft, 0.0f, 0.0f};
    for (size_t i = 0; i < lefts_.size(); ++i) {
        crossing(lefts_[i], screenLeft);
        crossing(rights_[i], screenLeft);
        for (size_t j = i + 1; j < lefts_.size(); ++j) {
            crossing(lefts_[i], lefts_[j]);
            crossing(lefts_[i], rights_[j]);
            crossing(rights_[i], lefts_[j]);
            crossing(rights_[i], rights_[j]);
        }
    }
    std::sort(cuts_.begin() + static_cast<std::ptrdiff_t>(slabCuts), cuts_.end());
    cuts_.push_back(y1);
    float from = y0;
    for (size_t i = slabCuts; i < cuts_.size(); ++i) {
        const float to = cuts_[i];
        if (to <= from) continue;
        Run(from, to, y0, y1);
        from = to;
    }
    cuts_.resize(slabCuts);
}

void SkyCover::Run(float y0, float y1, float slabY0, float slabY1) {
    // Within the run no two sides cross, so the hidden spans' order on the middle row holds for all its
    // rows: walk them left to right, and what lies between is sky.
    const float mid = 0.5f * (y0 + y1);
    auto onRun = [&](const Side& s) {
        return Side{s.id, s.At(y0, slabY0, slabY1), s.At(y1, slabY0, slabY1)};
    };
    auto atMid = [&](const Side& s) { return s.At(mid, slabY0, slabY1); };
    order_.clear();
    for (size_t i = 0; i < lefts_.size(); ++i)
        if (atMid(lefts_[i]) < atMid(rights_[i])) order_.push_back(i);
    std::sort(order_.begin(), order_.end(),
              [&](size_t a, size_t b) { return atMid(lefts_[a]) < atMid(lefts_[b]); });
    next_.clear();
    const bool bandEdge = std::fmod(y0, bandRows_) == 0.0f;
    Side reached{kScreenLeft, 0.0f, 0.0f};
    for (const size_t i : order_) {
        if (atMid(lefts_[i]) > atMid(reached)) {
            // a gap: joined to the one just below it when both lie between the same two edges in one band
            Gap g{onRun(reached), onRun(lefts_[i]), y0, y1};
            auto same = std::find_if(open_.begin(), open_.end(), [&](const Gap& o) {
                return !bandEdge && o.y1 == y0 && o.left.id == g.left.id && o.right.id == g.right.id;
            });
            if (same != open_.end()) {
                g.y0 = same->y0;
                g.left.x0 = same->left.x0;
                g.right.x0 = same->right.x0;
                open_.erase(same);
            }
            next_.push_back(g);
        }
        if (atMid(rights_[i]) > atMid(reached)) reached = rights_[i];
    }
    for (const Gap& g : open_) Close(g);
    std::swap(open_, next_);
}

void SkyCover::Close(const Gap& g) {
    const float l0 = g.left.x0, l1 = g.left.x1;
    const float r0 = std::max(g.right.x0, l0), r1 = std::max(g.right.x1, l1);
    const bool fromLeft = g.left.id == kScreenLeft, toRight = g.right.id == kScreenRight;
    // the most rows a strip may span that reaches `across` from the side its far corner lies beyond: it
    // leans by h / 2 * across / (across + reach)
    auto mostRows = [&](float across) {
        return 2.0f * (0.5f - kLeanSlack) * (across + reach_) / std::max(across, 1.0f);
    };
    const float seam = std::round(0.5f * size_.x / kTileColumns) * kTileColumns;
    if (fromLeft && toRight && seam > 0.0f && seam < size_.x &&
        mostRows(std::max(seam, size_.x - seam)) >= kBlockRows) {
        // A piece across the whole screen is two, either side of a seam down a tile's side: each half is
        // narrower, so its strips may be taller for the same lean, and the seam shares no block.
        Close({g.left, {kSeam, seam, seam}, g.y0, g.y1});
        Close({{kSeam, seam, seam}, g.right, g.y0, g.y1});
        return;
    }
    area_ += 0.5f * (r0 - l0 + r1 - l1) * (g.y1 - g.y0);
    // strips are a power of two of block rows, as many as the piece's reach across the screen allows
    const float most = mostRows(fromLeft ? std::max(r0, r1) : size_.x - std::min(l0, l1));
    if ((fromLeft || toRight) && most >= kBlockRows) {
        float stripRows = kBlockRows;
        while (2.0f * stripRows <= most) stripRows *= 2.0f;
        // A piece that reaches a side of the screen goes in strips of one triangle each: its bottom and
        // top lean towards a corner beyond that side, and no edge but the outline's crosses the screen.
        auto lerp = [&](float a, float b, float y) { return a + (b - a) * ((y - g.y0) / (g.y1 - g.y0)); };
        auto next = [&](float y, float rows) { return std::min((std::floor(y / rows) + 1.0f) * rows, g.y1); };
        // Draws the strip from row s0 to s1 as one triangle, if it can lean so little.
        auto strip = [&](float s0, float s1) {
            const glm::vec2 a(lerp(l0, l1, s0), s0), b(lerp(r0, r1, s0), s0), c(lerp(r0, r1, s1), s1),
                d(lerp(l0, l1, s1), s1);
            // how far across the screen the strip's corners lie
            const float far = fromLeft ? std::max(b.x, c.x) : size_.x - std::min(a.x, d.x);
            // A strip that ends between rows (at an outline's corner, or where two cross) has less room to
            // lean; one too wide cannot lean so little towards a corner that the viewport holds.
            const float room = std::min(RoomAbove(s0), RoomBelow(s1)) - kLeanSlack;
            if (0.5f * (s1 - s0) * far > room * (far + reach_)) return false;
            if (fromLeft)
                triangles_.insert(triangles_.end(), {b, c, {-reach_, 0.5f * (s0 + s1)}});
            else
                triangles_.insert(triangles_.end(), {a, {size_.x + reach_, 0.5f * (s0 + s1)}, d});
            return true;
        };
        for (float s0 = g.y0; s0 < g.y1;) {
            // a strip that cannot lean so far is cut at the next block row, or else drawn as two triangles
            float s1 = next(s0, stripRows);
            if (!strip(s0, s1)) {
                s1 = next(s0, kBlockRows);
                if (!strip(s0, s1))
                    Quad({lerp(l0, l1, s0), s0}, {lerp(r0, r1, s0), s0}, {lerp(r0, r1, s1), s1},
                         {lerp(l0, l1, s1), s1});
            }
            s0 = s1;
        }
        return;
    }
    Quad({l0, g.y0}, {r0, g.y0}, {r1, g.y1}, {l1, g.y1});
}

void SkyCover::Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    if (b.x > a.x) triangles_.insert(triangles_.end(), {a, b, c});
    if (c.x > d.x) triangles_.insert(triangles_.end(), {a, c, d});
}

}  // namespace engine
