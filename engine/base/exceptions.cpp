/*
 * Gives exceptions a stack trace taken at construction and their own copy of an inner exception,
 * and turns any std::exception into log text. The copy keeps the type name, the message and the
 * link to further inner exceptions, so the chain can be printed after the original is gone.
 */
#include "engine/base/exceptions.h"

#include <execinfo.h>

#include <cstdlib>

namespace engine {
namespace {

std::string CaptureStackTrace() {
    void* frames[32];
    int n = backtrace(frames, 32);
    if (n <= 0) return {};
    // backtrace_symbols returns one malloc'd block that holds both the pointers and the strings,
    // so freeing the array releases everything.
    char** symbols = backtrace_symbols(frames, n);
    if (!symbols) return {};
    std::string text;
    for (int i = 1; i < n; ++i) {  // skip the capturing frame
        text += symbols[i];
        text += '\n';
    }
    std::free(symbols);
    return text;
}

class CopiedException : public Exception {
public:
    CopiedException(std::string type, std::string message, std::shared_ptr<const Exception> inner)
        : Exception(std::move(message)), m_Type(std::move(type)) {
        m_Inner = std::move(inner);
    }
    std::string TypeName() const override { return m_Type; }

private:
    std::string m_Type;
};

std::shared_ptr<const Exception> CopyOf(const std::exception& e) {
    // An engine exception hands on its inner chain by shared pointer; another std::exception has
    // no chain and becomes "Exception" with its what() text.
    if (auto* ex = dynamic_cast<const Exception*>(&e))
        return std::make_shared<CopiedException>(ex->TypeName(), ex->Message(), ex->Inner());
    return std::make_shared<CopiedException>("Exception", e.what(), nullptr);
}

}  // namespace

Exception::Exception(std::string message) : m_Message(std::move(message)), m_StackTrace(CaptureStackTrace()) {}

Exception::Exception(std::string message, const std::exception& inner)
    : m_Message(std::move(message)), m_Inner(CopyOf(inner)), m_StackTrace(CaptureStackTrace()) {}

std::string ExceptionTypeName(const std::exception& e) {
    if (auto* ex = dynamic_cast<const Exception*>(&e)) return ex->TypeName();
    return "Exception";
}

std::string ExceptionText(const std::exception& e) {
    std::string text = ExceptionTypeName(e) + ": " + e.what();
    auto* ex = dynamic_cast<const Exception*>(&e);
    // ArgumentException "bad" around FormatException "x" reads "ArgumentException: bad --->
    // FormatException: x".
    for (auto inner = ex ? ex->Inner() : nullptr; inner; inner = inner->Inner())
        text += " ---> " + inner->TypeName() + ": " + inner->Message();
    return text;
}

}  // namespace engine
