/*
 * Carries a GET request from the main thread to the network worker and back. Send copies the
 * set-up into a Transfer and submits it; the transfer's callbacks later bring progress and the
 * result to OnProgress and OnDone. A request ends once, by its result, Abort or silent teardown,
 * and m_Done makes later endings no-ops. Process-wide settings are copied into each request at
 * creation, and a list of weak pointers lets net::Shutdown find requests to end.
 */
#include "engine/net/http_request.h"

#include <algorithm>

#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/formats/text.h"
#include "engine/net/net.h"
#include "engine/net/transfer.h"

namespace engine::http {
namespace {

const char* const kAborted = "Request aborted";

// Requests sent and not yet ended (main thread only).
std::vector<std::weak_ptr<Request>>& Running() {
    // Built on first use, so it is ready whatever order static objects are initialized in. Weak
    // pointers keep the list from prolonging a request's life.
    static std::vector<std::weak_ptr<Request>> running;
    return running;
}

std::string& ExtraCa() {
    static std::string file;
    return file;
}

std::uint64_t& MaxBytesSetting() {
    static std::uint64_t bytes = net::kDefaultMaxResponseBytes;
    return bytes;
}

ENGINE_STATIC_RESET([] {
    net::Shutdown();
    ExtraCa().clear();
    MaxBytesSetting() = net::kDefaultMaxResponseBytes;
});

bool HasLineBreak(const std::string& s) {
    // A CR or LF would end the header line early and begin another one.
    return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::shared_ptr<Request> Request::Get(std::string url) {
    // The constructor is private, which rules out make_shared. Shared ownership is required, since
    // Send calls weak_from_this.
    return std::shared_ptr<Request>(new Request(std::move(url)));
}

Request::Request(std::string url)
    : m_Url(std::move(url)), m_CaFile(ExtraCa()), m_MaxBytes(MaxBytesSetting()) {}

Request::~Request() {
    // Dropping the last reference cancels a running transfer, so callers must hold the request
    // until it ends.
    Dispose();
}

void Request::SetRequestHeader(const std::string& name, const std::string& value) {
    if (name.empty()) throw ArgumentException("Header name is empty");
    if (HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
        throw ArgumentException("Header contains invalid characters: " + name);
    if (m_Sent) throw InvalidOperationException("Request headers cannot be set after Send");
    // Setting a header again replaces it, ignoring case: "accept" removes "Accept: text/html". The
    // name is cut at ':' or ';' because stored lines take both forms.
    m_HeaderLines.erase(std::remove_if(m_HeaderLines.begin(), m_HeaderLines.end(),
                                       [&](const std::string& line) {
                                           return text::EqualsIgnoreCase(
                                               line.substr(0, line.find_first_of(":;")), name);
                                       }),
                        m_HeaderLines.end());
    // curl sends "Name;" for an empty value; "Name:" alone would remove the header.
    m_HeaderLines.push_back(value.empty() ? name + ";" : name + ": " + value);
}

void Request::SetTimeout(float seconds) {
    if (seconds < 0) throw ArgumentOutOfRangeException("Timeout must not be negative");
    m_Timeout = seconds;
    // Before Send the value just waits in m_Timeout; on a running transfer the atomic passes it to
    // the worker.
    if (m_Transfer) m_Transfer->timeout.store(seconds);
}

void Request::SetDeadline(float seconds) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(seconds >= 0)) throw ArgumentOutOfRangeException("Deadline must not be negative");
    m_Deadline = seconds;
    if (m_Transfer) m_Transfer->deadline.store(seconds);
}

void Request::SetExtraCaFile(std::string pemFile) {
    if (m_Sent) throw InvalidOperationException("The CA file cannot be set after Send");
    m_CaFile = std::move(pemFile);
}

void Request::SetMaxBytes(std::uint64_t bytes) {
    if (m_Sent) throw InvalidOperationException("The byte limit cannot be set after Send");
    m_MaxBytes = bytes;
}

Request& Request::Send() {
    if (m_Disposed) throw InvalidOperationException("Request was disposed");
    // m_Done is tested as well because Abort before Send already ends the request for good.
    if (m_Sent || m_Done) throw InvalidOperationException("Request was already sent");
    m_Sent = true;
    auto t = std::make_shared<detail::Transfer>();
    t->url = m_Url;
    t->headerLines = m_HeaderLines;
    t->caFile = m_CaFile;
    t->maxBytes = m_MaxBytes;
    t->workerStep = m_WorkerStep;
    t->bodySink = m_BodySink;
    t->timeout.store(m_Timeout);
    t->deadline.store(m_Deadline);
    // A strong pointer in the callbacks would form a cycle, request to transfer to callback to
    // request, and keep the request alive.
    std::weak_ptr<Request> self = weak_from_this();
    t->onProgress = [self](detail::Transfer& tr) {
        if (auto r = self.lock()) r->OnProgress(tr);
    };
    // The locked pointer r keeps the request alive while its handlers run, even if one drops the
    // last outside reference.
    t->onDone = [self](detail::Transfer& tr) {
        if (auto r = self.lock()) r->OnDone(tr);
    };
    m_Transfer = t;
    auto& running = Running();
    // Prunes destroyed requests so the list doesn't grow with every Send. Finished ones still held
    // elsewhere stay listed.
    std::erase_if(running, [](const std::weak_ptr<Request>& w) { return w.expired(); });
    running.push_back(self);
    // Must come last: the worker may start at once, so set-up and callbacks have to be complete.
    detail::Submit(std::move(t));
    return *this;
}

void Request::SetWorkerStep(std::function<void(detail::Transfer&)> step) {
    if (m_Sent) throw InvalidOperationException("Request was already sent");
    m_WorkerStep = std::move(step);
}

void Request::SetBodySink(std::function<bool(const std::uint8_t*, std::size_t)> sink) {
    if (m_Sent) throw InvalidOperationException("Request was already sent");
    m_BodySink = std::move(sink);
}

void Request::OnProgress(detail::Transfer& t) {
    if (m_Done) return;
    m_Received = static_cast<std::uint64_t>(t.received.load());
    m_Expected = t.expected.load();
}

void Request::OnDone(detail::Transfer& t) {
    if (m_Done || t.cancelled.load()) return;
    m_Transfer.reset();
    m_Code = t.code;
    m_Headers = std::move(t.responseHeaders);
    m_Body = std::move(t.body);
    // With a sink the body stays empty, so the transfer's counter supplies the size.
    m_Received = m_BodySink ? static_cast<std::uint64_t>(t.received.load()) : m_Body.size();
    m_Expected = t.expected.load();
    m_Partial = t.partial;
    // A transport failure outranks the status code. A 404 becomes ProtocolError with "HTTP 404",
    // and its body stays readable.
    if (!t.transportOk) {
        m_Result = ::engine::http::Result::ConnectionError;
        m_Error = t.error.empty() ? "Connection error" : t.error;
    } else if (m_Code >= 400) {
        m_Result = ::engine::http::Result::ProtocolError;
        m_Error = "HTTP " + std::to_string(m_Code);
    } else {
        m_Result = ::engine::http::Result::Success;
    }
    // Set before firing so handlers see IsDone() as true.
    m_Done = true;
    Completed.Fire();
}

std::string Request::Text() const {
    return text::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(m_Body.data()), m_Body.size()));
}

