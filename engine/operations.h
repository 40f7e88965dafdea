#pragma once
// Named parameterless operations of a component class. One table per class serves delayed calls by
// name, messages sent to an object tree and the bindings of UI controls.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Component;

class OperationTable {
  public:
    using Operation = std::function<void(Component&)>;

    template <class T>
    static OperationTable of(std::initializer_list<std::pair<const char*, void (T::*)()>> ops,
                             const OperationTable* base = nullptr) {
        OperationTable t;
        if (base) t.ops_ = base->ops_;
        for (auto& [name, fn] : ops) {
            // A derived class's entry replaces the base's, so overrides are found by name.
            t.ops_[name] = [f = fn](Component& c) { (static_cast<T&>(c).*f)(); };
        }
        return t;
    }

    const Operation* find(std::string_view name) const {
        auto it = ops_.find(name);
        return it == ops_.end() ? nullptr : &it->second;
    }
    bool empty() const { return ops_.empty(); }

  private:
    std::map<std::string, Operation, std::less<>> ops_;
};

// Declares a component's operations, chained to a base class's table:
//   ENGINE_OPERATIONS(MainMenuController, Component, {"StartNewGame",
//   &MainMenuController::StartNewGame})
#define ENGINE_OPERATIONS(Class, Base, ...)                                          \
    const ::engine::OperationTable& operations() const override {                    \
        static const ::engine::OperationTable table =                                \
            ::engine::OperationTable::of<Class>({__VA_ARGS__}, &Base::operations()); \
        return table;                                                                \
    }

}  // namespace engine
