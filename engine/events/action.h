#pragma once
// Callbacks with identity, and plain multicast events of them.
//
// An Action shares its callable between copies, so copying one is a reference
// count bump and reassigning a slot while its action runs is safe.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// Identity of a lambda: two keyed actions are equal when owner and tag are.
struct ActionKey {
    ActionKey(std::nullptr_t, std::string tag_) : tag(std::move(tag_)) {}
    template <class T>
    ActionKey(const T* owner_, std::string tag_) : owner(owner_), tag(std::move(tag_)) {
        if constexpr (std::is_base_of_v<Object, T>) object = owner_;
    }

    const void* owner = nullptr;
    const Object* object = nullptr;  // set when the owner is an engine object
    std::string tag;
};

namespace detail {

enum class ActionKind { Free, Member, Keyed, Lambda };

// Everything but the call: the part equality and Target() look at.
struct ActionCore {
    virtual ~ActionCore() = default;

    ActionKind kind = ActionKind::Lambda;
    const void* object = nullptr;            // member target (as Object when it is one) or key owner
    std::weak_ptr<const void> lifetime;      // set when the target is shared-owned
    bool tracked = false;                    // lifetime was set at construction
    const Object* engineObject = nullptr;    // destroyed test and Target()
    const std::type_info* fnType = nullptr;  // free or member function type
    std::array<unsigned char, 2 * sizeof(void*)> fnBytes{};
    std::string tag;

    bool SameAs(const ActionCore& other) const;
    // Keeps a shared-owned member target alive for a call; throws
    // NullReferenceException when the target is gone or destroyed.
    std::shared_ptr<const void> Pin() const;
    Ref<Object> TargetRef() const;
};

template <class F>
void StoreFunction(ActionCore& core, F fn) {
    static_assert(sizeof(F) <= sizeof(core.fnBytes), "function pointer too large");
    core.fnType = &typeid(F);
    std::memcpy(core.fnBytes.data(), &fn, sizeof(F));
}

template <class T>
const void* IdentityOf(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<const void*>(static_cast<const Object*>(p));
    else
        return static_cast<const void*>(p);
}

template <class T>
const Object* EngineObjectOf(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<const Object*>(p);
    else
        return nullptr;
}

template <class... Args>
struct ActionImpl : ActionCore {
    std::function<void(Args...)> call;
};

template <class T>
std::weak_ptr<const void> WeakOf(T* raw) {
    if constexpr (std::is_base_of_v<Object, T>) {
        if (!raw) return {};
        auto owner = static_cast<const Object*>(raw)->weak_from_this().lock();
        if (!owner) return {};
        return std::shared_ptr<const void>(owner, raw);
    } else {
        return {};
    }
}

}  // namespace detail

template <class... Args>
class Action {
public:
    Action() = default;
    Action(std::nullptr_t) {}

    // Free function: equal to every action of the same function.
    template <class R>
    Action(R (*fn)(Args...)) {
        if (!fn) return;
        auto impl = std::make_shared<Impl>();
        impl->kind = detail::ActionKind::Free;
        detail::StoreFunction(*impl, fn);
        impl->call = [fn](Args... args) { fn(std::forward<Args>(args)...); };
        m_Impl = std::move(impl);
    }

    // Object and member function; the object as raw pointer, Ref or shared_ptr.
    // The action does not keep the object alive.
    template <class T, class C, class R, class... P>
    Action(T* obj, R (C::*fn)(P...)) {
        InitMember(obj, fn, detail::WeakOf(obj));
    }
    template <class T, class C, class R, class... P>
    Action(T* obj, R (C::*fn)(P...) const) {
        InitMember(obj, fn, detail::WeakOf(obj));
    }
    template <class T, class C, class R, class... P>
    Action(const Ref<T>& obj, R (C::*fn)(P...)) {
        InitMember(obj.Get(), fn, WeakOfShared(obj.Shared()));
    }
    template <class T, class C, class R, class... P>
    Action(const Ref<T>& obj, R (C::*fn)(P...) const) {
        InitMember(obj.Get(), fn, WeakOfShared(obj.Shared()));
    }
    template <class T, class C, class R, class... P>
    Action(const std::shared_ptr<T>& obj, R (C::*fn)(P...)) {
        InitMember(obj.get(), fn, WeakOfShared(obj));
    }
    template <class T, class C, class R, class... P>
    Action(const std::shared_ptr<T>& obj, R (C::*fn)(P...) const) {
        InitMember(obj.get(), fn, WeakOfShared(obj));
    }

    // Keyed lambda: equal to actions with the same key.
    template <class F>
    Action(ActionKey key, F&& fn) {
        auto impl = std::make_shared<Impl>();
        impl->kind = detail::ActionKind::Keyed;
        impl->object = key.owner;
        impl->engineObject = key.object;
        impl->lifetime = detail::WeakOf(key.object);
        impl->tracked = !impl->lifetime.expired();
        impl->tag = std::move(key.tag);
        impl->call = Wrap(std::forward<F>(fn));
        m_Impl = std::move(impl);
    }

