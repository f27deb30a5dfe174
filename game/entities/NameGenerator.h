// Draws distinct random names for enemies from the names list, each in a random case style.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Random.h"

class NameGenerator {
public:
    // The one generator, made on first use from the text resource "Util/EnemyNames".
    static NameGenerator& Instance();

    // One name a line; the text is cut at every line feed, so an empty line (or a final line feed) is an
    // empty name, and a carriage return stays part of its line.
    explicit NameGenerator(const std::string& namesText);

    // `count` different lines of the list, each formatted and with its spaces removed. Throws
    // std::out_of_range naming "count" when the list has fewer different lines than that (or count < 0):
    // drawing until a new one came up would never end.
    std::vector<std::string> GetRandomEnemyNames(int count) const;
    std::vector<std::string> GetRandomEnemyNames(int count, engine::RandomGenerator& rng) const;
    // One of three styles, drawn 0 to 9: 0 alternating case from an upper-case first character, 1 all
    // upper case, 2 to 5 as written, 6 to 9 all lower case.
    static std::string FormatEnemyName(const std::string& name, engine::RandomGenerator& rng);

    const std::vector<std::string>& Names() const { return names; }

private:
    std::vector<std::string> names;
    size_t distinct_ = 0;
};
