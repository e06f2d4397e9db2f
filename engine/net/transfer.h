#pragma once
// Engine-internal: one HTTP transfer shared by a request (main thread) and
// the network worker. Fields are handed over, never shared: the main thread
// fills the set-up part before Submit; the worker owns the result part until
// it posts the transfer back to the main thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::http::detail {

struct Transfer {
    // Set-up (main thread, before Submit).
    std::string url;
    std::vector<std::string> headerLines;  // "Name: value"
    std::string caFile;                    // extra trusted certificates (PEM); empty: none
    std::uint64_t maxBytes = UINT64_MAX;   // a longer body fails the transfer
    // Runs on the worker after a transfer ends without a transport error, before publishing.
    std::function<void(Transfer&)> workerStep;
    // Worker: takes each piece of the body instead of `body`; false stops the transfer.
    std::function<bool(const std::uint8_t*, std::size_t)> bodySink;
    // Main thread, at frame start.
    std::function<void(Transfer&)> onProgress;
    std::function<void(Transfer&)> onDone;

    // Shared while running.
    std::atomic<double> timeout{0.0};   // seconds without a byte
    std::atomic<double> deadline{0.0};  // seconds from the start, whatever arrives
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> expected{-1};
    std::atomic<bool> progressPosted{false};
    std::atomic<bool> cancelled{false};

    // Result (worker until posted, then main thread).
    std::vector<std::uint8_t> body;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    long code = 0;
    bool transportOk = false;
    bool timedOut = false;
    bool partial = false;  // the connection closed before the declared length arrived
    bool tooLarge = false;  // the body passed maxBytes
    std::string error;

    // Worker only.
    void* easy = nullptr;
    void* headerList = nullptr;
    std::chrono::steady_clock::time_point lastByte{};
    std::chrono::steady_clock::time_point started{};
};

// Starts the worker on first use.
void Submit(std::shared_ptr<Transfer> transfer);
// Stops a running transfer; nothing is posted for it afterwards.
void Cancel(const std::shared_ptr<Transfer>& transfer);
// Drops every transfer and joins the worker; the next Submit starts a new one.
void StopWorker();

}  // namespace engine::http::detail