float Request::DownloadProgress() const {
    if (m_Done && m_Result == ::engine::http::Result::Success) return 1.0f;
    // Covers both an unknown length (-1) and a declared length of 0. Otherwise 512 of 2048 bytes
    // gives 0.25, capped at 1 if more arrives than declared.
    if (m_Expected <= 0) return 0.0f;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(m_Received) / static_cast<double>(m_Expected)));
}

std::string Request::GetResponseHeader(const std::string& name) const {
    // When a header is repeated, the first match wins; ResponseHeaders() has them all.
    for (const auto& [key, value] : m_Headers)
        if (text::EqualsIgnoreCase(key, name)) return value;
    return {};
}

// Leaves Completed to the caller: Abort fires it, AbortSilently closes it.
void Request::EndAborted() {
    if (m_Transfer) {
        detail::Cancel(m_Transfer);
        m_Transfer.reset();
    }
    m_Done = true;
    m_Result = ::engine::http::Result::ConnectionError;
    m_Error = kAborted;
}

void Request::Abort() {
    if (m_Done) return;
    EndAborted();
    Completed.Fire();
}

void Request::AbortSilently() {
    if (!m_Done) EndAborted();
    // Runs even for a finished request, so handlers added later are dropped instead of running at
    // once.
    Completed.Close();
}

void Request::Dispose() {
    if (m_Disposed) return;
    m_Disposed = true;
    AbortSilently();
    m_Body.clear();
    m_Body.shrink_to_fit();
    m_Headers.clear();
}

}  // namespace engine::http

namespace engine::net {

void SetExtraCaFile(std::string pemFile) {
    http::ExtraCa() = std::move(pemFile);
}

const std::string& ExtraCaFile() {
    return http::ExtraCa();
}

void SetMaxResponseBytes(std::uint64_t bytes) {
    // Affects only requests created afterwards.
    http::MaxBytesSetting() = bytes;
}

std::uint64_t MaxResponseBytes() {
    return http::MaxBytesSetting();
}

void Shutdown() {
    // Takes the list over first, leaving Running() empty before any request is ended. The worker
    // is stopped last, once each transfer is cancelled.
    auto running = std::move(http::Running());
    http::Running().clear();
    for (auto& weak : running)
        if (auto r = weak.lock()) r->AbortSilently();
    http::detail::StopWorker();
}

}  // namespace engine::net
