#pragma once
// Base of the scene singletons (tile field controller, piano player, sound back end), reached
// through the class-wide Instance().
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/engine.h"

namespace com::velut::tolvek {

template <class T>
class MonoSingleton : public engine::Component {
  public:
    // The remembered instance; else an active one found in the loaded scenes; else a new object
    // named after the class, kept across scene loads.
    static T* Instance() {
        // A remembered instance that has since been destroyed is searched for again instead of
        // being handed out dead.
        if (s_IsCreated && s_Instance) return s_Instance.get();
        if (!s_Instance) {
            if (T* found = engine::Engine::current().findObjectOfType<T>())
                s_Instance = found->template ref<T>();
        }
        if (!s_Instance) {
            auto& eng = engine::Engine::current();
            engine::GameObject& obj = eng.createObject(plainClassName());
            eng.keepAcrossLoads(obj);
            s_Instance = obj.addComponent<T>().template ref<T>();
        }
        s_IsCreated = true;
        return s_Instance.get();
    }

    static bool HasInstance() { return static_cast<bool>(s_Instance); }

    // Forgets the instance, so that the next access finds a reloaded scene's own.
    void onDestroy() override {
        if (s_Instance && !s_Instance.refersTo(static_cast<T*>(this)) && !s_Instance->destroyed())
            engine::Engine::current().destroy(*s_Instance);
        s_Instance.reset();
        s_IsCreated = false;
    }

    static std::string plainClassName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        std::string full = status == 0 && name ? name.get() : typeid(T).name();
        auto colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }

  protected:
    static inline engine::Ref<T> s_Instance;
    static inline bool s_IsCreated = false;
};

}  // namespace com::velut::tolvek
