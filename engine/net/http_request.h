#pragma once
// HTTP GET requests. Transfers run on the network worker; results reach the
// request on the main thread at a frame start, where IsDone() turns true and
// the Completed handlers run, in completion order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/completion.h"

namespace engine::http {

namespace detail {
struct Transfer;
}

enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

class Request : public std::enable_shared_from_this<Request> {
public:
    static std::shared_ptr<Request> Get(std::string url);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Before Send. Names and values must not contain line breaks.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Seconds without any byte received before the request fails; 0 waits for ever.
    void SetTimeout(float seconds);
    float Timeout() const { return m_Timeout; }
    // Seconds from Send before the request fails however the bytes still come
    // (a server dripping one byte a second); 0 has no deadline.
    void SetDeadline(float seconds);
    float Deadline() const { return m_Deadline; }
    // Before Send: certificates trusted besides the system's; by default net::ExtraCaFile().
    // A file that cannot be read fails the request rather than falling back.
    void SetExtraCaFile(std::string pemFile);
    const std::string& ExtraCaFile() const { return m_CaFile; }
    // Before Send: a longer body ends the request as ConnectionError; by default net::MaxResponseBytes().
    void SetMaxBytes(std::uint64_t bytes);
    std::uint64_t MaxBytes() const { return m_MaxBytes; }
    // Starts the transfer; once per request.
    Request& Send();

    const std::string& Url() const { return m_Url; }
    bool IsDone() const { return m_Done; }
    ::engine::http::Result Result() const { return m_Result; }
    long ResponseCode() const { return m_Code; }
    // Empty on success; "HTTP <code>" for an error status; the transport's message otherwise.
    const std::string& Error() const { return m_Error; }
    // The body as UTF-8, invalid or cut sequences replaced by U+FFFD.
    std::string Text() const;
    const std::vector<std::uint8_t>& Data() const { return m_Body; }
    // Moves the body out (Data() is empty afterwards), so large bodies are not copied.
    std::vector<std::uint8_t> TakeData() { return std::exchange(m_Body, {}); }
    // Received ÷ Content-Length (0 while unknown), 1 after a successful end.
    float DownloadProgress() const;
    std::uint64_t DownloadedBytes() const { return m_Received; }
    // Case-insensitive; empty when absent.
    std::string GetResponseHeader(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& ResponseHeaders() const { return m_Headers; }

    net::Completion<Request> Completed{*this};

    // Ends a running request as ConnectionError "Request aborted" and runs the handlers.
    void Abort();
    // Releases the request: aborts a running transfer, drops handlers and data.
    void Dispose();

    // Engine-internal.
    // Runs on the network worker after a transfer ends without transport error, before the result is
    // published.
    void SetWorkerStep(std::function<void(detail::Transfer&)> step);
    // Before Send: the body goes piece by piece to the sink on the network worker, not into Data().
    // The sink returning false ends the transfer as an error.
    void SetBodySink(std::function<bool(const std::uint8_t*, std::size_t)> sink);
    // Declared and received length as the worker left them.
    std::int64_t ExpectedBytes() const { return m_Expected; }
    // The connection closed before the declared length arrived.
    bool IsPartial() const { return m_Partial; }
    // Ends the request as aborted without running handlers (teardown).
    void AbortSilently();

private:
    explicit Request(std::string url);
    void OnProgress(detail::Transfer& t);
    void OnDone(detail::Transfer& t);
    void EndAborted();

    std::string m_Url;
    std::vector<std::string> m_HeaderLines;
    float m_Timeout = 0;
    float m_Deadline = 0;
    std::string m_CaFile;
    std::uint64_t m_MaxBytes;
    std::function<void(detail::Transfer&)> m_WorkerStep;
    std::function<bool(const std::uint8_t*, std::size_t)> m_BodySink;
    std::shared_ptr<detail::Transfer> m_Transfer;
    bool m_Sent = false;
    bool m_Done = false;
    bool m_Disposed = false;
    bool m_Partial = false;
    ::engine::http::Result m_Result = ::engine::http::Result::InProgress;
    long m_Code = 0;
    std::string m_Error;
    std::vector<std::uint8_t> m_Body;
    std::vector<std::pair<std::string, std::string>> m_Headers;
    std::uint64_t m_Received = 0;
    std::int64_t m_Expected = -1;
};

}  // namespace engine::http
