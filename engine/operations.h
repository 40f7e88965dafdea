#pragma once
// Named operations of a component class. One table per class serves delayed calls by name,
// messages sent to an object tree and the bindings of UI controls. An operation takes no argument
// or one (a whole number or a text), which a binding carries as text: a tab button bound to
// `Buttonclick` with "4", a song's play button bound to `GamePlay` with "twinkle".
#include <charconv>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Component;

enum class ArgumentKind { None, Int, Text };

// An argument given as text that an Int operation reads as a decimal 32-bit number; none (and the
// call refused) when it is not one.
inline bool parseIntArgument(std::string_view text, int& out) {
    int32_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || text.empty()) return false;
    out = v;
    return true;
}

class OperationTable {
  public:
    using Operation = std::function<void(Component&)>;
    // Returns false when the argument does not fit the operation (an Int operation given "x").
    using OperationWithArgument = std::function<bool(Component&, std::string_view)>;

    struct Entry {
        std::string name;
        ArgumentKind kind = ArgumentKind::None;
        Operation plain;
        OperationWithArgument withArgument;
    };

    // One line of ENGINE_OPERATIONS: {"Name", &Class::Name}, whatever the operation's argument.
    template <class T>
    struct Declared {
        Entry entry;
        Declared(const char* name, void (T::*f)()) {
            entry.name = name;
            entry.plain = [f](Component& c) { (static_cast<T&>(c).*f)(); };
        }
        Declared(const char* name, void (T::*f)(int)) {
            entry.name = name;
            entry.kind = ArgumentKind::Int;
            entry.withArgument = [f](Component& c, std::string_view a) {
                int v = 0;
                if (!parseIntArgument(a, v)) return false;
                (static_cast<T&>(c).*f)(v);
                return true;
            };
        }
        Declared(const char* name, void (T::*f)(const std::string&)) {
            entry.name = name;
            entry.kind = ArgumentKind::Text;
            entry.withArgument = [f](Component& c, std::string_view a) {
                (static_cast<T&>(c).*f)(std::string(a));
                return true;
            };
        }
    };

    template <class T>
    static OperationTable of(std::initializer_list<Declared<T>> ops,
                             const OperationTable* base = nullptr) {
        OperationTable t;
        if (base) t.ops_ = base->ops_;
        // A derived class's entry replaces the base's, so overrides are found by name.
        for (const Declared<T>& d : ops) t.ops_[d.entry.name] = d.entry;
        return t;
    }

    // A parameterless operation (delayed calls and messages call only these), or null.
    const Operation* find(std::string_view name) const {
        const Entry* e = entry(name);
        return e && e->kind == ArgumentKind::None ? &e->plain : nullptr;
    }
    // Any operation by name, or null.
    const Entry* entry(std::string_view name) const {
        auto it = ops_.find(name);
        return it == ops_.end() ? nullptr : &it->second;
    }
    bool empty() const { return ops_.empty(); }

  private:
    std::map<std::string, Entry, std::less<>> ops_;
};

// Declares a component's operations, chained to a base class's table:
//   ENGINE_OPERATIONS(Mosueover, Component, {"Backbutton", &Mosueover::Backbutton},
//                     {"Buttonclick", &Mosueover::Buttonclick})   // void Buttonclick(int)
#define ENGINE_OPERATIONS(Class, Base, ...)                                          \
    const ::engine::OperationTable& operations() const override {                    \
        static const ::engine::OperationTable table =                                \
            ::engine::OperationTable::of<Class>({__VA_ARGS__}, &Base::operations()); \
        return table;                                                                \
    }

}  // namespace engine
