/*
 * Checks a font in stages, each relying on what the earlier ones proved. Directory maps tags to
 * views inside the file, Metrics fills numGlyphs and glyphStart, Glyphs uses both to walk the
 * outlines, and CharacterMaps and Kerning check the lookups. The first failure stops the chain and
 * leaves its message in error, which is the result. All reads go through Bytes views, whose
 * offsets are relative to the view's start.
 */
#include "engine/ui/FontTables.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace engine {

namespace {

// Big-endian reads that report a read past the end instead of making one.
class Bytes {
public:
    Bytes(const std::string& b, uint64_t begin, uint64_t size) : b_(b), begin_(begin), size_(size) {}
    uint64_t Size() const { return size_; }
    // Subtracting instead of adding at and n means that huge values cannot wrap round. With size
    // 100, at 90 and n 20, the test is 20 <= 10 and fails.
    bool Has(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
    // The readers do not test the range themselves, so a caller must have covered the bytes with
    // Has first.
    uint32_t U8(uint64_t at) const { return static_cast<uint8_t>(b_[begin_ + at]); }
    uint32_t U16(uint64_t at) const { return U8(at) << 8 | U8(at + 1); }
    int32_t S16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(uint64_t at) const { return U16(at) << 16 | U16(at + 2); }
    Bytes Sub(uint64_t at, uint64_t n) const { return Bytes(b_, begin_ + at, n); }

private:
    // Views refer to the font's string and must not outlive it.
    const std::string& b_;
    uint64_t begin_, size_;
};

struct Checker {
    const std::string& bytes;
    std::map<std::string, Bytes> tables;
    uint32_t numGlyphs = 0;
    std::vector<uint64_t> glyphStart;  // numGlyphs + 1 offsets into glyf
    std::string error;

    // Returns false so that a check can fail in one statement, and keeps the first message if
    // called again.
    bool Fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
    const Bytes* Table(const char* tag) const {
        auto it = tables.find(tag);
        return it == tables.end() ? nullptr : &it->second;
    }

    bool Directory() {
        const Bytes file(bytes, 0, bytes.size());
        if (!file.Has(0, 12)) return Fail("too short for a font");
        const uint32_t version = file.U32(0);
        if (version != 0x00010000u && version != 0x74727565u)  // 1.0 or "true": TrueType outlines
            return Fail("not a TrueType font");
        const uint32_t count = file.U16(4);
        // A 12-byte header is followed by 16 bytes per table: ten tables need 172 bytes.
        if (!file.Has(12, 16ull * count)) return Fail("the table directory runs past the end of the file");
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t rec = 12 + 16ull * i;
            const std::string tag = bytes.substr(rec, 4);
            const uint32_t offset = file.U32(rec + 8), length = file.U32(rec + 12);
            if (!file.Has(offset, length))
                return Fail("the \"" + tag + "\" table runs past the end of the file (cut short?)");
            // emplace keeps the first record when a tag occurs twice.
            tables.emplace(tag, file.Sub(offset, length));
        }
        for (const char* tag : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
            if (Table(tag) == nullptr) return Fail(std::string("the \"") + tag + "\" table is missing");
        return true;
    }

    bool Metrics() {
        // Directory has already required these six tables, so the pointers are not null.
        const Bytes& head = *Table("head");
        const Bytes& maxp = *Table("maxp");
        const Bytes& hhea = *Table("hhea");
        const Bytes& hmtx = *Table("hmtx");
        const Bytes& loca = *Table("loca");
        const Bytes& glyf = *Table("glyf");
        if (!head.Has(0, 54) || !maxp.Has(0, 6) || !hhea.Has(0, 36))
            return Fail("a header table is too short");
        if (head.U16(18) == 0) return Fail("the font has no units per em");
        numGlyphs = maxp.U16(4);
        if (numGlyphs == 0) return Fail("the font has no glyphs");
        const uint32_t longMetrics = hhea.U16(34);
        if (longMetrics == 0 || longMetrics > numGlyphs) return Fail("the horizontal metrics count is wrong");
        // The first longMetrics glyphs have an advance and a bearing, four bytes; the rest share
        // the last advance and store only a two-byte bearing. With 100 glyphs and 80 long entries
        // that is 320 + 40 = 360 bytes.
        if (!hmtx.Has(0, 4ull * longMetrics + 2ull * (numGlyphs - longMetrics)))
            return Fail("the horizontal metrics are cut short");
        const int32_t locaFormat = head.S16(50);
        if (locaFormat != 0 && locaFormat != 1) return Fail("unknown glyph offset format");
        const uint64_t entry = locaFormat == 0 ? 2 : 4;
        // The entry after the last glyph marks where that glyph ends.
        if (!loca.Has(0, entry * (numGlyphs + 1ull))) return Fail("the glyph offsets are cut short");
        glyphStart.resize(numGlyphs + 1ull);
        for (uint32_t i = 0; i <= numGlyphs; ++i) {
            // The short format stores half the offset: 150 means byte 300.
            glyphStart[i] = locaFormat == 0 ? 2ull * loca.U16(2ull * i) : loca.U32(4ull * i);
            // Offsets that never fall and stay within glyf let Glyphs subtract neighbours without
            // wrapping and take views that lie inside the table.
            if (glyphStart[i] > glyf.Size() || (i > 0 && glyphStart[i] < glyphStart[i - 1]))
                return Fail("glyph " + std::to_string(i) + " lies outside the glyph table");
        }
        return true;
    }

