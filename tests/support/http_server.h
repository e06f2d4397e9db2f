#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for network tests. It answers on its
// own threads (one per connection, bounded) and can misbehave on purpose:
// hold an answer, cut a body short, answer late or hang up. In HTTPS mode it
// makes its own certificate for 127.0.0.1 at start; CaFile() is the PEM file
// a client must trust.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace test {

// A server TLS context with a P-256 key and a one-day certificate for
// 127.0.0.1 that signs itself, written as PEM to `caFile` for the client to
// trust; null (and no file) when any step fails.
ssl_ctx_st* MakeLoopbackTlsContext(const std::string& caFile);

struct LoggedRequest {
    std::string method;
    std::string target;  // path with query, as sent
    std::string path;    // target without query
    std::vector<std::pair<std::string, std::string>> headers;

    // Case-insensitive; empty when absent.
    std::string Header(const std::string& name) const;
};

class HttpServer {
public:
    enum class Scheme { Http, Https };

    explicit HttpServer(Scheme scheme = Scheme::Http);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" + path ("https://" in HTTPS mode).
    std::string Url(const std::string& path) const;
    // The server certificate (self-signed, so also its CA) as a PEM file; empty for HTTP.
    const std::string& CaFile() const { return m_CaFile; }

    // Unrouted paths answer 404 "Not Found".
    void Route(const std::string& path, int status, std::string body,
               std::vector<std::pair<std::string, std::string>> headers = {});
    // Holds the answer of every request for path until Release(path) or Unstall(path).
    void Stall(const std::string& path);
    void Release(const std::string& path);
    // Declares declaredLength bytes but sends only the routed body (cut to below the declared length).
    void Truncate(const std::string& path, std::size_t declaredLength);
    // Waits ms before answering.
    void Delay(const std::string& path, int ms);
    // Sends the body in pieces of chunkBytes, pausing ms between them.
    void Drip(const std::string& path, std::size_t chunkBytes, int ms);
    // Closes the connection without answering.
    void Drop(const std::string& path);
    // Stops accepting; later connections are refused. Irreversible.
    void Stop();

    std::vector<LoggedRequest> Requests() const;
    std::size_t RequestCount(const std::string& path) const;
    // Bounded wait until at least count requests for path have arrived.
    bool WaitForRequests(const std::string& path, std::size_t count, int timeoutMs = 2000) const;

private:
    struct Behaviour {
        int status = 404;
        std::string body = "Not Found";
        std::vector<std::pair<std::string, std::string>> headers;
        bool routed = false;
        bool stall = false;
        bool drop = false;
        std::size_t declaredLength = 0;  // 0: the body's own length
        int delayMs = 0;
        std::size_t dripBytes = 0;
        int dripMs = 0;
        int releases = 0;  // generation, bumped by Release
    };

    void AcceptLoop();
    void Serve(int fd);
    bool WaitStopped(int ms);  // true when the server stops within ms
    bool SendAll(int fd, void* tls, const char* data, std::size_t size);
    void MakeTlsContext();

    int m_Listen = -1;
    int m_Wake[2] = {-1, -1};
    int m_Port = 0;
    void* m_TlsContext = nullptr;  // SSL_CTX in HTTPS mode
    std::string m_CaFile;
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    bool m_Stopping = false;
    std::map<std::string, Behaviour> m_Paths;
    std::vector<LoggedRequest> m_Log;
    std::vector<int> m_Open;  // connection sockets, shut down on stop
    std::vector<std::thread> m_Connections;
    std::thread m_Acceptor;
};

// Runs frames (by default just the frame-start queue) until done() holds or
// timeoutMs of real time pass; for waiting on network workers.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 2000,
               const std::function<void()>& frame = {});

}  // namespace test
