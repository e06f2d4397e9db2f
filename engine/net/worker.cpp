/*
 * Runs HTTP transfers on one background thread around a curl multi handle and delivers their
 * results on the main thread. Submit and Cancel only queue work under a lock and wake the thread;
 * its loop takes over the queues, creates and releases the curl handles, drives them and checks
 * time-outs. While it does so, curl calls OnHeader and OnBody on that same thread to fill the
 * Transfer. Finish records the outcome and frees the handle, then Publish runs the worker step and
 * posts onDone. The first Submit starts the thread, Stop ends it, and a later Submit starts a new
 * one.
 */
#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/formats/text.h"
#include "engine/net/transfer.h"

namespace engine::http::detail {
namespace {

constexpr long kMaxRedirects = 10;
// Time-outs are checked at this pace while transfers run.
constexpr int kPollMs = 20;
// The longest sleep with no transfer active. Submit, Cancel and Stop cut it short through
// curl_multi_wakeup, so new work does not wait for it.
constexpr int kIdlePollMs = 1000;

// Only the prefix has to match; a caller that needs the whole text equal must compare the length
// as well.
bool StartsWithIgnoreCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

void PostProgress(const std::shared_ptr<Transfer>& t) {
    // At most one progress call per transfer is waiting: exchange returns true while an earlier
    // post has not run yet, so many small chunks merge into one call.
    if (t->progressPosted.exchange(true)) return;
    MainThread::Post([t] {
        // Cleared before the callback, so bytes that arrive while it runs can post the next one.
        t->progressPosted.store(false);
        if (t->onProgress) t->onProgress(*t);
    });
}

// The system's trusted certificates as curl would load them, parsed once and
// copied into each new connection's own store: reading the bundle costs tens
// of milliseconds, longer than the rest of a handshake. Worker thread only.
class SystemTrust {
public:
    ~SystemTrust() { Clear(); }

    // The paths curl was built with; set before AddTo.
    void SetPaths(std::string file, std::string dir) {
        // Called for each transfer with an extra file, so unchanged paths must keep the parsed
        // set, or it would be read again every time.
        if (file == m_File && dir == m_Dir) return;
        Clear();
        m_File = std::move(file);
        m_Dir = std::move(dir);
    }

    // False when the system file cannot be read, as curl's own loading would fail.
    bool AddTo(X509_STORE* store) {
        if (!Load()) return false;
        STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(m_Parsed);
        for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
            X509_OBJECT* object = sk_X509_OBJECT_value(objects, i);
            // The get0 calls lend their pointers and return null for an object of the other kind.
            // The add calls take their own reference, so m_Parsed can be cleared while a
            // connection still uses the certificates.
            if (X509* cert = X509_OBJECT_get0_X509(object)) X509_STORE_add_cert(store, cert);
            if (X509_CRL* crl = X509_OBJECT_get0_X509_CRL(object)) X509_STORE_add_crl(store, crl);
        }
        // The folder is looked up by hash only when a chain needs it, so it stays live.
        if (!m_Dir.empty()) X509_STORE_load_locations(store, nullptr, m_Dir.c_str());
        // curl's defaults for a store it fills itself.
        X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        // OpenSSL keeps errors in a queue per thread; one left here could be taken for a failure
        // of the connection that is being set up.
        ERR_clear_error();
        return true;
    }

    void Clear() {
        X509_STORE_free(m_Parsed);
        m_Parsed = nullptr;
    }

private:
    // Read again after a day, as curl's own cache would be.
    static constexpr auto kKeep = std::chrono::hours(24);

    bool Load() {
        auto now = std::chrono::steady_clock::now();
        // m_LoadedAt means something only while m_Parsed is set, hence the order of the two tests.
        if (m_Parsed && now - m_LoadedAt < kKeep) return true;
        Clear();
        X509_STORE* parsed = X509_STORE_new();
        if (!parsed) return false;
        // With no file path, the empty store still counts as loaded and AddTo relies on the folder
        // alone.
        if (!m_File.empty() && X509_STORE_load_locations(parsed, m_File.c_str(), nullptr) != 1) {
            X509_STORE_free(parsed);
            ERR_clear_error();
            return false;  // tried again with the next connection
        }
        m_Parsed = parsed;
        m_LoadedAt = now;
        return true;
    }

