#pragma once
// Receivers of a clip event's whole record. Methods taking no argument or the
// event's string (int, float, object) parameter register with ENGINE_METHOD
// (engine/events/scene_event.h); a method taking the record registers here:
//
//   void Footstep(const engine::anim::AnimationEvent& e);
//   ENGINE_ANIMATION_EVENT(Zell::Walker, Footstep);          // in a .cpp
#include <string_view>

#include "engine/anim/clip.h"

namespace engine::anim {

struct EventReceiver {
    std::string name;
    bool (*accepts)(const Object&) = nullptr;
    void (*invoke)(Object& target, const AnimationEvent& event, const void* fn) = nullptr;
    std::shared_ptr<const void> fn;
};

class EventReceivers {
public:
    static int Register(EventReceiver receiver);
    static const EventReceiver* Find(const Object& target, std::string_view name);

    template <class T, class C>
    static int Register(const char* name, void (C::*fn)(const AnimationEvent&)) {
        using Fn = void (C::*)(const AnimationEvent&);
        EventReceiver r;
        r.name = name;
        r.accepts = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        r.fn = std::make_shared<Fn>(fn);
        r.invoke = [](Object& target, const AnimationEvent& e, const void* f) {
            (dynamic_cast<T&>(target).*(*static_cast<const Fn*>(f)))(e);
        };
        return Register(std::move(r));
    }
};

}  // namespace engine::anim

#define ENGINE_ANIM_EVENT_CAT2(a, b) a##b
#define ENGINE_ANIM_EVENT_CAT(a, b) ENGINE_ANIM_EVENT_CAT2(a, b)
#define ENGINE_ANIMATION_EVENT(Type, Method)                                                 \
    [[maybe_unused]] static const int ENGINE_ANIM_EVENT_CAT(engineAnimEvent_, __COUNTER__) = \
        ::engine::anim::EventReceivers::Register<Type>(#Method, &Type::Method)