    // A simple glyph's contours, flags and coordinates fit in its bytes.
    bool SimpleGlyph(const Bytes& g, uint32_t index, uint32_t contours) {
        // The header is 10 bytes, then come two per contour and two for the instruction length.
        if (!g.Has(10, 2ull * contours + 2)) return Fail("glyph " + std::to_string(index) + " is cut short");
        // Each contour stores the index of its last point, so the final one gives the count: ends
        // 3 and 7 mean 8 points.
        const uint32_t points = contours == 0 ? 0 : g.U16(10 + 2ull * (contours - 1)) + 1;
        uint64_t at = 10 + 2ull * contours;
        // This may carry at past the end; the Has calls below catch that, even when there are no
        // points.
        at += 2 + g.U16(at);  // the instructions
        uint64_t xBytes = 0, yBytes = 0;
        for (uint32_t p = 0; p < points;) {
            if (!g.Has(at, 1)) return Fail("glyph " + std::to_string(index) + " is cut short");
            const uint32_t flags = g.U8(at++);
            uint32_t repeat = 1;
            // Bit 8 says that a repeat count follows: a count of 4 makes this flag stand for 5
            // points.
            if (flags & 8) {
                if (!g.Has(at, 1)) return Fail("glyph " + std::to_string(index) + " is cut short");
                repeat += g.U8(at++);
            }
            // An x coordinate takes one byte if bit 2 is set, none if only bit 16 is set (same as
            // before), otherwise two. Bits 4 and 32 do the same for y. Five points with flag 2
            // alone need 5 bytes for x and 10 for y.
            xBytes += static_cast<uint64_t>(repeat) * ((flags & 2) ? 1 : (flags & 16) ? 0 : 2);
            yBytes += static_cast<uint64_t>(repeat) * ((flags & 4) ? 1 : (flags & 32) ? 0 : 2);
            p += repeat;
        }
        // A run reaching past the last point is counted whole, which can only make this test
        // stricter.
        if (!g.Has(at, xBytes + yBytes)) return Fail("glyph " + std::to_string(index) + " is cut short");
        return true;
    }

    // A composite glyph's parts fit in its bytes and name glyphs that exist; its parts, listed.
    bool CompositeGlyph(const Bytes& g, uint32_t index, std::vector<uint32_t>& parts) {
        uint64_t at = 10;
        // Starting with the bit set makes the loop read at least one part.
        for (uint32_t flags = 0x20; flags & 0x20;) {  // MORE_COMPONENTS
            if (!g.Has(at, 4)) return Fail("glyph " + std::to_string(index) + " is cut short");
            flags = g.U16(at);
            const uint32_t part = g.U16(at + 2);
            if (part >= numGlyphs)
                return Fail("glyph " + std::to_string(index) + " uses a glyph that does not exist");
            parts.push_back(part);
            // Flags and glyph index take four bytes, then the two arguments take a word or a byte
            // each. Word arguments with one scale make 4 + 4 + 2 = 10 bytes.
            at += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8)
                at += 2;  // one scale
            else if (flags & 0x40)
                at += 4;  // x and y scales
            else if (flags & 0x80)
                at += 8;  // a 2 x 2 matrix
            // Since at grows with each part and must stay within the glyph, the loop ends even if
            // the continue bit is always set.
            if (!g.Has(0, at)) return Fail("glyph " + std::to_string(index) + " is cut short");
        }
        return true;
    }

    // Works in two passes: the first checks each glyph's own bytes and collects its parts, the
    // second searches the graph of parts for cycles. The second can index by part number because
    // CompositeGlyph has refused numbers beyond numGlyphs.
    bool Glyphs() {
        const Bytes& glyf = *Table("glyf");
        std::vector<std::vector<uint32_t>> parts(numGlyphs);
        for (uint32_t i = 0; i < numGlyphs; ++i) {
            const uint64_t length = glyphStart[i + 1] - glyphStart[i];
            if (length == 0) continue;  // an empty glyph, like the space
            const Bytes g = glyf.Sub(glyphStart[i], length);
            if (!g.Has(0, 10)) return Fail("glyph " + std::to_string(i) + " is cut short");
            const int32_t contours = g.S16(0);
            // A negative contour count marks a composite glyph. Simple glyphs leave their parts
            // list empty and end a path in the search.
            if (contours >= 0 ? !SimpleGlyph(g, i, static_cast<uint32_t>(contours))
                              : !CompositeGlyph(g, i, parts[i]))
                return false;
        }
        // Composite glyphs are drawn by drawing their parts: they must not lead back to themselves.
        std::vector<uint8_t> state(numGlyphs, 0);  // 0 unseen, 1 on the current path, 2 done
        // A depth-first search with its own stack. Meeting a glyph in state 1 means a loop, such
        // as 5 to 7 to 5; one in state 2 is not walked again, so shared parts cost one visit.
        for (uint32_t root = 0; root < numGlyphs; ++root) {
            if (state[root] != 0) continue;
            std::vector<std::pair<uint32_t, size_t>> path{{root, 0}};
            state[root] = 1;
            while (!path.empty()) {
                auto& [glyph, next] = path.back();
                if (next == parts[glyph].size()) {
                    state[glyph] = 2;
                    path.pop_back();
                    continue;
                }
                // next must advance before the push below, which may move the path's storage and
                // invalidate both references.
                const uint32_t part = parts[glyph][next++];
                if (state[part] == 1) return Fail("glyph " + std::to_string(part) + " is made of itself");
                // The path includes its root, so this fails when the seventeenth glyph on it names
                // a further part.
                if (path.size() > 16) return Fail("composite glyphs nest too deeply");
                if (state[part] == 0) {
                    state[part] = 1;
                    path.push_back({part, 0});
                }
            }
        }
        return true;
    }

