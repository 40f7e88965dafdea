/*
 * Keeps the progress in memory and mirrors it to the page's local storage. The constructor fills
 * the memory from the stored text; after that reads never touch the browser, and each write
 * changes memory first and then has keep() store the whole text again.
 */
#include "web/web_store.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/report.h"

namespace {

// clang-format off
EM_JS(char*, tolvek_storage_get, (const char* key), {
    let text = null;
    try { text = window.localStorage.getItem(UTF8ToString(key)); } catch (e) {}
    if (text === null) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// Setting an item throws when storage is full or barred; the catch turns that into 0 for keep() to
// act on.
EM_JS(int, tolvek_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

namespace web {

// The page allocates the text with malloc, so it is freed with std::free. Null, from a missing key
// or barred storage, means an empty store.
WebStore::WebStore(std::string storageKey) : storageKey_(std::move(storageKey)) {
    std::unique_ptr<char, decltype(&std::free)> text(tolvek_storage_get(storageKey_.c_str()),
                                                     &std::free);
    if (!text) return;
    const auto values = nlohmann::json::parse(text.get(), nullptr, false);
    // Parsing without exceptions yields a discarded value on bad text, so this one test catches
    // that as well as valid JSON of another shape, such as [1].
    if (!values.is_object()) {
        engine::logError("the kept progress could not be read; it is kept aside as " + storageKey_ +
                         ".unreadable and the game starts afresh");
        tolvek_storage_set((storageKey_ + ".unreadable").c_str(), text.get());
        return;
    }
    // Goes straight to memory_, so loading does not write the store back once per key.
    for (const auto& [key, value] : values.items()) {
        if (value.is_number_integer())
            memory_.setInt(key, value.get<int32_t>());
        else if (value.is_string())
            memory_.setString(key, value.get<std::string>());
    }
}

void WebStore::setInt(std::string_view key, int32_t value) {
    memory_.setInt(key, value);
    keep();
}

void WebStore::setString(std::string_view key, std::string_view value) {
    memory_.setString(key, value);
    keep();
}

// Stores once, after the last change, so no half-applied batch reaches the browser.
void WebStore::setAll(const engine::StoreWrites& writes) {
    for (const auto& [key, value] : writes) memory_.set(key, value);
    keep();
}

// Numbers and strings keep their JSON types, so 7 and "7" load back as what they were.
std::string WebStore::storedText() const {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : memory_.entries()) {
        if (const auto* i = std::get_if<int32_t>(&value))
            values[key] = *i;
        else
            values[key] = std::get<std::string>(value);
    }
    return engine::jsonText(values);
}

void WebStore::keep() {
    // The write comes first in the condition, so it is tried every time; warned_ only limits the
    // message to one.
    if (tolvek_storage_set(storageKey_.c_str(), storedText().c_str()) || warned_) return;
    warned_ = true;
    engine::logError(
        "the browser refused to keep the progress (storage full or turned off); this session's "
        "progress will be lost when the page closes");
}

}  // namespace web