    // Unkeyed callable: equal only to copies of itself.
    template <class F,
              class = std::enable_if_t<
                  !std::is_same_v<std::decay_t<F>, Action> && !std::is_pointer_v<std::decay_t<F>> &&
                  !std::is_same_v<std::decay_t<F>, std::nullptr_t> && std::is_invocable_v<F&, Args...>>>
    Action(F&& fn) {
        auto impl = std::make_shared<Impl>();
        impl->kind = detail::ActionKind::Lambda;
        impl->call = Wrap(std::forward<F>(fn));
        m_Impl = std::move(impl);
    }

    // Invoking an empty action, or a member action whose target was
    // destroyed, throws NullReferenceException.
    void operator()(Args... args) const {
        if (!m_Impl) ThrowReferenceNotSet();
        std::shared_ptr<const Impl> keep = m_Impl;  // the slot may be reassigned by the call
        if (keep->kind == detail::ActionKind::Member) {
            auto pin = keep->Pin();
            keep->call(std::forward<Args>(args)...);
        } else {
            keep->call(std::forward<Args>(args)...);
        }
    }

    explicit operator bool() const { return static_cast<bool>(m_Impl); }
    bool operator==(const Action& other) const {
        if (m_Impl == other.m_Impl) return true;
        if (!m_Impl || !other.m_Impl) return false;
        return m_Impl->SameAs(*other.m_Impl);
    }
    bool operator==(std::nullptr_t) const { return !m_Impl; }

    // The member target or key owner when it is an engine object; unset otherwise.
    Ref<Object> Target() const { return m_Impl ? m_Impl->TargetRef() : Ref<Object>(); }
    // True for free functions (and an empty action).
    bool IsStatic() const { return !m_Impl || m_Impl->kind == detail::ActionKind::Free; }

private:
    using Impl = detail::ActionImpl<Args...>;

    template <class F>
    static std::function<void(Args...)> Wrap(F&& fn) {
        return
            [f = std::forward<F>(fn)](Args... args) mutable { std::invoke(f, std::forward<Args>(args)...); };
    }

    template <class T>
    static std::weak_ptr<const void> WeakOfShared(const std::shared_ptr<T>& p) {
        if (!p) return {};
        return std::shared_ptr<const void>(p, static_cast<const void*>(p.get()));
    }

    template <class T, class M>
    void InitMember(T* obj, M fn, std::weak_ptr<const void> lifetime) {
        if (!obj || !fn) throw ArgumentNullException("Action needs a target object and a member function");
        auto impl = std::make_shared<Impl>();
        impl->kind = detail::ActionKind::Member;
        impl->object = detail::IdentityOf(obj);
        impl->engineObject = detail::EngineObjectOf(obj);
        impl->tracked = !lifetime.expired();
        impl->lifetime = std::move(lifetime);
        detail::StoreFunction(*impl, fn);
        impl->call = [obj, fn](Args... args) { (obj->*fn)(std::forward<Args>(args)...); };
        m_Impl = std::move(impl);
    }

    std::shared_ptr<const Impl> m_Impl;
};

// Plain multicast: duplicates allowed, Remove takes the last equal entry,
// Invoke runs over a snapshot in add order and lets exceptions through.
template <class... Args>
class Event {
public:
    using Handler = Action<Args...>;

    void Add(Handler handler) {
        if (!handler) return;
        Mutable().push_back(std::move(handler));
    }
    // Removes the last equal entry; false when none.
    bool Remove(const Handler& handler) {
        if (!m_List) return false;
        for (auto i = m_List->size(); i-- > 0;) {
            if ((*m_List)[i] == handler) {
                auto& list = Mutable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    bool Contains(const Handler& handler) const {
        if (!m_List) return false;
        for (auto& h : *m_List)
            if (h == handler) return true;
        return false;
    }
    int Count() const { return m_List ? static_cast<int>(m_List->size()) : 0; }
    void Clear() { m_List.reset(); }

    void Invoke(Args... args) const {
        if (!m_List) return;
        // The snapshot shares the list; changes during the call copy it first.
        std::shared_ptr<const List> snapshot = m_List;
        for (auto& h : *snapshot) h(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

    Event& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }
    Event& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }

private:
    using List = std::vector<Handler>;

    List& Mutable() {
        if (!m_List)
            m_List = std::make_shared<List>();
        else if (m_List.use_count() > 1)
            m_List = std::make_shared<List>(*m_List);
        return *m_List;
    }

    std::shared_ptr<List> m_List;
};

}  // namespace engine
