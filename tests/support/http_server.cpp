/*
 * Accepts loopback connections on one thread and serves each on a thread of its own: read the
 * request head, log it, copy the settings of its path, then answer as they say. The test thread
 * changes those settings and reads the log through m_Lock, and m_Changed wakes waiters on either
 * side when a request arrives, a path is released or the server stops. Stop ends the blocking
 * waits, joins the threads and only then closes the listening socket. PumpUntil stands apart and
 * keeps the calling thread's frame work going while a test waits.
 */
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/base/main_thread.h"

namespace test {
namespace {

// Limits connections over the server's whole life, not just open ones, because finished threads
// stay in m_Connections until Stop joins them.
constexpr std::size_t kMaxConnections = 256;
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr int kReadLimitMs = 5000;

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for negative values, which a plain char
               // can hold.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    // For "  a b " b is 2 and e is 4, so three characters, "a b", are kept.
    return s.substr(b, e - b + 1);
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

std::string LoggedRequest::Header(const std::string& name) const {
    // When a header is repeated, the first one sent wins.
    for (const auto& [key, value] : headers)
        if (EqualsIgnoreCase(key, name)) return value;
    return {};
}

HttpServer::HttpServer(Scheme scheme) {
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0 || ::pipe(m_Wake) != 0) throw std::runtime_error("HttpServer: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one, so servers
    // can run side by side.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(m_Listen, 32) != 0 || ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("HttpServer: cannot listen on 127.0.0.1");
    m_Port = ntohs(addr.sin_port);
    // Must come after m_Port is known, since the certificate file name uses it, and before the
    // acceptor starts, since Serve reads m_TlsContext without the lock.
    if (scheme == Scheme::Https) MakeTlsContext();
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer() {
    // Stop comes first because connection threads use the TLS context until they are joined.
    Stop();
    SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
    if (!m_CaFile.empty()) std::remove(m_CaFile.c_str());
}

std::string HttpServer::Url(const std::string& path) const {
    return (m_TlsContext ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_Port) + path;
}

ssl_ctx_st* MakeLoopbackTlsContext(const std::string& caFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // X.509 versions count from zero, so 2 means version 3, the one that allows the extensions
        // added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Starting a minute in the past keeps the certificate valid for a clock that runs slightly
        // behind.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equals subject, which together with signing by its own key makes the certificate
        // its own CA.
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        // Clients match an IP address against the subject alternative name, and CA:TRUE lets the
        // same certificate serve as the trust anchor.
        for (auto [nid, value] :
             {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            ok = ok && ext && X509_add_ext(cert, ext, -1) == 1;
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers all fields and extensions set above.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    SSL_CTX* ctx = ok ? SSL_CTX_new(TLS_server_method()) : nullptr;
    ok = ctx && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    if (ok) {
        FILE* f = std::fopen(caFile.c_str(), "w");
        ok = f && PEM_write_X509(f, cert) == 1;
        if (f) std::fclose(f);
        // Removes a partly written file, so a failed call leaves nothing for a client to load.
        if (!ok) std::remove(caFile.c_str());
    }
    // The context holds its own references to the certificate and key, so the local ones are
    // released on success and failure alike.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

void HttpServer::MakeTlsContext() {
    // Process id and port together keep servers running at the same time from overwriting each
    // other's file.
    const std::string caFile = (std::filesystem::temp_directory_path() /
                                ("tibby-https-" + std::to_string(::getpid()) + "-" + std::to_string(m_Port) + ".pem"))
                                   .string();
    SSL_CTX* ctx = MakeLoopbackTlsContext(caFile);
    // The constructor is still running, so the destructor will not follow the throw and the
    // descriptors have to be closed here.
    if (!ctx) {
        ::close(m_Listen);
        ::close(m_Wake[0]);
        ::close(m_Wake[1]);
        throw std::runtime_error("HttpServer: cannot make a TLS certificate");
    }
    m_CaFile = caFile;
    m_TlsContext = ctx;
}

void HttpServer::Route(const std::string& path, int status, std::string body,
                       std::vector<std::pair<std::string, std::string>> headers) {
    std::lock_guard guard(m_Lock);
    // Only status, body and headers are replaced. Stall, Delay, Drip and the like keep their
    // settings, so they may be called before or after Route.
    auto& b = m_Paths[path];
    b.status = status;
    b.body = std::move(body);
    b.headers = std::move(headers);
    b.routed = true;
}

void HttpServer::Stall(const std::string& path) {
    std::lock_guard guard(m_Lock);
    m_Paths[path].stall = true;
}

void HttpServer::Release(const std::string& path) {
    {
        std::lock_guard guard(m_Lock);
        auto& b = m_Paths[path];
        b.stall = false;
        // The count lets a held request leave even if Stall is called again before its thread
        // wakes.
        ++b.releases;
    }
    m_Changed.notify_all();
}

void HttpServer::Truncate(const std::string& path, std::size_t declaredLength) {
    std::lock_guard guard(m_Lock);
    // A length of 0 turns truncation off, since Serve then declares the body's real size.
    m_Paths[path].declaredLength = declaredLength;
}

void HttpServer::Delay(const std::string& path, int ms) {
    std::lock_guard guard(m_Lock);
    m_Paths[path].delayMs = ms;
}

void HttpServer::Drip(const std::string& path, std::size_t chunkBytes, int ms) {
    std::lock_guard guard(m_Lock);
    auto& b = m_Paths[path];
    b.dripBytes = chunkBytes;
    b.dripMs = ms;
}

void HttpServer::Drop(const std::string& path) {
    std::lock_guard guard(m_Lock);
    m_Paths[path].drop = true;
}

void HttpServer::Stop() {
    std::vector<std::thread> connections;
    {
        std::lock_guard guard(m_Lock);
        // A second call returns at once, so the destructor may follow an explicit Stop.
        if (m_Stopping) return;
        m_Stopping = true;
        // shutdown unblocks reads and writes without freeing the descriptor; Serve still owns it
        // and closes it.
        for (int fd : m_Open) ::shutdown(fd, SHUT_RDWR);
    }
    m_Changed.notify_all();
    char byte = 1;
    // The acceptor sleeps in poll without a timeout, and this byte wakes it.
    [[maybe_unused]] auto w = ::write(m_Wake[1], &byte, 1);
    // Joining the acceptor first guarantees that no connection thread is added after the swap
    // below.
    if (m_Acceptor.joinable()) m_Acceptor.join();
    {
        std::lock_guard guard(m_Lock);
        connections.swap(m_Connections);
    }
    // Joined without the lock, because Serve takes m_Lock on its way out and would otherwise
    // deadlock.
    for (auto& t : connections) t.join();
    ::close(m_Listen);
    ::close(m_Wake[0]);
    ::close(m_Wake[1]);
}

std::vector<LoggedRequest> HttpServer::Requests() const {
    std::lock_guard guard(m_Lock);
    return m_Log;
}

std::size_t HttpServer::RequestCount(const std::string& path) const {
    std::lock_guard guard(m_Lock);
    return static_cast<std::size_t>(
        std::count_if(m_Log.begin(), m_Log.end(), [&](const LoggedRequest& r) { return r.path == path; }));
}

bool HttpServer::WaitForRequests(const std::string& path, std::size_t count, int timeoutMs) const {
    std::unique_lock lock(m_Lock);
    // Counts from the start of the log, so requests that came before this call count too.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::count_if(m_Log.begin(), m_Log.end(), [&](const LoggedRequest& r) {
                   return r.path == path;
               }) >= static_cast<std::ptrdiff_t>(count);
    });
}

void HttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // The byte is never read, so the pipe stays readable and the stop signal cannot be missed.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard guard(m_Lock);
        // Checked under the same lock that registers the socket: either Stop finds it in m_Open,
        // or this test sees m_Stopping.
        if (m_Stopping || m_Connections.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        m_Open.push_back(fd);
        m_Connections.emplace_back([this, fd] { Serve(fd); });
    }
}

bool HttpServer::WaitStopped(int ms) {
    std::unique_lock lock(m_Lock);
    // Notifications for new requests or releases do not end the wait early; only stopping or the
    // timeout does.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_Stopping; });
}

bool HttpServer::SendAll(int fd, void* tls, const char* data, std::size_t size) {
    while (size > 0) {
        // SSL_write takes an int length, hence pieces of at most 1 MiB. MSG_NOSIGNAL turns a write
        // to a closed peer into an error instead of a SIGPIPE that would end the process.
        auto n = tls ? SSL_write(static_cast<SSL*>(tls), data,
                                 static_cast<int>(std::min<std::size_t>(size, 1 << 20)))
                     : ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void HttpServer::Serve(int fd) {
    SSL* tls = nullptr;
    bool open = true;
    if (m_TlsContext) {
        // Blocking handshake; Stop's shutdown of the socket ends a stuck one.
        tls = SSL_new(static_cast<SSL_CTX*>(m_TlsContext));
        if (tls) SSL_set_fd(tls, fd);
        if (!tls || SSL_accept(tls) != 1) {
            SSL_free(tls);
            tls = nullptr;
            ERR_clear_error();
            open = false;
        }
    }
    std::string head;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadLimitMs);
    bool complete = false;
    while (open && !complete && head.size() < kMaxHeaderBytes &&
           std::chrono::steady_clock::now() < deadline) {
        // Bytes already decrypted inside the TLS object are invisible to poll, so they are read
        // without waiting.
        if (!(tls && SSL_pending(tls) > 0)) {
            pollfd p{fd, POLLIN, 0};
            // Short waits let the loop check its deadline again while the client is silent.
            if (::poll(&p, 1, 100) <= 0) continue;
        }
        char buf[4096];
        auto n = tls ? SSL_read(tls, buf, sizeof(buf)) : ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
        // Searches the whole head, because the blank line may be split across two reads.
        complete = head.find("\r\n\r\n") != std::string::npos;
    }

    // An incomplete head is neither logged nor answered; the connection just closes.
    if (complete) {
        LoggedRequest req;
        std::size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        auto sp1 = requestLine.find(' ');
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving target "/a?b=1" and path
        // "/a". A line without two spaces leaves all three fields empty but is still logged.
        auto sp2 = requestLine.find(' ', sp1 + 1);
        if (sp1 != std::string::npos && sp2 != std::string::npos) {
            req.method = requestLine.substr(0, sp1);
            req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
            req.path = req.target.substr(0, req.target.find('?'));
        }
        std::size_t pos = lineEnd + 2;
        for (;;) {
            auto end = head.find("\r\n", pos);
            // An empty line, where end equals pos, marks the end of the headers.
            if (end == std::string::npos || end == pos) break;
            std::string line = head.substr(pos, end - pos);
            auto colon = line.find(':');
            if (colon != std::string::npos)
                req.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
            pos = end + 2;
        }

        // A copy taken under the lock, so later changes to the path do not alter this answer. An
        // unknown path keeps the 404 defaults.
        Behaviour b;
        {
            std::lock_guard guard(m_Lock);
            m_Log.push_back(req);
            if (auto it = m_Paths.find(req.path); it != m_Paths.end()) b = it->second;
        }
        // Sent before any stall or delay, so WaitForRequests can see a request whose answer is
        // still held.
        m_Changed.notify_all();

        bool go = true;
        if (b.stall) {
            std::unique_lock lock(m_Lock);
            m_Changed.wait(lock, [&] {
                auto& now = m_Paths[req.path];
                // If b.releases was 0 and Release then Stall ran meanwhile, stall is true again
                // but releases is 1, so this request goes on.
                return m_Stopping || !now.stall || now.releases != b.releases;
            });
            go = !m_Stopping;
        }
        if (go && b.delayMs > 0) go = !WaitStopped(b.delayMs);
        if (go && !b.drop) {
            std::size_t declared = b.declaredLength ? b.declaredLength : b.body.size();
            std::string body = b.body;
            // Keeps the body shorter than declared: with 10 declared, a 10-byte body is cut to 9,
            // while a 4-byte body is sent whole.
            if (b.declaredLength && body.size() >= declared) body.resize(declared > 0 ? declared - 1 : 0);
            std::string out = "HTTP/1.1 " + std::to_string(b.status) + " " + Reason(b.status) + "\r\n";
            out += "Content-Length: " + std::to_string(declared) + "\r\nConnection: close\r\n";
            for (const auto& [key, value] : b.headers) out += key + ": " + value + "\r\n";
            out += "\r\n";
            if (SendAll(fd, tls, out.data(), out.size())) {
                if (b.dripBytes == 0) {
                    SendAll(fd, tls, body.data(), body.size());
                } else {
                    for (std::size_t at = 0; at < body.size(); at += b.dripBytes) {
                        // Pauses only between pieces: 10 bytes in pieces of 4 go out as 4, 4 and 2
                        // with two pauses.
                        if (at > 0 && WaitStopped(b.dripMs)) break;
                        if (!SendAll(fd, tls, body.data() + at, std::min(b.dripBytes, body.size() - at)))
                            break;
                    }
                }
            }
        }
    }

    if (tls) {
        // Sends the TLS close notice while the socket is still open.
        SSL_shutdown(tls);
        SSL_free(tls);
        ERR_clear_error();
    }
    std::lock_guard guard(m_Lock);
    // Removal and close share one lock, so Stop cannot shut down a descriptor number the system
    // has already reused.
    m_Open.erase(std::remove(m_Open.begin(), m_Open.end(), fd), m_Open.end());
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs, const std::function<void()>& frame) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A frame runs before the first check, so done() is tested at least once even with a
        // timeout of 0. A custom frame replaces the drain rather than adding to it.
        if (frame)
            frame();
        else
            engine::MainThread::Drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
}

}  // namespace test
