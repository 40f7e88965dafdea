/*
 * Collects named fragments into one flat JSON object and turns JSON values into text. Building
 * runs the fragments in the order they were first added, each against its own empty object, then
 * moves the fields across, so that order also decides which fragment wins a contested field. The
 * engine's own fields come from an ordinary fragment and get no precedence.
 */
#include "engine/report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/store.h"

namespace engine {

void Report::add(std::string name, Fragment fragment) {
    auto same = [&](const auto& f) { return f.first == name; };
    // Replacing assigns in place, so the fragment keeps its first position: adding "a", "b" and
    // then "a" again leaves the order a, b.
    if (auto it = std::find_if(fragments_.begin(), fragments_.end(), same); it != fragments_.end())
        it->second = std::move(fragment);
    else
        fragments_.emplace_back(std::move(name), std::move(fragment));
}

bool Report::has(std::string_view name) const {
    return std::any_of(fragments_.begin(), fragments_.end(),
                       [&](const auto& f) { return f.first == name; });
}

std::vector<std::string> Report::names() const {
    std::vector<std::string> out;
    for (const auto& [name, fragment] : fragments_) out.push_back(name);
    return out;
}

nlohmann::json Report::build(Engine& engine) const {
    nlohmann::json report = nlohmann::json::object();
    for (const auto& [name, fragment] : fragments_) {
        nlohmann::json fields = nlohmann::json::object();
        // Calling an empty std::function would throw; skipped, it simply contributes no fields.
        if (fragment) fragment(engine, fields);
        // A fragment holds a reference to the whole value and can turn it into an array or a
        // number. The loop below needs key(), which throws on anything but an object.
        if (!fields.is_object()) {
            logError("report fragment \"" + name + "\" wrote something other than fields");
            continue;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (report.contains(it.key())) {
                logError("report field \"" + it.key() + "\" is written twice; \"" + name +
                         "\" keeps the earlier value");
                continue;
            }
            report[it.key()] = std::move(*it);
        }
    }
    return report;
}

void addEngineReport(Report& report) {
    report.add("engine", [](Engine& engine, nlohmann::json& r) {
        r["scene"] = engine.activeSceneIndex();
        r["soundsPlayed"] = engine.mixer().plays().size();
        r["frames"] = engine.frameCount();
        r["timeScale"] = engine.time().timeScale;
        nlohmann::json store = nlohmann::json::object();
        // Each stored value is a variant; visiting it keeps its own type in the JSON instead of
        // turning everything into text.
        for (const auto& [key, value] : engine.store().entries())
            std::visit([&store, &k = key](const auto& v) { store[k] = v; }, value);
        r["store"] = store;
    });
}

std::string jsonText(const nlohmann::json& value, int indent) {
    // The false leaves valid non-ASCII text unescaped; a negative indent puts everything on one
    // line.
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Goes through decimal text: 0.1f widens to 0.10000000149011612, prints as "0.1" and is read back
// as the double nearest 0.1. Only seven significant digits survive, so 16777216 comes back as
// 16777220.
double reportReal(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return std::strtod(buf, nullptr);
}

}  // namespace engine