    // One character map subtable: every glyph it could look up lies inside it.
    bool CharacterMap(const Bytes& cmap, uint64_t at) {
        if (!cmap.Has(at, 4)) return Fail("a character map lies outside its table");
        const uint32_t format = cmap.U16(at);
        // Subtable offsets count from its own start, and this view runs to the end of the cmap
        // table.
        const Bytes rest = cmap.Sub(at, cmap.Size() - at);
        switch (format) {
            case 0:
                // A 6-byte header and one byte for each of 256 characters.
                return rest.Has(0, 262) || Fail("a character map is cut short");
            case 6:
                return (rest.Has(0, 10) && rest.Has(10, 2ull * rest.U16(8))) ||
                       Fail("a character map is cut short");
            case 12:
            case 13:
                return (rest.Has(0, 16) && rest.Has(16, 12ull * rest.U32(12))) ||
                       Fail("a character map is cut short");
            case 4: {
                if (!rest.Has(0, 14)) return Fail("a character map is cut short");
                const uint64_t segments = rest.U16(6) / 2;
                // The counts are stored doubled, and two bytes of padding follow the ends. For 4
                // segments the arrays start at 14, 24, 32 and 40.
                const uint64_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                               ranges = deltas + 2 * segments;
                if (segments == 0 || !rest.Has(ranges, 2 * segments))
                    return Fail("a character map is cut short");
                // The lookup also searches from the table's search range: keep it within the segments.
                const uint32_t searchRange = rest.U16(8) / 2, rangeShift = rest.U16(12) / 2;
                if (searchRange + rangeShift > segments)
                    return Fail("a character map's search range is wrong");
                for (uint64_t s = 0; s < segments; ++s) {
                    const uint32_t end = rest.U16(ends + 2 * s), start = rest.U16(starts + 2 * s);
                    const uint32_t offset = rest.U16(ranges + 2 * s);
                    // A zero offset means that the glyph is computed from the delta alone, with no
                    // array read to check.
                    if (offset == 0 || start > end) continue;
                    // The offset counts from the position of its own entry in the ranges array. A
                    // segment from 65 to 90 needs 26 glyph numbers, 52 bytes, from there.
                    if (!rest.Has(ranges + 2 * s + offset, 2ull * (end - start + 1)))
                        return Fail("a character map points outside itself");
                }
                return true;
            }
            default:
                return true;  // not read: the font simply has no glyphs through it
        }
    }

    bool CharacterMaps() {
        const Bytes& cmap = *Table("cmap");
        if (!cmap.Has(0, 4)) return Fail("the character map table is too short");
        const uint32_t count = cmap.U16(2);
        if (!cmap.Has(4, 8ull * count)) return Fail("the character map table is cut short");
        // Each 8-byte record holds the subtable's offset in its second half, counted from the
        // start of cmap.
        for (uint32_t i = 0; i < count; ++i)
            if (!CharacterMap(cmap, cmap.U32(4 + 8ull * i + 4))) return false;
        return true;
    }

    bool Kerning() {
        const Bytes* kern = Table("kern");
        if (kern == nullptr) return true;
        if (!kern->Has(0, 4) || kern->U16(2) < 1) return true;  // no subtable: no kerning is read
        // The table header takes 4 bytes and the first subtable's header 14, so pairs start at 18.
        // Ten pairs of 6 bytes need 78 in all.
        if (!kern->Has(4, 14)) return Fail("the kerning table is cut short");
        if (kern->U16(8) != 1) return true;  // not horizontal pairs: not read
        if (!kern->Has(18, 6ull * kern->U16(10))) return Fail("the kerning pairs are cut short");
        return true;
    }
};

}  // namespace

std::string CheckFontTables(const std::string& bytes) {
    Checker c{bytes, {}, 0, {}, {}};
    // Kerning comes last and its return value is not needed, because a failure is already in
    // error.
    if (c.Directory() && c.Metrics() && c.Glyphs() && c.CharacterMaps()) c.Kerning();
    return c.error;
}

}  // namespace engine
