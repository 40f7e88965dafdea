#pragma once
// The headless report: one JSON object made of named fragments, each written by the subsystem
// that owns its fields, so that no one place reads every subsystem's state. The field names are
// a stable interface (scripts read them): add fields, never rename them.
//
//   engine::Report report;
//   engine::addEngineReport(report);
//   report.add("piano", [](engine::Engine& e, nlohmann::json& fields) { fields["x"] = ...; });
//   std::cout << engine::jsonText(report.build(engine)) << "\n";
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Engine;

class Report {
  public:
    // Writes its fields into `fields`, an object of its own.
    using Fragment = std::function<void(Engine& engine, nlohmann::json& fields)>;

    // A fragment added again under the same name replaces the earlier one.
    void add(std::string name, Fragment fragment);
    bool has(std::string_view name) const;
    std::vector<std::string> names() const;  // in the order they were added

    // Every fragment's fields in one object. A field that two fragments write is a mistake of
    // theirs: it is logged and keeps the first value.
    nlohmann::json build(Engine& engine) const;

  private:
    std::vector<std::pair<std::string, Fragment>> fragments_;
};

// The engine's own fields: "frames", "timeScale", "soundsPlayed" and "store" (every stored key).
void addEngineReport(Report& report);

// The text of a JSON the program writes. Texts come from outside (the store, a song file's stray
// byte quoted in its error): a byte that is not UTF-8 prints as U+FFFD instead of throwing.
std::string jsonText(const nlohmann::json& value, int indent = -1);

// A single-precision real as it prints (1.2, not 1.2000000476837158).
double reportReal(float value);

}  // namespace engine
