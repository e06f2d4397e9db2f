/*
 * Steps a chain of coroutine frames and destroys the handle it owns. MoveNext resumes the
 * innermost frame noted in the root promise until a frame yields a wait or the root ends. A
 * child's exception is logged and its parent goes on; the root's own is rethrown to the caller.
 */
#include "engine/routine/routine.h"

#include "engine/base/exceptions.h"
#include "engine/base/log.h"

namespace engine {

void Routine::promise_type::ChildAwaiter::await_resume() {
    if (!child) return;
    if (auto e = child.promise().exception) {
        child.promise().exception = nullptr;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            Log::Exception(ex);
        } catch (...) {
            Log::Error("Unknown exception in a routine");
        }
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_Handle) m_Handle.destroy();
        m_Handle = std::exchange(other.m_Handle, {});
        m_Running = false;
    }
    return *this;
}

Routine::~Routine() {
    if (m_Handle) m_Handle.destroy();
}

bool Routine::MoveNext() {
    if (!m_Handle || m_Handle.done()) return false;
    if (m_Running) throw InvalidOperationException("A routine cannot step itself");
    auto& root = m_Handle.promise();
    root.current = Yield{};
    m_Running = true;
    // Clears the flag on every way out, including the rethrow below.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_Running};
    // A parent yielding a child that never waits takes three resumes in one step: parent, child,
    // parent again.
    do {
        root.transfer = false;
        root.leaf.resume();
    } while (root.transfer);
    if (m_Handle.done()) {
        root.current = Yield{};
        if (auto e = root.exception) {
            root.exception = nullptr;
            std::rethrow_exception(e);
        }
        return false;
    }
    return true;
}

Yield Routine::Current() const {
    if (!m_Handle) return {};
    return m_Handle.promise().current;
}

void Routine::Reset() {
    throw NotSupportedException("Routine does not support Reset");
}

}  // namespace engine
