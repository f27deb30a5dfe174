/*
 * Turns JSON properties into nav-mesh settings and checks them. FromJson starts from the defaults,
 * overwrites the fields whose keys are present, then hands the whole set to Problem, which returns
 * the first fault as text or an empty string. A wrong type and a wrong value both end as
 * std::invalid_argument.
 */
#include "engine/nav/NavMeshSettings.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

namespace engine {

namespace {

std::string Above(const char* name, float value, float low) {
    // NaN compares false with everything, so value <= low alone would let it through. The cast
    // prints the limit as 0 instead of 0.000000, which suits whole limits only.
    if (!std::isfinite(value) || value <= low)
        return std::string(name) + " must be above " + std::to_string(static_cast<int>(low)) + ", not " +
               std::to_string(value);
    return {};
}

}  // namespace

std::string NavMeshSettings::Problem() const {
    for (const std::string& p :
         {Above("cellSize", cellSize, 0.0f), Above("cellHeight", cellHeight, 0.0f),
          Above("agentRadius", agentRadius, 0.0f), Above("agentHeight", agentHeight, 0.0f)})
        if (!p.empty()) return p;
    if (!std::isfinite(agentClimb) || agentClimb < 0.0f) return "agentClimb must not be negative";
    if (!std::isfinite(agentSlope) || agentSlope < 0.0f || agentSlope >= 90.0f)
        return "agentSlope must be from 0 up to, but not including, 90 degrees";
    if (maxAgents < 1) return "maxAgents must be at least 1";
    // Past this the voxel grid of a level-sized field would not fit in memory.
    if (cellSize < 0.01f || cellHeight < 0.01f) return "cellSize and cellHeight must be at least 0.01";
    // The build counts the agent in whole cells, the radius doubled into a byte: past this it would wrap,
    // or not fit an int at all.
    constexpr float kMaxAgentCells = 127.0f;
    // Both cell sizes are known to be at least 0.01 by now, so these divisions cannot be by zero.
    // With cellSize 0.3 the largest radius is about 38.1; 127 cells doubled is 254, which still
    // fits a byte.
    if (agentRadius / cellSize > kMaxAgentCells)
        return "agentRadius must be at most 127 cells (127 x cellSize)";
    if (agentHeight / cellHeight > kMaxAgentCells)
        return "agentHeight must be at most 127 cells (127 x cellHeight)";
    if (agentClimb / cellHeight > kMaxAgentCells)
        return "agentClimb must be at most 127 cells (127 x cellHeight)";
    return {};
}

NavMeshSettings NavMeshSettings::FromJson(const nlohmann::json& props) {
    NavMeshSettings s;
    auto read = [&](const char* key, auto& field) {
        if (!props.contains(key)) return;
        const nlohmann::json& v = props.at(key);
        if (!v.is_number()) throw std::invalid_argument(std::string(key) + " must be a number");
        using Field = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_integral_v<Field>) {
            // converted only once it is known to fit
            const double d = v.get<double>();
            // Written as a negated range test so that NaN fails it too. For maxAgents, 128.0 is
            // accepted and 128.5 is not.
            if (!(d >= std::numeric_limits<Field>::min() && d <= std::numeric_limits<Field>::max()) ||
                d != std::floor(d))
                throw std::invalid_argument(std::string(key) + " must be a whole number within int");
        }
        field = v.get<Field>();
    };
    read("cellSize", s.cellSize);
    read("cellHeight", s.cellHeight);
    read("agentRadius", s.agentRadius);
    read("agentHeight", s.agentHeight);
    read("agentClimb", s.agentClimb);
    read("agentSlope", s.agentSlope);
    read("maxAgents", s.maxAgents);
    // Checked after the last read because some limits compare two fields: whether a radius passes
    // depends on cellSize.
    if (std::string p = s.Problem(); !p.empty()) throw std::invalid_argument(p);
    return s;
}

}  // namespace engine
