#pragma once
// The engine's exception family. Each type reports its own short type name,
// which logged exceptions print ("NullReferenceException: ...").
#include <exception>
#include <memory>
#include <string>

namespace engine {

class Exception : public std::exception {
public:
    explicit Exception(std::string message = {});
    Exception(std::string message, const std::exception& inner);

    const char* what() const noexcept override { return m_Message.c_str(); }
    const std::string& Message() const { return m_Message; }
    // Inner exception as logged text ("Type: message"), empty when none.
    const std::shared_ptr<const Exception>& Inner() const { return m_Inner; }
    const std::string& StackTrace() const { return m_StackTrace; }
    virtual std::string TypeName() const { return "Exception"; }

protected:
    std::string m_Message;
    std::shared_ptr<const Exception> m_Inner;
    std::string m_StackTrace;
};

#define ENGINE_DECLARE_EXCEPTION(Name, Base)                              \
    class Name : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        std::string TypeName() const override { return #Name; }           \
    };

ENGINE_DECLARE_EXCEPTION(NullReferenceException, Exception)
ENGINE_DECLARE_EXCEPTION(ArgumentException, Exception)
ENGINE_DECLARE_EXCEPTION(ArgumentNullException, ArgumentException)
ENGINE_DECLARE_EXCEPTION(ArgumentOutOfRangeException, ArgumentException)
ENGINE_DECLARE_EXCEPTION(InvalidOperationException, Exception)
ENGINE_DECLARE_EXCEPTION(NotSupportedException, Exception)
ENGINE_DECLARE_EXCEPTION(FormatException, Exception)
ENGINE_DECLARE_EXCEPTION(KeyNotFoundException, Exception)
ENGINE_DECLARE_EXCEPTION(IndexOutOfRangeException, Exception)
ENGINE_DECLARE_EXCEPTION(InvalidCastException, Exception)
ENGINE_DECLARE_EXCEPTION(OverflowException, Exception)

namespace android {
using EngineException = ::engine::Exception;
ENGINE_DECLARE_EXCEPTION(JavaException, EngineException)
}  // namespace android

// Type name of any exception: the engine's own name, "Exception" otherwise.
std::string ExceptionTypeName(const std::exception& e);
// "<Type>: <message>" followed by " ---> <Inner>: <message>" per inner exception.
std::string ExceptionText(const std::exception& e);

}  // namespace engine
