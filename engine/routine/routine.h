#pragma once
// Routines: enumerators a behaviour hosts with StartCoroutine, the waits a
// step may yield, and engine::Routine, a C++20 coroutine that is an
// IEnumerator:
//
//   engine::Routine Blink(int n) {
//       for (int i = 0; i < n; ++i) co_yield engine::WaitForSeconds{0.5f};
//   }
//
// Bodies take parameters by value; no capturing lambdas as bodies and no
// lambda inside a co_yield expression. `co_yield OtherRoutine(...)` runs the
// child at once and resumes the parent right after the child's last step.
// Control passes between parent and child frames through a trampoline in
// MoveNext (symmetric transfer without relying on the compiler's tail calls,
// which g++ 12 does not make at -O0), so long synchronous chains do not grow
// the stack.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/object.h"
#include "engine/routine/routine_handle.h"

namespace engine {

class AsyncOperation;
class IEnumerator;

struct NextFrameT {};
inline constexpr NextFrameT NextFrame{};

// Scaled seconds.
struct WaitForSeconds {
    float seconds = 0;
};
// Counts RealSinceStartup(), also at time scale 0.
struct WaitForSecondsRealtime {
    float seconds = 0;
};
// Step 12 of the current frame (of the next one when yielded during step 12).
struct WaitForEndOfFrame {};
// After the next fixed step's callbacks.
struct WaitForFixedUpdate {};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

// What a step yields.
class Yield {
public:
    using Value = std::variant<NextFrameT, WaitForSeconds, WaitForSecondsRealtime, WaitForEndOfFrame,
                               WaitForFixedUpdate, WaitUntil, WaitWhile, RoutineHandle,
                               std::shared_ptr<IEnumerator>, Ref<AsyncOperation>>;

    Yield() = default;
    Yield(std::nullptr_t) {}
    Yield(NextFrameT) {}
    Yield(WaitForSeconds w) : m_Value(w) {}
    Yield(WaitForSecondsRealtime w) : m_Value(w) {}
    Yield(WaitForEndOfFrame w) : m_Value(w) {}
    Yield(WaitForFixedUpdate w) : m_Value(w) {}
    Yield(WaitUntil w) : m_Value(std::move(w)) {}
    Yield(WaitWhile w) : m_Value(std::move(w)) {}
    Yield(RoutineHandle h) : m_Value(h) {}
    template <class E, class = std::enable_if_t<std::is_base_of_v<IEnumerator, E>>>
    Yield(std::shared_ptr<E> e) {
        if (e) m_Value = std::shared_ptr<IEnumerator>(std::move(e));
    }
    Yield(Ref<AsyncOperation> op) : m_Value(std::move(op)) {}

    const Value& Get() const { return m_Value; }
    bool IsNextFrame() const { return std::holds_alternative<NextFrameT>(m_Value); }
    template <class W>
    bool Is() const {
        return std::holds_alternative<W>(m_Value);
    }

private:
    Value m_Value;
};

class IEnumerator {
public:
    virtual ~IEnumerator() = default;
    // Runs one step; false when the enumerator has ended.
    virtual bool MoveNext() = 0;
    // What the last step yielded.
    virtual Yield Current() const = 0;
    virtual void Reset() = 0;
    // The current yield without a copy, when the enumerator keeps one (engine use).
    virtual const Yield* CurrentPtr() const { return nullptr; }
};

// A wait object with a keep-waiting test: MoveNext() returns KeepWaiting(),
// Current() is none (next frame).
class CustomWait : public IEnumerator {
public:
    virtual bool KeepWaiting() = 0;
    bool MoveNext() override { return KeepWaiting(); }
    Yield Current() const override { return {}; }
    void Reset() override {}
};

class Routine final : public IEnumerator {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        promise_type* root = this;
        Handle leaf;                     // root only: the innermost frame to resume
        bool transfer = false;           // root only: leaf changed, resume it in the same step
        std::coroutine_handle<> parent;  // set while running as a child
        Yield current;                   // root only
        std::exception_ptr exception;

        Routine get_return_object() {
            leaf = Handle::from_promise(*this);
            return Routine(leaf);
        }
        std::suspend_always initial_suspend() noexcept { return {}; }

        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle h) noexcept {
                auto& p = h.promise();
                if (p.parent) {
                    p.root->leaf = Handle::from_address(p.parent.address());
                    p.root->transfer = true;
                }
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }

        std::suspend_always yield_value(Yield y) {
            root->current = std::move(y);
            return {};
        }

        struct ChildAwaiter {
            Handle child;
            ~ChildAwaiter() {
                if (child) child.destroy();
            }
            bool await_ready() noexcept { return !child || child.done(); }
            void await_suspend(Handle self) noexcept {
                auto& c = child.promise();
                c.root = self.promise().root;
                c.parent = self;
                c.root->leaf = child;
                c.root->transfer = true;
            }
            // A child that threw is logged; the parent goes on as if it had ended.
            void await_resume();
        };
        ChildAwaiter yield_value(Routine&& child) { return ChildAwaiter{child.Release()}; }

        template <class U>
        void await_transform(U&&) = delete;

        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine() override;

    // Resumes the innermost running frame; an exception thrown by the body comes out here.
    bool MoveNext() override;
    Yield Current() const override;
    const Yield* CurrentPtr() const override { return m_Handle ? &m_Handle.promise().current : nullptr; }
    // Throws NotSupportedException.
    void Reset() override;

    bool IsDone() const { return !m_Handle || m_Handle.done(); }
    bool IsValid() const { return static_cast<bool>(m_Handle); }

private:
    explicit Routine(Handle h) : m_Handle(h) {}
    Handle Release() { return std::exchange(m_Handle, {}); }

    Handle m_Handle;
    bool m_Running = false;
};

}  // namespace engine
