#pragma once
// Name -> factory tables that stand in for finding types by name.
//
//   using OfferRegistry = engine::Registry<SceneOffer>;
//   ENGINE_REGISTER(OfferRegistry, RateOffer, "game.RateOffer");
//
// A registry may carry extra data per entry (kind, priority, ...):
//   using MenuRegistry = engine::Registry<MenuExtension, MenuInfo>;
//   ENGINE_REGISTER(MenuRegistry, DebugPage, "Debug", MenuKind::Page, 10);
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct NoRegistryInfo {};

template <class Base, class Info = NoRegistryInfo>
class Registry {
public:
    using BaseType = Base;
    using InfoType = Info;
    using Factory = std::function<std::unique_ptr<Base>()>;
    struct Entry {
        std::string name;
        Factory factory;
        Info info;
    };

    // The process-wide registry of this kind; filled during static start-up.
    static Registry& Instance() {
        static Registry registry;
        return registry;
    }

    // A second registration under a name replaces the first (tests swap in
    // fakes); returns false in that case.
    bool Register(std::string name, Factory factory, Info info = {}) {
        std::lock_guard lock(m_Mutex);
        auto [it, inserted] =
            m_Entries.insert_or_assign(name, Entry{name, std::move(factory), std::move(info)});
        (void)it;
        return inserted;
    }
    bool Unregister(const std::string& name) {
        std::lock_guard lock(m_Mutex);
        return m_Entries.erase(name) > 0;
    }
    // nullptr for an unknown name.
    std::unique_ptr<Base> Create(const std::string& name) const {
        Factory factory;
        {
            std::lock_guard lock(m_Mutex);
            auto it = m_Entries.find(name);
            if (it == m_Entries.end() || !it->second.factory) return nullptr;
            factory = it->second.factory;
        }
        return factory();
    }
    // Entries stay valid until they are unregistered or replaced.
    const Entry* Find(const std::string& name) const {
        std::lock_guard lock(m_Mutex);
        auto it = m_Entries.find(name);
        return it == m_Entries.end() ? nullptr : &it->second;
    }
    bool Contains(const std::string& name) const { return Find(name) != nullptr; }
    // Sorted by name.
    std::vector<const Entry*> All() const {
        std::lock_guard lock(m_Mutex);
        std::vector<const Entry*> all;
        for (const auto& [name, entry] : m_Entries) all.push_back(&entry);
        return all;
    }

private:
    mutable std::mutex m_Mutex;
    std::map<std::string, Entry> m_Entries;
};

}  // namespace engine

#define ENGINE_REGISTER_CAT2(a, b) a##b
#define ENGINE_REGISTER_CAT(a, b) ENGINE_REGISTER_CAT2(a, b)
// At namespace scope in a .cpp; extra arguments initialise the registry's Info.
#define ENGINE_REGISTER(RegistryType, Type, name, ...)                                                   \
    static const bool ENGINE_REGISTER_CAT(engineRegistered_, __COUNTER__) =                              \
        (RegistryType::Instance().Register(                                                              \
             name, []() -> std::unique_ptr<RegistryType::BaseType> { return std::make_unique<Type>(); }, \
             RegistryType::InfoType{__VA_ARGS__}),                                                       \
         true)
