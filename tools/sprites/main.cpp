// Draws every sprite of the UI (level boxes, coin, key, skull, chest, shine, finger, arrow, buttons,
// panels, bars) and the app's icon into assets/. Pure arithmetic: the same binary always writes the same
// pixels.
//
//   gen_sprites <assets dir>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/sprites/Raster.h"

using namespace sprites;

namespace {

const Color kWhite = Hex(0xFFFFFF);
const Color kShadow = Hex(0x1A1030, 0.35f);
const Color kInk = Hex(0x2A2140);  // outlines of the icons

// A glossy rounded tile: soft shadow, a darker lip below for depth, a white frame, a gradient face and a
// highlight over its upper half.
void Tile(Image& img, Vec2 c, Vec2 half, float radius, Color top, Color bottom, Color lip, Color frame,
          float frameWidth) {
    // Half.y 60 puts the lip 5.4 pixels down and the shadow 8.64. Lip, frame and face are painted
    // in that order, each hiding most of the one before, so what stays visible of the lip is a
    // crescent below the frame.
    const Vec2 down{0.0f, half.y * 0.09f};
    img.Shadow([&](Vec2 p) { return RoundedBox(p, c + down * 1.6f, half, radius); }, kShadow, 7.0f);
    img.Fill([&](Vec2 p) { return RoundedBox(p, c + down, half, radius); }, lip);
    img.Fill([&](Vec2 p) { return RoundedBox(p, c, half, radius); }, frame);
    const Vec2 inner{half.x - frameWidth, half.y - frameWidth};
    // Taking the frame width off the radius keeps the frame equally thick round the corners: 28 -
    // 6 = 22 for a level box. The floor of 2 keeps the radius positive when the frame is wider
    // than the corner.
    const float innerRadius = std::max(radius - frameWidth, 2.0f);
    img.Draw([&](Vec2 p) { return RoundedBox(p, c, inner, innerRadius); },
             VerticalGradient{top, bottom, c.y - inner.y, c.y + inner.y});
    // The gloss: the face's upper part under a large soft ellipse.
    img.Fill(
        [&](Vec2 p) {
            const float face =
                RoundedBox(p, c, {inner.x - 4.0f, inner.y - 4.0f}, std::max(innerRadius - 4.0f, 2.0f));
            // Subtracting a constant from p.y gives the distance to a half-plane, negative above
            // the line, so the gloss stops at a straight edge a tenth of inner.y above the centre.
            // For a level box that is 70 - 5.4 = 64.6.
            return Intersect(face, p.y - (c.y - inner.y * 0.1f));
        },
        Hex(0xFFFFFF, 0.22f));
}

Image LevelBox(Color top, Color bottom, Color lip, bool check) {
    Image img(150, 150);
    // The centre is 5 pixels above the middle of the canvas to leave room below: the shadow ends
    // at 70 + 8.64 + 60 + 7, about 145.6 of 150 rows. A larger tile or softness has to be checked
    // against this.
    const Vec2 c{75, 70};
    Tile(img, c, {60, 60}, 28, top, bottom, lip, kWhite, 6);
    if (check) {
        // A small badge with a tick in the lower right corner.
        const Vec2 b{118, 112};
        img.Shadow([&](Vec2 p) { return Circle(p, b + Vec2{0, 2}, 19); }, kShadow, 4);
        img.Fill([&](Vec2 p) { return Circle(p, b, 19); }, kWhite);
        img.Fill([&](Vec2 p) { return Circle(p, b, 15); }, Hex(0x22B04A));
        img.Fill(
            [&](Vec2 p) {
                // Both strokes end at {116, 119}, so their round caps form the joint. The union
                // paints them as one shape, 6.4 pixels wide.
                return Union(Segment(p, {110, 112}, {116, 119}, 3.2f),
                             Segment(p, {116, 119}, {127, 105}, 3.2f));
            },
            kWhite);
    }
    return img;
}

Image Coin() {
    Image img(128, 128);
    // Two pixels above the middle, so the shadow reaches 62 + 5 + 54 + 6 = 127 and still fits in
    // 128 rows.
    const Vec2 c{64, 62};
    const float r = 54;
    img.Shadow([&](Vec2 p) { return Circle(p, c + Vec2{0, 5}, r); }, kShadow, 6);
    img.Fill([&](Vec2 p) { return Circle(p, c + Vec2{0, 4}, r); }, Hex(0xC77700));
    img.Fill([&](Vec2 p) { return Circle(p, c, r); }, Hex(0xE89A00));
    // The gradient is measured over the full coin, rows 8 to 116, while this face covers 14 to
    // 110, so neither end colour is quite reached.
    img.Draw([&](Vec2 p) { return Circle(p, c, r - 6); },
             VerticalGradient{Hex(0xFFEB70), Hex(0xFFB000), c.y - r, c.y + r});
    img.Fill([&](Vec2 p) { return Ring(Circle(p, c, r * 0.7f), 2.5f); }, Hex(0xE08E00, 0.9f));
    // The same star grown by 3 pixels goes down first and stays visible as a dark outline round
    // the lighter one. Both calls need the same star arguments, or the outline becomes uneven.
    img.Fill([&](Vec2 p) { return Grow(Star(p, c, r * 0.46f, r * 0.2f, 5, 0), 3.0f); }, Hex(0xD98200));
    img.Draw([&](Vec2 p) { return Star(p, c, r * 0.46f, r * 0.2f, 5, 0); },
             VerticalGradient{Hex(0xFFF6B0), Hex(0xFFC400), c.y - r * 0.46f, c.y + r * 0.4f});
    img.Fill(
        [&](Vec2 p) {
            // The overlap of the face with a disc shifted up and to the left makes a lens-shaped
            // highlight that cannot spill over the coin's rim.
            return Intersect(Circle(p, c, r - 9), Circle(p, c + Vec2{-22, -26}, 34));
        },
        Hex(0xFFFFFF, 0.28f));
    return img;
}

Image Key() {
    Image img(112, 112);
    const Vec2 c{56, 56};
    auto shape = [&](Vec2 p) {
        // The sample point is turned, not the key, so the drawing turns the opposite way: the bow,
        // left of centre in q, lands at the lower left and the shaft runs to the upper right. A
        // rotation keeps lengths, so edges and outline stay the same width.
        const Vec2 q = Rotate(p - c, 45.0f) + c;  // the key lies diagonally
        float d = Ring(Circle(q, {30, 56}, 17), 7);
        d = Union(d, RoundedBox(q, {64, 56}, {24, 6}, 3));
        d = Union(d, RoundedBox(q, {78, 66}, {4, 8}, 2));
        d = Union(d, RoundedBox(q, {66, 64}, {4, 6}, 2));
        return d;
    };
    // Subtracting the offset from p moves the shape down by 4. The shadow takes the same growth as
    // the outline, so it matches the outlined silhouette and not the bare key.
    img.Shadow([&](Vec2 p) { return Grow(shape(p - Vec2{0, 4}), 4); }, kShadow, 5);
    img.Fill([&](Vec2 p) { return Grow(shape(p), 4); }, Hex(0x8A4A00));
    img.Draw(shape, VerticalGradient{Hex(0xFFF08A), Hex(0xFFB300), 20, 92});
    return img;
}

Image Skull() {
    Image img(128, 128);
    // The cranium starts at row 54 - 40 = 14 and the jaw ends at 88 + 20 = 108, which are the ends
    // of the face gradient below.
    auto skull = [](Vec2 p) { return Union(Circle(p, {64, 54}, 40), RoundedBox(p, {64, 88}, {25, 20}, 9)); };
    auto holes = [](Vec2 p) {
        float d = Union(Circle(p, {48, 60}, 11.5f), Circle(p, {80, 60}, 11.5f));
        d = Union(d, Grow(Polygon(p, {{64, 73}, {59, 83}, {69, 83}}), 1.5f));
        // These are the gaps between the teeth. With their round caps they end at 106 + 1.8 =
        // 107.8, just inside the jaw's bottom edge at 108.
        for (float x : {55.0f, 64.0f, 73.0f}) d = Union(d, Segment(p, {x, 95}, {x, 106}, 1.8f));
        return d;
    };
    img.Shadow([&](Vec2 p) { return Grow(skull(p - Vec2{0, 4}), 5); }, kShadow, 6);
    img.Fill([&](Vec2 p) { return Grow(skull(p), 5); }, kInk);
    img.Draw(skull, VerticalGradient{Hex(0xFFFFFF), Hex(0xCDD2E3), 14, 108});
    // The eyes, nose and tooth gaps are ink laid over the face, so this has to follow the face
    // gradient.
    img.Fill(holes, kInk);
    return img;
}

Image Chest() {
    Image img(180, 160);
    auto body = [](Vec2 p) { return RoundedBox(p, {90, 110}, {70, 38}, 10); };
    auto lid = [](Vec2 p) { return RoundedBox(p, {90, 64}, {72, 30}, 24); };
    // Body and lid are joined before growing, so the outline follows the outer silhouette. They
    // overlap from row 72 to 94, where the lid shows because it is painted after the body.
    auto whole = [&](Vec2 p) { return Union(body(p), lid(p)); };
    const Color gold = Hex(0xFFC933);
    img.Shadow([&](Vec2 p) { return Grow(whole(p - Vec2{0, 5}), 5); }, kShadow, 7);
    img.Fill([&](Vec2 p) { return Grow(whole(p), 5); }, Hex(0x3E1C06));
    img.Draw(body, VerticalGradient{Hex(0xB8672E), Hex(0x7E3E15), 72, 148});
    img.Draw(lid, VerticalGradient{Hex(0xD98A45), Hex(0x9C5220), 34, 94});
    for (float x : {46.0f, 134.0f}) {
        // The strap runs from row 32 to 152, taller than the chest, and the intersection trims it
        // to the chest's rounded outline.
        img.Fill([&](Vec2 p) { return Intersect(whole(p), RoundedBox(p, {x, 92}, {8, 60}, 3)); }, gold);
    }
    img.Fill([&](Vec2 p) { return RoundedBox(p, {90, 90}, {74, 6}, 3); }, Hex(0xE8A417));
    // The dark plate is 3 pixels larger on each side than the gold one that follows, which leaves
    // a rim around the lock.
    img.Fill([&](Vec2 p) { return RoundedBox(p, {90, 100}, {15, 18}, 6); }, Hex(0x3E1C06));
    img.Draw(
        [&](Vec2 p) {
            return RoundedBox(p, {90, 100}, {12, 15}, 5);
        },
        VerticalGradient{Hex(0xFFF08A), gold, 85, 115});
    img.Fill(
        [&](Vec2 p) {
            return Union(Circle(p, {90, 97}, 4), RoundedBox(p, {90, 104}, {2, 6}, 1));
        },
        Hex(0x3E1C06));
    // The gloss covers the part of the lid above row 52. Coming last, it lightens the gold straps
    // there as well as the wood.
    img.Fill([&](Vec2 p) { return Intersect(lid(p), p.y - 52); }, Hex(0xFFFFFF, 0.18f));
    return img;
}

Image Shine() {
    Image img(512, 512);
    // A constant distance of -1 gives full coverage at each pixel, so the picture comes entirely
    // from the alpha the paint function returns.
    img.Draw([](Vec2) { return -1.0f; },
             [](Vec2 p) {
                 const float dx = p.x - 256.0f, dy = p.y - 256.0f;
                 const float r = std::sqrt(dx * dx + dy * dy);
                 const float a = std::atan2(dy, dx);
                 // The cosine makes twelve rays, 30 degrees apart. The multiplier must stay a
                 // whole number, or a seam would show on the left where atan2 jumps from pi to
                 // -pi.
                 const float wave = 0.5f + 0.5f * std::cos(a * 12.0f);
                 const float t = std::clamp((wave - 0.45f) / 0.35f, 0.0f, 1.0f);
                 const float ray = t * t * (3.0f - 2.0f * t);
                 // The rays fade to zero at radius 252, just inside the half-width of 256, so the
                 // border does not cut them. The clamp also keeps the base of the power from going
                 // negative, which would give NaN in the corners.
                 const float fall = std::pow(std::clamp(1.0f - r / 252.0f, 0.0f, 1.0f), 1.4f);
                 // The glow has no hard end, but at radius 256 it is down to about 0.0004, which
                 // rounds to 0 in 8 bits. Near the centre the sum can reach 1.35, hence the final
                 // clamp.
                 const float core = 0.55f * std::exp(-(r / 95.0f) * (r / 95.0f));
                 return Color{1, 1, 1, std::clamp(ray * fall * 0.8f + core, 0.0f, 1.0f)};
             });
    return img;
}

// The ball's shadow on the track: opaque-ish at the middle, fading to nothing at the edge.
Image SoftShadow() {
    Image img(128, 128);
    img.Draw([](Vec2) { return -1.0f; },
             [](Vec2 p) {
                 // Dividing by 62 puts the edge of the fade 2 pixels inside the canvas. Halfway
                 // out, at 31 pixels, t is 0.5 and so is the alpha; the smooth curve levels off at
                 // both ends, so no rim shows.
                 const float dx = (p.x - 64.0f) / 62.0f, dy = (p.y - 64.0f) / 62.0f;
                 const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                 return Color{1, 1, 1, t * t * (3.0f - 2.0f * t)};
             });
    return img;
}

Image Finger() {
    Image img(160, 200);
    // The fingers, thumb and palm become one distance before it is grown for the outline, so ink
    // surrounds the whole hand and no lines appear where the parts overlap.
    auto hand = [](Vec2 p) {
        float d = Segment(p, {70, 30}, {70, 112}, 16);
        d = Union(d, RoundedBox(p, {86, 144}, {44, 40}, 22));
        d = Union(d, Segment(p, {100, 104}, {100, 122}, 14));
        d = Union(d, Segment(p, {122, 112}, {122, 128}, 13));
        d = Union(d, Segment(p, {46, 136}, {32, 110}, 13));
        return d;
    };
    img.Shadow([&](Vec2 p) { return Grow(hand(p - Vec2{4, 6}), 5); }, kShadow, 7);
    img.Fill([&](Vec2 p) { return Grow(hand(p), 5); }, kInk);
    img.Draw(hand, VerticalGradient{Hex(0xFFFFFF), Hex(0xDCE1EE), 14, 186});
    img.Fill([](Vec2 p) { return RoundedBox(p, {70, 31}, {8, 9}, 6); }, Hex(0xF7D9D3));
    return img;
}

Image Arrow() {
    Image img(440, 100);
    auto arrow = [](Vec2 p) {
        float d = RoundedBox(p, {220, 50}, {150, 11}, 11);
        // The heads start at x 92 and 348, well inside the bar's span of 70 to 370, so no gap can
        // open. Growing the triangles by 5 rounds their points.
        d = Union(d, Grow(Polygon(p, {{34, 50}, {92, 18}, {92, 82}}), 5));
        d = Union(d, Grow(Polygon(p, {{406, 50}, {348, 82}, {348, 18}}), 5));
        return d;
    };
    img.Shadow([&](Vec2 p) { return arrow(p - Vec2{0, 4}); }, kShadow, 6);
    img.Draw(arrow, VerticalGradient{Hex(0xFFFFFF), Hex(0xE4E8F4), 10, 90});
    return img;
}

Image Button(Color top, Color bottom, Color lip) {
    Image img(380, 150);
    // The frame is the top colour moved 35% towards white, so the rim keeps the button's hue where
    // the level boxes have plain white.
    Tile(img, {190, 68}, {176, 56}, 52, top, bottom, lip, Mix(top, kWhite, 0.35f), 4);
    return img;
}

Image Panel() {
    Image img(680, 760);
    const Vec2 c{340, 372};
    const Vec2 half{316, 350};
    // The shadow needs the margins: it ends at 372 + 12 + 350 + 20 = 754 of 760 rows, and begins 4
    // pixels from the left border.
    img.Shadow([&](Vec2 p) { return RoundedBox(p, c + Vec2{0, 12}, half, 52); }, Hex(0x0A0620, 0.45f), 20);
    img.Draw([&](Vec2 p) { return RoundedBox(p, c, half, 52); },
             VerticalGradient{Hex(0xFFFFFF), Hex(0xE9EEF9), c.y - half.y, c.y + half.y});
    img.Fill(
        [&](Vec2 p) {
            return Ring(RoundedBox(p, c, {half.x - 14, half.y - 14}, 40), 2.0f);
        },
        Hex(0xCFD8EC));
    return img;
}

Image Ribbon(Color top, Color bottom, Color fold) {
    Image img(620, 170);
    // The fifth point, {46, 98}, lies inside the tail and cuts the swallow-tail notch, which works
    // because Polygon accepts concave outlines. The right tail mirrors this one about x 310, so
    // change both together.
    auto tailL = [](Vec2 p) { return Polygon(p, {{14, 58}, {104, 58}, {104, 138}, {14, 138}, {46, 98}}); };
    auto tailR = [](Vec2 p) { return Polygon(p, {{606, 58}, {574, 98}, {606, 138}, {516, 138}, {516, 58}}); };
    auto band = [](Vec2 p) { return RoundedBox(p, {310, 78}, {240, 54}, 22); };
    img.Shadow(
        [&](Vec2 p) {
            // One union for all three pieces keeps the translucent shadow even; separate shadows
            // would darken where the tails run under the band.
            return Union(band(p - Vec2{0, 8}), Union(tailL(p - Vec2{0, 8}), tailR(p - Vec2{0, 8})));
        },
        kShadow, 9);
    img.Fill([&](Vec2 p) { return Union(tailL(p), tailR(p)); }, fold);
    // The band's own shape, 7 pixels lower and darker than the fold colour, shows as a lip under
    // the band. It must be painted after the tails and before the band.
    img.Fill([&](Vec2 p) { return band(p - Vec2{0, 7}); }, Mix(fold, Hex(0x000000), 0.2f));
    img.Draw(band, VerticalGradient{top, bottom, 24, 132});
    img.Fill(
        [&](Vec2 p) {
            return Intersect(RoundedBox(p, {310, 78}, {230, 44}, 18), p.y - 72);
        },
        Hex(0xFFFFFF, 0.22f));
    return img;
}

Image Bar(bool fill) {
    Image img(520, 48);
    const Vec2 c{260, 24};
    if (fill) {
        // Fill and background share canvas size and centre, so they line up when stacked. The fill
        // spans rows 4 to 44 and the background's dark trough 6 to 42, so it overlaps the light
        // rim by 2 pixels.
        img.Draw(
            [&](Vec2 p) {
                return RoundedBox(p, c, {256, 20}, 20);
            },
            VerticalGradient{Hex(0xFFEB6B), Hex(0xFFA300), 4, 44});
        img.Fill(
            [&](Vec2 p) {
                return Intersect(RoundedBox(p, c, {246, 14}, 14), p.y - 20);
            },
            Hex(0xFFFFFF, 0.35f));
    } else {
        img.Fill([&](Vec2 p) { return RoundedBox(p, c, {258, 22}, 22); }, Hex(0xFFFFFF, 0.9f));
        // This is laid over the white pill, not cut out of it, so the alphas combine to 0.85 + 0.9
        // * 0.15 = 0.985 and the trough is nearly opaque.
        img.Fill([&](Vec2 p) { return RoundedBox(p, c, {254, 18}, 18); }, Hex(0x2B2D55, 0.85f));
    }
    return img;
}

Image Pill(int w, int h, Color c) {
    Image img(w, h);
    img.Fill(
        [&](Vec2 p) {
            // A 2-pixel margin leaves room for the soft edge, and a radius equal to the
            // half-height makes the ends semicircles. At 260 by 84 the half-size is {128, 40} with
            // radius 40; w must not be smaller than h.
            return RoundedBox(p, {w * 0.5f, h * 0.5f}, {w * 0.5f - 2, h * 0.5f - 2}, h * 0.5f - 2);
        },
        c);
    return img;
}

Image Area() {
    Image img(560, 150);
    const Vec2 c{280, 75};
    // Violet ink, so the drag area reads on the white track as well as on the coloured sky.
    img.Fill([&](Vec2 p) { return RoundedBox(p, c, {270, 64}, 64); }, Hex(0x6A4CE0, 0.16f));
    // The border reaches 268 + 3 = 271 from the centre, one pixel past the fill's 270, so it
    // covers the fill's edge.
    img.Fill([&](Vec2 p) { return Ring(RoundedBox(p, c, {268, 62}, 62), 3.0f); }, Hex(0x6A4CE0, 0.7f));
    return img;
}

Image Infinity() {
    Image img(320, 150);
    std::vector<Vec2> line;
    for (int i = 0; i <= 160; ++i) {
        const float t = 6.2831853f * i / 160.0f;
        const float s = std::sin(t), k = 1.0f + s * s;
        // This is the lemniscate of Bernoulli: t = 0 gives the right tip {295, 75} and a quarter
        // turn gives the crossing {160, 75}. Step 160 comes back to the start, which closes the
        // loop.
        line.push_back({160.0f + 135.0f * std::cos(t) / k, 75.0f + 135.0f * s * std::cos(t) / k});
    }
    auto stroke = [&](Vec2 p) {
        float d = 1e9f;
        // Taking the nearest of all the segments makes a single stroke. Filling them one by one
        // would stack the 0.55 alpha at the joints and at the crossing.
        for (size_t i = 1; i < line.size(); ++i) d = std::min(d, Segment(p, line[i - 1], line[i], 7.0f));
        return d;
    };
    img.Fill(stroke, Hex(0x6A4CE0, 0.55f));
    return img;
}

Image RewardedIcon() {
    Image img(100, 100);
    const Vec2 c{50, 48};
    img.Shadow([&](Vec2 p) { return Circle(p, c + Vec2{0, 4}, 40); }, kShadow, 5);
    img.Fill([&](Vec2 p) { return Circle(p, c, 42); }, kWhite);
    img.Draw([&](Vec2 p) { return Circle(p, c, 37); },
             VerticalGradient{Hex(0xB07BFF), Hex(0x6A2CF0), 11, 85});
    // Growing the triangle rounds its corners. Its vertices average x 49.3, close to the disc's
    // centre at 50, so it looks balanced.
    img.Fill([](Vec2 p) { return Grow(Polygon(p, {{40, 30}, {68, 48}, {40, 66}}), 3); }, kWhite);
    return img;
}

Image Disc(int size) {
    Image img(size, size);
    // The radius is a pixel short of the half-size, 31 for a size of 64, so the anti-aliased edge
    // is not clipped by the border.
    img.Fill([&](Vec2 p) { return Circle(p, {size * 0.5f, size * 0.5f}, size * 0.5f - 1); }, kWhite);
    return img;
}

Image Plain(int size) {
    Image img(size, size);
    img.Fill([](Vec2) { return -1.0f; }, kWhite);
    return img;
}

// The app's icon: a jelly ball before a ring, on a rounded tile of the track's evening sky.
Image AppIcon() {
    Image img(128, 128);
    const Vec2 c{64, 64};
    img.Fill([&](Vec2 p) { return RoundedBox(p, c, {60, 60}, 26); }, Hex(0x6A4FB8));
    img.Draw(
        [&](Vec2 p) {
            return RoundedBox(p, c, {57, 57}, 24);
        },
        VerticalGradient{Hex(0xF9C6E8), Hex(0x9C8CF0), 7, 121});
    // the ring: a pink band seen a little from above, behind the ball
    const auto ring = [&](Vec2 p) {
        // The ellipse is measured as a unit circle and scaled back by 30, which is exact along the
        // vertical axis but not sideways. The 6.5 half-width therefore widens to 6.5 * 44 / 30,
        // about 9.5 pixels, at the left and right.
        const Vec2 q{(p.x - 64) / 44.0f, (p.y - 54) / 30.0f};
        return (Length(q) - 1.0f) * 30.0f;
    };
    // A darker copy 3 pixels lower gives the band its thickness. It must come before the pink
    // band, which covers the rest of it.
    img.Fill([&](Vec2 p) { return Ring(ring(p + Vec2{0, -3}), 6.5f); }, Hex(0xA8236F));
    img.Fill([&](Vec2 p) { return Ring(ring(p), 6.5f); }, Hex(0xE23DB3));
    img.Fill([&](Vec2 p) { return Intersect(Ring(ring(p), 6.5f), p.y - 44); }, Hex(0xFFFFFF, 0.25f));
    // the ball, glossy blue, in front of the ring's near side
    const Vec2 b{64, 78};
    // The shadow ends at 78 + 6 + 30 + 6 = 120, above the tile's bottom edge at 124, so it does
    // not spill into the transparent corners.
    img.Shadow([&](Vec2 p) { return Circle(p, b + Vec2{0, 6}, 30); }, kShadow, 6);
    img.Draw([&](Vec2 p) { return Circle(p, b, 30); },
             VerticalGradient{Hex(0x5FA8FF), Hex(0x0D36C8), 48, 108});
    img.Fill([&](Vec2 p) { return Circle(p, b + Vec2{-10, -12}, 9); }, Hex(0xFFFFFF, 0.75f));
    img.Fill([&](Vec2 p) { return Ring(Circle(p, b, 27), 1.5f); }, Hex(0xFFFFFF, 0.18f));
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_sprites <assets dir>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    struct Entry {
        const char* path;  // under assets/, without the extension
        std::function<Image()> draw;
    };
    // The entries hold functions, not images, so a picture is drawn when its turn comes and
    // released once written. The paths are relative to the root and their folders are created on
    // demand.
    const std::vector<Entry> entries = {
        {"Canvas/levelCurrent", [] { return LevelBox(Hex(0xFFC531), Hex(0xFF7A00), Hex(0xC24F00), false); }},
        {"Canvas/levelCompleted", [] { return LevelBox(Hex(0x7BEA5C), Hex(0x22B04A), Hex(0x16813A), true); }},
        {"Canvas/levelNext", [] { return LevelBox(Hex(0xA9B6D6), Hex(0x7081AD), Hex(0x4E5C85), false); }},
        {"Sprites/UI/coin", Coin},
        {"Sprites/UI/key", Key},
        {"Sprites/UI/skull", Skull},
        {"Sprites/UI/chest", Chest},
        {"Sprites/UI/shine", Shine},
        {"Sprites/UI/finger", Finger},
        {"Sprites/UI/arrow", Arrow},
        {"Sprites/UI/button_green", [] { return Button(Hex(0x86F25E), Hex(0x2DBE3A), Hex(0x1B8A2C)); }},
        {"Sprites/UI/button_blue", [] { return Button(Hex(0x6FD0FF), Hex(0x1F86F0), Hex(0x1459B0)); }},
        {"Sprites/UI/panel", Panel},
        {"Sprites/UI/ribbon_gold", [] { return Ribbon(Hex(0xFFC93A), Hex(0xFF8A00), Hex(0xD06A00)); }},
        {"Sprites/UI/ribbon_red", [] { return Ribbon(Hex(0xFF6C86), Hex(0xE0304F), Hex(0xA81E3A)); }},
        {"Sprites/UI/bar_bg", [] { return Bar(false); }},
        {"Sprites/UI/bar_fill", [] { return Bar(true); }},
        {"Sprites/UI/counter_bg", [] { return Pill(260, 84, Hex(0x1A1436, 0.45f)); }},
        {"Sprites/UI/area", Area},
        {"Sprites/UI/infinity", Infinity},
        {"Sprites/UI/rewarded_icon", RewardedIcon},
        {"Sprites/UI/disc", [] { return Disc(64); }},
        {"Sprites/UI/white", [] { return Plain(8); }},
        {"Sprites/App/icon", AppIcon},
        {"Sprites/FX/soft_shadow", SoftShadow},
    };
    for (const Entry& e : entries) {
        const std::filesystem::path file = root / (std::string(e.path) + ".png");
        // The PNG writer opens a file but does not create folders; folders that already exist are
        // left as they are.
        std::filesystem::create_directories(file.parent_path());
        if (!e.draw().WritePng(file.string())) {
            std::fprintf(stderr, "gen_sprites: cannot write %s\n", file.string().c_str());
            // The run stops at the first file that cannot be written, and those already written
            // stay on disk. Exit code 1 means a failed write, 2 a wrong command line.
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}
