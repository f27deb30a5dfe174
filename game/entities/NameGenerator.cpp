/*
 * Splits a text into names once, then draws different ones at random and restyles them. The
 * constructor counts the different lines, and GetRandomEnemyNames relies on that count to know its
 * drawing loop can finish. The random generator can be passed in, which makes a draw repeatable.
 */
#include "game/entities/NameGenerator.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "engine/assets/Resources.h"
#include "game/core/ResourceLoader.h"

NameGenerator& NameGenerator::Instance() {
    // A function-local static, so the text is loaded on the first call and kept from then on.
    static NameGenerator instance(ResourceLoader::LoadText("Util/EnemyNames")->text);
    return instance;
}

NameGenerator::NameGenerator(const std::string& namesText) {
    size_t start = 0;
    for (;;) {
        const size_t end = namesText.find('\n', start);
        // The last piece has no line feed after it and runs to the end; "A\nB\n" gives "A", "B"
        // and an empty name.
        names.push_back(namesText.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    distinct_ = std::set<std::string>(names.begin(), names.end()).size();
}

std::vector<std::string> NameGenerator::GetRandomEnemyNames(int count) const {
    return GetRandomEnemyNames(count, engine::SharedRandom());
}

std::vector<std::string> NameGenerator::GetRandomEnemyNames(int count, engine::RandomGenerator& rng) const {
    if (count < 0 || static_cast<size_t>(count) > distinct_)
        throw std::out_of_range("count: " + std::to_string(count) + " names asked for, but the list holds " +
                                std::to_string(distinct_) + " different ones");
    std::vector<std::string> chosen;
    chosen.reserve(static_cast<size_t>(count));
    const int n = static_cast<int>(names.size());
    // Repeats are thrown away and drawn again, so the random numbers used vary, and more are
    // needed as count nears distinct_. A line listed twice is twice as likely to come up.
    while (static_cast<int>(chosen.size()) < count) {
        const std::string& pick = names[static_cast<size_t>(rng.Range(0, n))];
        if (std::find(chosen.begin(), chosen.end(), pick) == chosen.end()) chosen.push_back(pick);
    }
    // Formatting comes after the uniqueness test, so two names may still come out the same.
    for (std::string& name : chosen) {
        name = FormatEnemyName(name, rng);
        // Spaces go only after styling, so they still count in the alternating case: "Al Bo"
        // becomes "Al bO", then "AlbO".
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    }
    return chosen;
}

std::string NameGenerator::FormatEnemyName(const std::string& name, engine::RandomGenerator& rng) {
    const int style = rng.Range(0, 10);
    std::string out = name;
    auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    // The cast to unsigned char is needed because tolower and toupper are undefined for negative
    // char values.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    if (style == 0) {
        // Every character counts as a position, spaces too.
        for (size_t i = 0; i < out.size(); ++i) out[i] = i % 2 == 0 ? upper(out[i]) : lower(out[i]);
    } else if (style == 1) {
        std::transform(out.begin(), out.end(), out.begin(), upper);
    } else if (style >= 6) {
        // Styles 2 to 5 match no branch and leave the name as written.
        std::transform(out.begin(), out.end(), out.begin(), lower);
    }
    return out;
}