    std::string m_File;
    std::string m_Dir;
    X509_STORE* m_Parsed = nullptr;
    std::chrono::steady_clock::time_point m_LoadedAt{};
};

#if LIBCURL_VERSION_NUM >= 0x075400
#define ENGINE_CURL_KNOWS_CA_DEFAULTS 1
// The path curl would load by itself; empty when it has none.
std::string DefaultCaInfo(CURL* easy, CURLINFO what) {
    char* path = nullptr;
    if (curl_easy_getinfo(easy, what, &path) != CURLE_OK || !path) return {};
    return path;
}
#endif

// curl holds a raw pointer to this, so its address must not change before the easy handle is
// cleaned up. The unique_ptr in Active keeps it fixed when the entry moves into the map. The
// shared pointer lets a posted progress call outlive the transfer's entry there.
struct EasyContext {
    Transfer* transfer;
    std::shared_ptr<Transfer> shared;
    SystemTrust* trust;
    char errorBuffer[CURL_ERROR_SIZE];
};

// Adds the transfer's extra certificates to the trust store of a new connection
// (and, where curl was told not to load them, the system's).
CURLcode AddExtraCa(CURL*, void* sslContext, void* user) {
    auto* ctx = static_cast<EasyContext*>(user);
    const std::string& file = ctx->transfer->caFile;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
#ifdef ENGINE_CURL_KNOWS_CA_DEFAULTS
    if (!ctx->trust->AddTo(store)) return CURLE_SSL_CACERT_BADFILE;
#endif
    BIO* bio = BIO_new_file(file.c_str(), "r");
    if (!bio) return CURLE_SSL_CACERT_BADFILE;
    int added = 0;
    // Reads every certificate in the file, one PEM block at a time, until a read returns null. The
    // store holds its own reference, so the local one is freed each round.
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    BIO_free(bio);
    ERR_clear_error();  // the read that ends the loop leaves an error behind
    // A file that yields no certificate fails the connection instead of quietly going on with the
    // system's set alone.
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// curl treats a return value other than the size it passed as a write error, so cancelling,
// passing the limit and a sink that refuses data all stop the transfer by returning 0.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* ctx = static_cast<EasyContext*>(user);
    Transfer& t = *ctx->transfer;
    std::size_t n = size * count;
    if (t.cancelled.load()) return 0;
    const auto already = static_cast<std::size_t>(t.received.load());
    // Compares with the room left, not with a sum that could wrap. With maxBytes 100 and 90
    // received, 10 more bytes fit and 11 are refused. The min keeps the subtraction from going
    // below zero.
    if (n > t.maxBytes - std::min(already, t.maxBytes)) {
        t.tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    if (t.bodySink) {
        // With a sink the body stays empty, so received has to be counted up by hand; otherwise it
        // follows the body's size.
        if (!t.bodySink(reinterpret_cast<const std::uint8_t*>(data), n)) return 0;
        t.received.fetch_add(static_cast<std::int64_t>(n));
    } else {
        t.body.insert(t.body.end(), reinterpret_cast<std::uint8_t*>(data),
                      reinterpret_cast<std::uint8_t*>(data) + n);
        t.received.store(static_cast<std::int64_t>(t.body.size()));
    }
    t.lastByte = std::chrono::steady_clock::now();
    PostProgress(ctx->shared);
    return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* ctx = static_cast<EasyContext*>(user);
    Transfer& t = *ctx->transfer;
    std::size_t n = size * count;
    // Headers count as activity too, so they restart the idle time-out just as body bytes do.
    t.lastByte = std::chrono::steady_clock::now();
    // curl's header data is not zero-terminated, so the length must be passed.
    std::string line(data, n);
    if (StartsWithIgnoreCase(line, "HTTP/")) {
        // A new response (after a redirect or an interim answer) replaces the previous headers.
        t.responseHeaders.clear();
        t.expected.store(-1);
        return n;
    }
    auto colon = line.find(':');
    // Skips the blank line that ends the headers.
    if (colon == std::string::npos) return n;
    std::string name(text::Trim(std::string_view(line).substr(0, colon), " \t\r\n"));
    std::string value(text::Trim(std::string_view(line).substr(colon + 1), " \t\r\n"));
    // The prefix test together with the length of 14 makes an exact match that ignores case.
    if (StartsWithIgnoreCase(name, "content-length") && name.size() == 14) {
        try {
            t.expected.store(std::stoll(value));
        } catch (const std::exception&) {
            // stoll throws on text that is no number or does not fit. The size then counts as
            // unknown, and OnBody still enforces the limit.
            t.expected.store(-1);
        }
        // Refused before the first byte of a body that would not fit.
        if (t.expected.load() > 0 && static_cast<std::uint64_t>(t.expected.load()) > t.maxBytes) {
            t.tooLarge = true;
            return 0;
        }
    }
    // Repeated headers stay separate entries in the order they arrived.
    t.responseHeaders.emplace_back(std::move(name), std::move(value));
    return n;
}

class Worker {
public:
    Worker() {
        // The main-thread queue must outlive the worker at exit.
        MainThread::IsCurrent();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    }
    ~Worker() { Stop(); }

    void Submit(std::shared_ptr<Transfer> t) {
        std::lock_guard guard(m_Lock);
        // A null m_Multi also means that no thread exists; both are created together here and
        // given up together in Stop.
        if (!m_Multi) {
            m_Multi = curl_multi_init();
            // Still true after an earlier Stop, which would end the new thread in its first round.
            m_Stop = false;
            // The handle is captured by value so the loop can use it without the lock. The new
            // thread waits for the lock held here, so its first round already sees the transfer
            // added below.
            m_Thread = std::thread([this, multi = m_Multi] { Run(multi); });
        }
        m_Adds.push_back(std::move(t));
        curl_multi_wakeup(m_Multi);
    }

    void Cancel(const std::shared_ptr<Transfer>& t) {
        // Set before the lock is taken, so a running OnBody can stop at its next chunk and a
        // transfer still in the queue is never started.
        t->cancelled.store(true);
        std::lock_guard guard(m_Lock);
        if (!m_Multi) return;
        m_Cancels.push_back(t);
        curl_multi_wakeup(m_Multi);
    }

    void Stop() {
        std::thread thread;
        CURLM* multi = nullptr;
        {
            std::lock_guard guard(m_Lock);
            if (!m_Multi) return;
            m_Stop = true;
            curl_multi_wakeup(m_Multi);
            thread = std::move(m_Thread);
            multi = m_Multi;
        }
        // Joined without the lock, because Run takes it in each round and has to see m_Stop;
        // holding it here would deadlock.
        thread.join();
        std::lock_guard guard(m_Lock);
        // By now Run has removed its easy handles, which curl requires before the multi handle is
        // cleaned up.
        curl_multi_cleanup(multi);
        m_Multi = nullptr;
        // Anything queued while the thread was ending is dropped without a call to onDone.
        m_Adds.clear();
        m_Cancels.clear();
        m_Trust.Clear();
    }

private:
    struct Active {
        std::shared_ptr<Transfer> transfer;
        std::unique_ptr<EasyContext> context;
    };

    void Run(CURLM* multi) {
        // Keyed by easy handle, since that is what curl's messages carry. Only the worker thread
        // touches this map, so it needs no lock.
        std::map<CURL*, Active> active;
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> adds, cancels;
            {
                std::lock_guard guard(m_Lock);
                if (m_Stop) break;
                // Swapping keeps the lock short. Callbacks and worker steps run without it and so
                // may call Submit or Cancel themselves.
                adds.swap(m_Adds);
                cancels.swap(m_Cancels);
            }
            for (auto& t : adds) {
                if (t->cancelled.load()) continue;
                Active entry{t, std::make_unique<EasyContext>()};
                CURL* easy = Setup(*entry.context, t);
                if (!easy) {
                    t->error = "Cannot create the transfer";
                    // Nothing was given to curl, yet the caller still gets its onDone, with the
                    // error set.
                    Publish(t);
                    continue;
                }
                curl_multi_add_handle(multi, easy);
                active.emplace(easy, std::move(entry));
            }
            // Handled after the adds, so a transfer submitted and cancelled between two rounds is
            // already settled. Release sets easy to null, so a late or repeated cancel finds no
            // entry. A cancelled transfer is released without onDone.
            for (auto& t : cancels) {
                auto it = active.find(static_cast<CURL*>(t->easy));
                if (it == active.end() || it->second.transfer != t) continue;
                Release(multi, it->first, *t);
                active.erase(it);
            }

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                // Finish removes the handle, after which msg is no longer valid; the result is
                // therefore passed by value.
                Finish(multi, it->second, msg->data.result);
                active.erase(it);
            }

            auto now = std::chrono::steady_clock::now();
            // Runs after the finished transfers are taken out, so one that completed in this round
            // is not reported as timed out. The timeout counts from the last byte and the deadline
            // from the start, and zero turns either off. With 30 and 120, a server sending one
            // byte every 10 seconds is never idle long enough but ends at 120.
            for (auto it = active.begin(); it != active.end();) {
                Transfer& t = *it->second.transfer;
                const double idle = t.timeout.load(), total = t.deadline.load();
                if ((idle > 0 && std::chrono::duration<double>(now - t.lastByte).count() >= idle) ||
                    (total > 0 && std::chrono::duration<double>(now - t.started).count() >= total)) {
                    t.timedOut = true;
                    Finish(multi, it->second, CURLE_OPERATION_TIMEDOUT);
                    it = active.erase(it);
                } else {
                    ++it;
                }
            }
            // Returns early on socket activity or a wakeup; the pace matters only for the time-out
            // checks.
            curl_multi_poll(multi, nullptr, 0, active.empty() ? kIdlePollMs : kPollMs, nullptr);
        }
        // Transfers still running at Stop are released without onDone.
        for (auto& [easy, entry] : active) Release(multi, easy, *entry.transfer);
    }

