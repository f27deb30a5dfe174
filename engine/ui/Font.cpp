/*
 * Turns font bytes into glyph metrics and a distance-field atlas, working in two stages. GetGlyph
 * rasterises a code point on first use into an atlas held in memory, which needs no GL context,
 * and marks it dirty. BindAtlas later copies the changed atlas to a texture, so the glyphs of a
 * draw must be fetched before the bind it relies on. The copy in memory stays the master: FieldAt
 * reads it, and a new GL context is filled from it.
 */
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>

#include "engine/assets/ResourceErrors.h"
#include "engine/render/GL.h"
#include "engine/ui/FontTables.h"

namespace engine {

struct Font::Impl {
    // stb_truetype keeps a pointer into these bytes instead of a copy, so they must stay put and
    // unchanged as long as info is used.
    std::string bytes;
    stbtt_fontinfo info{};
    float scale = 1.0f;
    mutable std::unordered_map<uint32_t, Glyph> glyphs;
    mutable std::vector<uint8_t> atlas;
    // Glyphs are packed in rows: the next one goes at (shelfX, shelfY), and shelfH is the tallest
    // on the current shelf. Starting at 1 leaves an empty border at the left and bottom edges.
    mutable int shelfX = 1, shelfY = 1, shelfH = 0;
    mutable bool dirty = true;
    mutable uint32_t texture = 0, generation = 0;
};

Font::Font(const std::filesystem::path& file, std::string bytes) : impl_(std::make_unique<Impl>()) {
    impl_->bytes = std::move(bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(impl_->bytes.data());
    // The rasteriser trusts every offset in the file: a font cut short would be read past its end.
    if (const std::string wrong = CheckFontTables(impl_->bytes); !wrong.empty())
        throw ResourceParseError(file.string(), 0, 0, "not a usable TrueType font: " + wrong);
    if (stbtt_InitFont(&impl_->info, data, 0) == 0)
        throw ResourceParseError(file.string(), 0, 0, "not a TrueType font");
    // Kerning comes from the checked "kern" table only; the positioning table is not read.
    impl_->info.gpos = 0;
    // Font units times this scale give atlas pixels, the unit of every metric handed out.
    impl_->scale = stbtt_ScaleForPixelHeight(&impl_->info, kBakeSize);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
    ascent_ = a * impl_->scale;
    descent_ = d * impl_->scale;
    lineGap_ = g * impl_->scale;
}

Font::~Font() {
    // A texture name means something only in the GL generation that made it; in a later one it
    // could belong to another texture.
    if (impl_->texture != 0 && impl_->generation == LiveGlGeneration()) glDeleteTextures(1, &impl_->texture);
}

// Returned references stay valid while more glyphs are added, since unordered_map does not move
// its elements when it grows. Each result is cached, including glyphs that end up without a
// bitmap, so none is rasterised twice.
const Font::Glyph& Font::GetGlyph(uint32_t cp) const {
    Impl& m = *impl_;
    if (auto it = m.glyphs.find(cp); it != m.glyphs.end()) return it->second;
    int index = stbtt_FindGlyphIndex(&m.info, static_cast<int>(cp));
    if (index >= m.info.numGlyphs) index = 0;  // a character map may name glyphs the font lacks
    // Index 0 is the font's missing glyph. Leaving out '?' stops the recursion when the font lacks
    // that too. The copied entry points at the same atlas area, so unknown characters take no
    // extra room.
    if (index == 0 && cp != '?' && cp != ' ') {
        const Glyph& fallback = GetGlyph('?');
        return m.glyphs.emplace(cp, fallback).first->second;
    }
    Glyph g;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&m.info, index, &adv, &lsb);
    g.advance = adv * m.scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // 128 at the outline, falling by 128 / padding per pixel outwards
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBox(&m.info, index, &x0, &y0, &x1, &y1);
    // Checked before rasterising, so an outline larger than the atlas costs no bitmap; it keeps
    // its advance but draws nothing.
    const bool fits = (x1 - x0) * m.scale <= kAtlasSize && (y1 - y0) * m.scale <= kAtlasSize;
    unsigned char* sdf = !fits
                             ? nullptr
                             : stbtt_GetGlyphSDF(&m.info, m.scale, index, kPadding, 128,
                                                 128.0f / static_cast<float>(kPadding), &w, &h, &xoff, &yoff);
    if (sdf != nullptr && w > 0 && h > 0) {
        // The spare pixel keeps linear filtering from mixing neighbours. With shelfX 1000 and w
        // 40, 1041 exceeds 1024, so the glyph starts a new shelf one row above the tallest glyph
        // of the old one.
        if (m.shelfX + w + 1 > kAtlasSize) {
            m.shelfX = 1;
            m.shelfY += m.shelfH + 1;
            m.shelfH = 0;
        }
        // Once the atlas is full, a new glyph stays empty but still has its advance, so the text
        // keeps its spacing.
        if (m.shelfY + h + 1 <= kAtlasSize) {
            // the atlas holds only the rows its shelves have reached, and the empty row above them
            const size_t rows = static_cast<size_t>(std::min(kAtlasSize, m.shelfY + h + 1));
            if (m.atlas.size() < rows * kAtlasSize) m.atlas.resize(rows * kAtlasSize, 0);
            // rows go into the atlas bottom-up, as GL reads textures
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    m.atlas[static_cast<size_t>(m.shelfY + (h - 1 - y)) * kAtlasSize + m.shelfX + x] =
                        sdf[y * w + x];
            const float inv = 1.0f / static_cast<float>(kAtlasSize);
            g.atlasMin = glm::vec2(m.shelfX, m.shelfY) * inv;
            g.atlasMax = glm::vec2(m.shelfX + w, m.shelfY + h) * inv;
            g.size = glm::vec2(w, h);
            // stb_truetype measures yoff downwards from the baseline to the bitmap's top, while
            // offset is y up to its bottom: yoff -40 with h 50 gives -10, ten pixels below the
            // baseline.
            g.offset = glm::vec2(xoff, -(yoff + h));
            g.empty = false;
            m.shelfX += w + 1;
            m.shelfH = std::max(m.shelfH, h);
            m.dirty = true;
        }
    }
    if (sdf != nullptr) stbtt_FreeSDF(sdf, nullptr);
    return m.glyphs.emplace(cp, g).first->second;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) *
           impl_->scale;
}

