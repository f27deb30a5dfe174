/*
 * Parses JSON and reports faults by line and column. The parsed tree holds no positions, so a
 * value's place is found by walking the raw text again along its JSON pointer with a Cursor. The
 * constructor checks for blank text and deep nesting before it parses, and turns the parser's
 * exceptions into ResourceParseError. After that the typed reads check a value's type and hand a
 * mismatch to Fail, which scans from the start of the text. Place and LineColumn go through Locate
 * instead, which remembers what it found.
 */
#include "engine/assets/JsonText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/assets/ResourceErrors.h"

namespace engine {

using nlohmann::json;

namespace {

// A forward reader over text that is already known to be valid JSON: it only needs to skip values and
// read keys, so it does no validation of its own.
class Cursor {
public:
    // A UTF-8 byte order mark is not part of any value, so reading starts after its three bytes.
    explicit Cursor(const std::string& t) : t_(t) {
        if (t_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
    }
    // At a value's first byte, found before.
    Cursor(const std::string& t, size_t at) : t_(t), i_(at) {}
    size_t Pos() const { return i_; }
    // Also used for its side effect: after it, Pos() is the first byte of the next value or mark.
    // At the end of the text it returns a zero byte, which matches none of the characters callers
    // test for.
    char Peek() {
        SkipSpace();
        return i_ < t_.size() ? t_[i_] : '\0';
    }
    // Has no bounds check; the reading loops and Peek compare i_ with the size instead.
    void Advance() { ++i_; }
    std::string Key() {
        SkipSpace();
        std::string out;
        ++i_;  // opening quote
        while (i_ < t_.size() && t_[i_] != '"') {
            char c = t_[i_++];
            if (c != '\\' || i_ >= t_.size()) {
                out += c;
                continue;
            }
            c = t_[i_++];
            switch (c) {
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    AppendCodePoint(out);
                    break;
                default:
                    out += c;
                    break;
            }
        }
        ++i_;  // closing quote
        return out;
    }
    // Moves past one whole value without building it, and leaves the cursor on whatever follows,
    // such as a comma or a closing bracket.
    void SkipValue() {
        const char c = Peek();
        if (c == '"') {
            Key();
        } else if (c == '{' || c == '[') {
            // One counter serves both kinds of bracket, because in valid JSON they close in
            // matching order. Brackets inside strings must not count, hence inString.
            int depth = 0;
            bool inString = false;
            for (; i_ < t_.size(); ++i_) {
                const char d = t_[i_];
                if (inString) {
                    // Steps over the escaped character too, or the quote in \" would seem to end
                    // the string.
                    if (d == '\\')
                        ++i_;
                    else if (d == '"')
                        inString = false;
                } else if (d == '"') {
                    inString = true;
                } else if (d == '{' || d == '[') {
                    ++depth;
                } else if ((d == '}' || d == ']') && --depth == 0) {
                    ++i_;
                    return;
                }
            }
        } else {
            // Numbers, true, false and null have no closing mark, so they run up to a comma, a
            // closing bracket or white space.
            while (i_ < t_.size() && std::string_view(",}] \t\r\n").find(t_[i_]) == std::string_view::npos)
                ++i_;
        }
    }

private:
    void SkipSpace() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
    }
    void AppendCodePoint(std::string& out) {
        unsigned cp = 0;
        for (int k = 0; k < 4 && i_ < t_.size(); ++k, ++i_) {
            const char h = t_[i_];
            // Digits sort below letters in ASCII, and setting bit 0x20 turns 'A' into 'a', so both
            // cases give 10.
            cp = cp * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Held by reference, so the text must outlive the cursor.
    const std::string& t_;
    size_t i_ = 0;
};

// Moves the cursor onto member `token` of the object or array it is at; false when there is none.
bool Enter(Cursor& c, const std::string& token) {
    const char open = c.Peek();
    if (open != '{' && open != '[') return false;
    c.Advance();
    if (open == '{') {
        // An empty object shows '}' here instead of a quote, so the loop is skipped and the member
        // is reported as absent.
        while (c.Peek() == '"') {
            const std::string key = c.Key();
            // Skips any space before the colon, so that Advance steps over the colon itself.
            c.Peek();
            c.Advance();  // ':'
            if (key == token) {
                c.Peek();
                return true;
            }
            c.SkipValue();
            if (c.Peek() != ',') return false;
            c.Advance();
        }
        return false;
    }
    // Rejects tokens that are not plain digits before std::stoul, which would throw on a token
    // with no number in it.
    if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long index = std::stoul(token);
    // Needed for index 0: the loop below would not run, and the closing bracket of an empty array
    // would pass for its first element.
    if (c.Peek() == ']') return false;
    // For index 2 this passes two values and two commas. A missing comma means the array ended too
    // soon.
    for (unsigned long k = 0; k < index; ++k) {
        c.SkipValue();
        if (c.Peek() != ',') return false;
        c.Advance();
    }
    c.Peek();
    return true;
}

// A json_pointer gives up its last token and its parent, so the path is walked upwards and each
// token put in front: /a/0/b yields b, 0, a and ends as {a, 0, b}.
std::vector<std::string> Tokens(const json::json_pointer& where) {
    std::vector<std::string> out;
    for (json::json_pointer p = where; !p.empty(); p = p.parent_pointer()) out.insert(out.begin(), p.back());
    return out;
}

// The first byte of the token that ends at `end`: a string's opening quote, a number's first digit.
size_t TokenStart(const std::string& t, size_t end) {
    if (end >= t.size()) return end;
    auto plain = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-';
    };
    // On a quote, taken as the closing one, searches backwards for the quote that opened the
    // string.
    if (t[end] == '"') {
        for (size_t i = end; i-- > 0;) {
            if (t[i] != '"') continue;
            // A quote is escaped when an odd number of backslashes precedes it: one makes it part
            // of the string, two are an escaped backslash followed by a real quote.
            size_t slashes = 0;
            for (size_t k = i; k-- > 0 && t[k] == '\\';) ++slashes;
            if (slashes % 2 == 0) return i;
        }
        return end;
    }
    // Steps back while both this byte and the one before belong to a number or word. On the x of
    // 12.5x it goes back to the 1; on a bracket it stays put.
    size_t i = end;
    while (i > 0 && plain(t[i]) && plain(t[i - 1])) --i;
    return i;
}

std::string Describe(const json& v) {
    return std::string(v.type_name());
}

}  // namespace

// Each token that is found moves the answer one level deeper, and the first that isn't stops the
// walk. For /a/b/c with no c in b, the result is the start of b.
size_t LocateJsonPointer(const std::string& text, const json::json_pointer& where) {
    Cursor c(text);
    c.Peek();
    size_t found = c.Pos();
    for (const std::string& token : Tokens(where)) {
        if (!Enter(c, token)) break;
        found = c.Pos();
    }
    return found;
}

void LineColumnOf(const std::string& text, size_t offset, int* line, int* column) {
    int l = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++l;
            lineStart = i + 1;
        }
    }
    *line = l;
    *column = static_cast<int>(offset - lineStart) + 1;
}

