// Font files that are cut short or lie about their tables: a clear error naming the file, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontTables.h"

namespace {

std::string ShippedFont() {
    std::ifstream in(engine::Resources::Root() / "Fonts/DejaVuSans-Bold.ttf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets a big-endian u16 or u32 at `at`.
void Put(std::string& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
}
// Where the named table's directory record starts.
size_t Record(const std::string& b, const char* tag) {
    const size_t count = static_cast<uint8_t>(b[4]) << 8 | static_cast<uint8_t>(b[5]);
    for (size_t i = 0; i < count; ++i)
        if (b.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    ADD_FAILURE() << "no " << tag;
    return 0;
}

TEST(FontFileTest, TheShippedFontChecksOutAndDrawsGlyphs) {
    const std::string bytes = ShippedFont();
    ASSERT_GT(bytes.size(), 100000u);
    EXPECT_EQ(engine::CheckFontTables(bytes), "");
    engine::Font font("f.ttf", bytes);
    EXPECT_FALSE(font.GetGlyph('A').empty);
    EXPECT_LT(font.Kerning('A', 'V'), 0.0f);  // pairs come from the checked kerning table
}

// The text works out where shadows meet glyphs from the atlas as the text shader reads it: atlas pixels
// from the outline, positive inside, -kPadding at the bitmap's empty corner and beyond any glyph.
TEST(FontFileTest, TheAtlasFieldReadsInAtlasPixelsFromTheOutline) {
    const engine::Font font("f.ttf", ShippedFont());
    const engine::Font::Glyph& bar = font.GetGlyph('l');
    const glm::ivec2 base(glm::round(bar.atlasMin * static_cast<float>(font.AtlasSize())));
    const glm::ivec2 size(bar.size);
    const float pad = static_cast<float>(engine::Font::kPadding);
    EXPECT_FLOAT_EQ(font.FieldAt(base), -pad);
    EXPECT_FLOAT_EQ(font.FieldAt({-1, 0}), -pad);
    EXPECT_FLOAT_EQ(font.FieldAt({0, font.AtlasSize() - 1}), -pad);  // rows no glyph has reached
    // across the middle of the upright stroke: from outside in to its centre and out again
    const int row = size.y / 2;
    float inside = -pad;
    for (int x = 0; x < size.x; ++x) inside = std::max(inside, font.FieldAt(base + glm::ivec2(x, row)));
    EXPECT_GT(inside, 1.0f);
    EXPECT_LT(inside, pad);
    EXPECT_LT(font.FieldAt(base + glm::ivec2(1, row)), -pad + 2.0f);
}

TEST(FontFileTest, FontsCutShortOrWithBadTablesAreRefusedByName) {
    const std::string good = ShippedFont();
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::vector<Case> cases;
    for (size_t size : {5000u, 20000u, 100000u})
        cases.push_back({"cut short", good.substr(0, size), "cut short"});
    cases.push_back({"empty", "", "too short"});
    {
        std::string c = good;
        Put(c, Record(c, "hhea") + 12, 4, 4);  // hhea far too short
        cases.push_back({"header table too short", c, "too short"});
    }
    {
        std::string b = good;
        // glyph count raised far beyond what the offsets and metrics hold
        const size_t at = Record(b, "maxp") + 8;
        size_t maxp = 0;
        for (size_t i = 0; i < 4; ++i) maxp = maxp << 8 | static_cast<uint8_t>(b[at + i]);
        Put(b, maxp + 4, 0xFFFF, 2);
        cases.push_back({"more glyphs than offsets", b, "cut short"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            engine::Font font("Fonts/Broken.ttf", c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const engine::ResourceParseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Fonts/Broken.ttf: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(FontFileTest, ADirectoryRunningPastTheEndIsRefusedBeforeAnyRecordIsRead) {
    const std::string good = ShippedFont();
    const size_t count = static_cast<uint8_t>(good[4]) << 8 | static_cast<uint8_t>(good[5]);
    ASSERT_GT(count, 1u);
    // the header alone, and the directory one byte short of its last record
    for (size_t size : {size_t{12}, 12 + 16 * count - 1}) {
        SCOPED_TRACE(size);
        try {
            engine::Font font("Fonts/Broken.ttf", good.substr(0, size));
            ADD_FAILURE() << "accepted";
        } catch (const engine::ResourceParseError& e) {
            EXPECT_STREQ(
                e.what(),
                "Fonts/Broken.ttf: not a usable TrueType font: the table directory runs past the end of "
                "the file");
        }
    }
}

}  // namespace