float Font::FieldAt(glm::ivec2 texel) const {
    const std::vector<uint8_t>& atlas = impl_->atlas;
    // An x past the right edge would otherwise land in the next row; a y past the top is caught by
    // the size test below.
    if (texel.x < 0 || texel.y < 0 || texel.x >= kAtlasSize) return -static_cast<float>(kPadding);
    const size_t at = static_cast<size_t>(texel.y) * kAtlasSize + static_cast<size_t>(texel.x);
    // as the text shader reads it: 128 on the outline, 16 steps per atlas pixel
    return at < atlas.size() ? static_cast<float>(atlas[at]) / 16.0f - 8.0f : -static_cast<float>(kPadding);
}

void Font::BindAtlas() const {
    Impl& m = *impl_;
    // The old name is dropped without deleting it, as it belongs to an earlier GL generation.
    // Marking the atlas dirty sends all rows in use to the new texture.
    if (m.texture != 0 && m.generation != LiveGlGeneration()) {
        m.texture = 0;
        m.dirty = true;
    }
    if (m.texture == 0) {
        glGenTextures(1, &m.texture);
        m.generation = LiveGlGeneration();
        glBindTexture(GL_TEXTURE_2D, m.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // rows above the shelves are never sampled: glyphs sit below them with an empty row between
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        m.dirty = true;
    } else {
        glBindTexture(GL_TEXTURE_2D, m.texture);
    }
    if (m.dirty) {
        // only the rows the shelves have reached can have changed
        const int rows = std::min(kAtlasSize, m.shelfY + m.shelfH + 1);
        // With no glyph rendered yet the atlas is empty but rows is 2, and the upload would read
        // past the vector without this.
        if (m.atlas.size() < static_cast<size_t>(rows) * kAtlasSize)
            m.atlas.resize(static_cast<size_t>(rows) * kAtlasSize, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, rows, GL_RED, GL_UNSIGNED_BYTE, m.atlas.data());
        m.dirty = false;
    }
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces; -1 marks a byte that
        // cannot start a character.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Also catches a sequence cut off by the end of the text, so the loop below never reads
        // past it.
        if (n < 0 || i + n >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits; each continuation byte then adds six. E2 82 AC goes
        // 0x2, 0x82, 0x20AC, the euro sign.
        uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so the byte that broke the sequence is read afresh: C3 41
            // gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

}  // namespace engine