    CURL* Setup(EasyContext& ctx, const std::shared_ptr<Transfer>& t) {
        CURL* easy = curl_easy_init();
        if (!easy) return nullptr;
        ctx.transfer = t.get();
        ctx.shared = t;
        ctx.trust = &m_Trust;
        ctx.errorBuffer[0] = '\0';
        curl_slist* list = nullptr;
        // curl does not copy this list, so it is kept in headerList and freed only in Release.
        for (const auto& line : t->headerLines) list = curl_slist_append(list, line.c_str());
        curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals, which do not mix with a program of several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        if (!t->caFile.empty()) {
#ifdef ENGINE_CURL_KNOWS_CA_DEFAULTS
            // AddExtraCa copies the system's certificates in from a parsed set instead.
            m_Trust.SetPaths(DefaultCaInfo(easy, CURLINFO_CAINFO), DefaultCaInfo(easy, CURLINFO_CAPATH));
            curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
#endif
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, AddExtraCa);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &ctx);
            // Nothing trusted through the extra file may serve a later transfer without it:
            // no shared trust store, no kept connection, no resumable session.
#if LIBCURL_VERSION_NUM >= 0x075700
            curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        }
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, ctx.errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ctx);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &ctx);
        t->easy = easy;
        t->headerList = list;
        // Both clocks start here, so a server that never answers counts as idle from the
        // beginning.
        t->lastByte = t->started = std::chrono::steady_clock::now();
        return easy;
    }

    // The order matters: the handle leaves the multi handle before it is cleaned up, and the
    // header list is freed last because the handle refers to it until then.
    void Release(CURLM* multi, CURL* easy, Transfer& t) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(static_cast<curl_slist*>(t.headerList));
        t.easy = nullptr;
        t.headerList = nullptr;
    }

    void Finish(CURLM* multi, Active& entry, CURLcode rc) {
        auto t = entry.transfer;
        CURL* easy = static_cast<CURL*>(t->easy);
        // The response code and the error buffer have to be read before Release destroys the
        // handle.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t->code);
        // The transfer's own flags come before curl's result: a body over the limit reaches this
        // point as a mere write error, which would hide the reason.
        if (t->timedOut) {
            t->error = "Request timeout";
        } else if (t->tooLarge) {
            t->error = "Response larger than the limit of " + std::to_string(t->maxBytes) + " bytes";
        } else if (rc != CURLE_OK) {
            // The buffer holds curl's more detailed message but can be empty, in which case the
            // general text for the code is used.
            t->error = entry.context->errorBuffer[0] ? entry.context->errorBuffer : curl_easy_strerror(rc);
            t->partial = rc == CURLE_PARTIAL_FILE;
        } else {
            t->transportOk = true;
        }
        Release(multi, easy, *t);
        if (t->cancelled.load()) return;
        Publish(t);
    }

    void Publish(const std::shared_ptr<Transfer>& t) {
        // Runs on the worker thread, so a slow step holds up the other transfers. An exception
        // leaving the thread would end the program; caught here, it is logged and onDone still
        // follows.
        if (t->workerStep && t->transportOk) {
            try {
                t->workerStep(*t);
            } catch (const std::exception& e) {
                Log::Exception(e);
            } catch (...) {
                Log::Error("Unknown exception in a request's worker step");
            }
        }
        // The captured shared pointer keeps the transfer alive until the main thread gets to it.
        MainThread::Post([t] {
            if (t->onDone) t->onDone(*t);
        });
    }

    // Guards m_Multi, m_Stop, m_Thread and the two queues.
    std::mutex m_Lock;
    SystemTrust m_Trust;  // worker thread while it runs
    CURLM* m_Multi = nullptr;
    bool m_Stop = false;
    std::thread m_Thread;
    std::vector<std::shared_ptr<Transfer>> m_Adds;
    std::vector<std::shared_ptr<Transfer>> m_Cancels;
};

Worker& TheWorker() {
    // Created at the first call; its destructor stops the thread at exit.
    static Worker worker;
    return worker;
}

}  // namespace

void Submit(std::shared_ptr<Transfer> transfer) {
    TheWorker().Submit(std::move(transfer));
}

void Cancel(const std::shared_ptr<Transfer>& transfer) {
    TheWorker().Cancel(transfer);
}

void StopWorker() {
    TheWorker().Stop();
}

}  // namespace engine::http::detail