namespace {

// Where arrays and objects first open more than kMaxJsonNesting deep, or npos. Values that deep are no
// scene of ours, and copying them would recurse once per level.
size_t TooDeep(const std::string& t) {
    // Runs before the parser, so the text may be malformed. Extra closing brackets just take depth
    // below zero, and the parser reports them afterwards.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 512, the position returned is that of the 513th bracket open at
            // once.
            if (++depth > kMaxJsonNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

}  // namespace

JsonText::JsonText(std::string file, std::string bytes) : file_(std::move(file)), bytes_(std::move(bytes)) {
    // Text with nothing but white space has no useful place to point at, so line and column are 0.
    if (bytes_.find_first_not_of(" \t\r\n") == std::string::npos)
        throw ResourceParseError(file_, 0, 0, "the file is empty");
    if (const size_t deep = TooDeep(bytes_); deep != std::string::npos) {
        int line, column;
        LineColumnOf(bytes_, deep, &line, &column);
        throw ResourceParseError(
            file_, line, column,
            "arrays and objects are nested more than " + std::to_string(kMaxJsonNesting) + " deep");
    }
    try {
        root_ = json::parse(bytes_);
    } catch (const json::out_of_range& e) {
        // A number too large for a double ("1e400"): the parser names the number but not where it is.
        std::string what = e.what();
        // Cuts the library's bracketed exception name off the front, leaving the part meant for
        // people.
        if (const size_t p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        // The message quotes the number, so its text is looked up in the file, which gives the
        // first place it occurs. If it isn't found, line and column stay 0.
        size_t offset = 0;
        if (const size_t a = what.find('\''), b = what.rfind('\''); a != std::string::npos && b > a)
            offset = bytes_.find(what.substr(a + 1, b - a - 1));
        int line = 0, column = 0;
        if (offset != std::string::npos) LineColumnOf(bytes_, offset, &line, &column);
        throw ResourceParseError(file_, line, column, what);
    } catch (const json::parse_error& e) {
        // The parser counts the bytes it read; the last one is where it gave up.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        std::string what = e.what();
        // Point at the start of the offending token rather than its last character.
        const std::string lastRead = "last read: '";
        if (const size_t p = what.find(lastRead); p != std::string::npos) {
            // If the quoted text matches the bytes that end at offset, offset moves to its first
            // byte: at offset 9 with length 3 that is 9 + 1 - 3 = 7. The comparison is needed
            // because the parser writes control characters in another form, which would make the
            // length wrong.
            const size_t start = p + lastRead.size();
            const size_t end = what.find("'", start);
            const size_t length = end == std::string::npos ? 0 : end - start;
            if (length > 0 && length <= offset + 1 &&
                bytes_.compare(offset + 1 - length, length, what, start, length) == 0)
                offset = offset + 1 - length;
        }
        // Handles what the quoted text didn't settle, and leaves an offset already at a token's
        // start unchanged, unless that start is a quote.
        offset = TokenStart(bytes_, offset);
        int line, column;
        LineColumnOf(bytes_, offset, &line, &column);
        // Keep the parser's own explanation, without its prefix and byte count.
        if (const size_t p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
        // "syntax error while parsing value - unexpected end of input" is reduced to "unexpected
        // end of input".
        if (what.rfind("syntax error ", 0) == 0)
            if (const size_t p = what.find("- "); p != std::string::npos) what = what.substr(p + 2);
        throw ResourceParseError(file_, line, column, what);
    }
}

std::string Quoted(const std::string& text) {
    constexpr size_t kLongest = 60;
    if (text.size() <= kLongest) return "\"" + text + "\"";
    // Keeps 57 bytes, so that with the three dots the text is 60 long. If byte 57 continues a
    // UTF-8 character, the cut moves back to where that character starts.
    size_t cut = kLongest - 3;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 only
    std::string quoted = "\"";
    quoted.append(text, 0, cut);
    quoted.append("...\"");
    return quoted;
}

// Finds a value by the cheapest route: the remembered answer, then a step from the previous array
// element, then a search inside the parent, which is itself located the same way. The recursion
// ends at the root.
JsonText::Found JsonText::Locate(const json::json_pointer& where) const {
    if (where.empty()) {
        Cursor c(bytes_);
        c.Peek();
        return {c.Pos(), true};
    }
    const std::string key = where.to_string();
    if (const auto it = located_.find(key); it != located_.end()) return it->second;
    const json::json_pointer parent = where.parent_pointer();
    const std::string& token = where.back();
    Found found{0, false};
    // the array element before this one, when already found, is a single value back
    const bool index = !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
    // When /objects/6 is known, /objects/7 needs one SkipValue from there instead of seven from
    // the start of the array. Element 0 has no predecessor.
    const auto before = index && token != "0" ? located_.find((parent / (std::stoul(token) - 1)).to_string())
                                              : located_.end();
    if (before != located_.end() && before->second.exact) {
        // The stored offset is read before any call to Locate(parent), which may insert into the
        // map and invalidate this iterator.
        Cursor c(bytes_, before->second.offset);
        c.SkipValue();
        if (c.Peek() == ',') {
            c.Advance();
            c.Peek();
            found = {c.Pos(), true};
        } else {
            found = {Locate(parent).offset, false};  // the array ends before this index
        }
    } else {
        const Found outer = Locate(parent);
        // The fallback when the token isn't found. If the parent is missing too, its offset is
        // already that of the closest enclosing value and is passed on.
        found = {outer.offset, false};
        if (outer.exact) {
            Cursor c(bytes_, outer.offset);
            if (Enter(c, token)) found = {c.Pos(), true};
        }
    }
    // Misses are stored as well. Entries can't go stale, because bytes_ doesn't change after
    // construction.
    located_.emplace(key, found);
    return found;
}

void JsonText::LineColumn(const json::json_pointer& where, int* line, int* column) const {
    if (lineStarts_.empty()) {
        // The first line starts at 0, so the search below never returns the first entry and next -
        // 1 is valid.
        lineStarts_.push_back(0);
        for (size_t i = 0; i < bytes_.size(); ++i)
            if (bytes_[i] == '\n') lineStarts_.push_back(i + 1);
    }
    const size_t offset = std::min(Locate(where).offset, bytes_.size());
    const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    *line = static_cast<int>(next - lineStarts_.begin());
    *column = static_cast<int>(offset - *(next - 1) + 1);
}

std::string JsonText::Place(const json::json_pointer& where) const {
    int line, column;
    LineColumn(where, &line, &column);
    return file_ + ":" + std::to_string(line) + ":" + std::to_string(column);
}

void JsonText::Fail(const json::json_pointer& where, const std::string& what) const {
    int line, column;
    LineColumnOf(bytes_, LocateJsonPointer(bytes_, where), &line, &column);
    std::string at = where.empty() ? std::string() : where.to_string();
    // 117 bytes and three dots make 120.
    if (at.size() > 120) {  // the path holds the file's keys, of any length
        at.resize(117);
        at.append("...");
    }
    // A fault at the root has no path to show, so the message stands alone.
    if (!at.empty()) at += ": ";
    throw ResourceParseError(file_, line, column, at + what);
}

std::string JsonText::String(const json& v, const json::json_pointer& where) const {
    if (!v.is_string()) Fail(where, "expected a text, found " + Describe(v));
    return v.get<std::string>();
}

bool JsonText::Bool(const json& v, const json::json_pointer& where) const {
    if (!v.is_boolean()) Fail(where, "expected true or false, found " + Describe(v));
    return v.get<bool>();
}

float JsonText::Number(const json& v, const json::json_pointer& where) const {
    if (!v.is_number()) Fail(where, "expected a number, found " + Describe(v));
    const double d = v.get<double>();
    // Tested after narrowing: 1e300 is finite as a double but infinite as a float.
    if (!std::isfinite(static_cast<float>(d))) Fail(where, "the number is out of range");
    return static_cast<float>(d);
}

// The caller's out must have room for count floats. They are written one by one, so when an
// element fails, those before it have already been stored.
void JsonText::Numbers(const json& v, const json::json_pointer& where, float* out, size_t count) const {
    if (!v.is_array() || v.size() != count)
        Fail(where, "expected an array of " + std::to_string(count) + " numbers");
    for (size_t i = 0; i < count; ++i) out[i] = Number(v[i], where / i);
}

}  // namespace engine
