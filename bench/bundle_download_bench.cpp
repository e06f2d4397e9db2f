// A 20 MB bundle from a loopback HTTPS server: the download streamed to the
// cache's part file, the size check against Content-Length, the rename into
// place and the opening of the stored bundle, all through the real client over
// real TLS. Reports MB/s, the peak resident memory the download adds over the
// process before it (the client's: the server's answer is ready before the
// start mark) and the memory the server holds for its answer.
// A 200 MB bundle without a version streams to its own part file as well: its
// run fails when the download adds more than 16 MB at its peak.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/bundles/bundle_request.h"
#include "engine/bundles/cache.h"
#include "engine/net/net.h"
#include "engine/runtime/runtime.h"
#include "tests/support/bundle_maker.h"
#include "tests/support/http_server.h"

namespace {

constexpr std::size_t kMB = 1024u * 1024u;
constexpr long kUnversionedPeakLimitKb = 16 * 1024;

// Kilobytes from /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return -1;
}

// Peak RSS counts from here on (Linux clear_refs).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Answers every connection on 127.0.0.1 with one HTTPS response held in memory
// from the start, written in large pieces. The tests' server copies its routed
// body twice per request, which the client would otherwise be charged for.
class PreloadedHttpsServer {
public:
    explicit PreloadedHttpsServer(const std::vector<std::uint8_t>& body) {
        m_Answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\nConnection: close\r\n\r\n";
        m_Answer.append(body.begin(), body.end());
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (m_Listen < 0 || ::pipe(m_Wake) != 0 ||
            ::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            ::listen(m_Listen, 8) != 0 ||
            ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("bench server: cannot listen on 127.0.0.1");
        m_Port = ntohs(addr.sin_port);
        MakeTlsContext();
        m_Thread = std::thread([this] { Loop(); });
    }
    ~PreloadedHttpsServer() {
        char byte = 1;
        [[maybe_unused]] auto w = ::write(m_Wake[1], &byte, 1);
        if (m_Thread.joinable()) m_Thread.join();
        ::close(m_Listen);
        ::close(m_Wake[0]);
        ::close(m_Wake[1]);
        SSL_CTX_free(m_Tls);
        if (!m_CaFile.empty()) std::remove(m_CaFile.c_str());
    }
    PreloadedHttpsServer(const PreloadedHttpsServer&) = delete;
    PreloadedHttpsServer& operator=(const PreloadedHttpsServer&) = delete;

    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    const std::string& CaFile() const { return m_CaFile; }

private:
    void MakeTlsContext() {
        const std::string caFile =
            (std::filesystem::temp_directory_path() /
             ("bundle-bench-" + std::to_string(::getpid()) + "-" + std::to_string(m_Port) + ".pem"))
                .string();
        m_Tls = test::MakeLoopbackTlsContext(caFile);
        if (!m_Tls) throw std::runtime_error("bench server: cannot make a TLS certificate");
        m_CaFile = caFile;
    }

    void Loop() {
        for (;;) {
            pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Serve(fd);
            ::close(fd);
        }
    }

    // One request at a time is all the benchmark makes.
    void Serve(int fd) {
        SSL* tls = SSL_new(m_Tls);
        if (tls && SSL_set_fd(tls, fd) == 1 && SSL_accept(tls) == 1) {
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                int n = SSL_read(tls, buf, sizeof(buf));
                if (n <= 0) break;
                head.append(buf, static_cast<std::size_t>(n));
            }
            const char* data = m_Answer.data();
            std::size_t left = head.find("\r\n\r\n") == std::string::npos ? 0 : m_Answer.size();
            while (left > 0) {
                int n = SSL_write(tls, data, static_cast<int>(std::min<std::size_t>(left, 4u << 20)));
                if (n <= 0) break;
                data += n;
                left -= static_cast<std::size_t>(n);
            }
            SSL_shutdown(tls);
        }
        SSL_free(tls);
        ERR_clear_error();
        ::shutdown(fd, SHUT_RDWR);
    }

    std::string m_Answer;
    int m_Listen = -1;
    int m_Wake[2] = {-1, -1};
    int m_Port = 0;
    SSL_CTX* m_Tls = nullptr;
    std::string m_CaFile;
    std::thread m_Thread;
};

// range(0): the blob's megabytes; range(1): 1 for a versioned (cached) download.
void BM_BundleDownload(benchmark::State& state) {
    const std::size_t blobBytes = static_cast<std::size_t>(state.range(0)) * kMB;
    const bool versioned = state.range(1) != 0;
    std::signal(SIGPIPE, SIG_IGN);
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("bundle-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);

    std::string blob(blobBytes, '\0');
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i + 8 <= blob.size(); i += 8) {
        const auto v = random();
        std::memcpy(&blob[i], &v, 8);
    }
    const auto archive = test::MakeBundle("big.bundle", {{"blob", "text", "blob.bin", blob}});
    blob.clear();
    blob.shrink_to_fit();

    const long beforeServer = StatusKb("VmRSS");
    PreloadedHttpsServer server(archive);
    const long serverKb = StatusKb("VmRSS") - beforeServer;

    engine::RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    options.temporaryCachePath = folder / "cache";
    options.persistentDataPath = folder / "persistent";
    options.extraCaFile = server.CaFile();
    auto runtime = std::make_unique<engine::Runtime>(options);
    engine::net::SetExtraCaFile(server.CaFile());
    const std::string url = server.Url("/big.bundle");

    std::uint32_t version = 0;
    long peakKb = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        engine::bundles::Cache::ClearAllCachedVersions("big.bundle");
        const long before = StatusKb("VmRSS");
        ResetPeak();
        state.ResumeTiming();

        auto request = engine::bundles::Request::Get(
            url, versioned ? engine::bundles::Hash128(0, 0, 0, ++version) : engine::bundles::Hash128());
        while (!request->IsDone()) runtime->Step(0.0f);
        auto bundle = request->GetBundle();
        if (!bundle || !bundle->Contains("blob") || request->Progress() < 1.0f) failed = true;

        state.PauseTiming();
        peakKb = std::max(peakKb, StatusKb("VmHWM") - before);
        if (bundle) bundle->Unload(true);
        request->Dispose();
        state.ResumeTiming();
    }
    if (failed) state.SkipWithError("download did not give the stored bundle");
    if (!versioned && peakKb > kUnversionedPeakLimitKb)
        state.SkipWithError("an unversioned download added more than 16 MB at its peak");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(archive.size()));
    state.counters["peak_MB_over_start"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["server_MB"] = static_cast<double>(serverKb) / 1024.0;
    state.SetLabel(std::to_string(archive.size() / (1024 * 1024)) + " MB bundle");
    runtime.reset();
    fs::remove_all(folder);
}

BENCHMARK(BM_BundleDownload)
    ->Args({20, 1})
    ->ArgNames({"MB", "versioned"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_BundleDownload)
    ->Args({200, 0})
    ->ArgNames({"MB", "versioned"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
