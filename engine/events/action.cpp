/*
 * Compares actions by identity and turns an action's stored target back into something usable.
 */
#include "engine/events/action.h"

namespace engine::detail {

bool ActionCore::SameAs(const ActionCore& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case ActionKind::Free:
            // The type is compared too, as equal bytes mean nothing between different pointer
            // types.
            return *fnType == *other.fnType && fnBytes == other.fnBytes;
        case ActionKind::Member:
            return object == other.object && *fnType == *other.fnType && fnBytes == other.fnBytes;
        case ActionKind::Keyed:
            return object == other.object && tag == other.tag;
        case ActionKind::Lambda:
            // Copies share one implementation, which Action's operator== matches before calling
            // this.
            return false;
    }
    return false;
}

std::shared_ptr<const void> ActionCore::Pin() const {
    std::shared_ptr<const void> pin;
    if (tracked) {
        pin = lifetime.lock();
        // Thrown before engineObject is dereferenced below, since that memory may already be gone.
        if (!pin) throw NullReferenceException("The target of the action has been destroyed");
    }
    if (engineObject && engineObject->IsDestroyed()) ThrowDestroyed(*engineObject);
    return pin;
}

Ref<Object> ActionCore::TargetRef() const {
    if (!engineObject) return {};
    auto* obj = const_cast<Object*>(engineObject);
    if (!tracked) return Ref<Object>(obj);
    auto pin = lifetime.lock();
    if (!pin) return {};
    // The aliasing constructor shares the pin's ownership while pointing at obj.
    return Ref<Object>(std::shared_ptr<Object>(std::const_pointer_cast<void>(pin), obj));
}

}  // namespace engine::detail
