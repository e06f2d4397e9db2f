/*
 * Runs one bundle request from start to finished state. A cached version is opened in a posted
 * main-thread call; otherwise an HTTP transfer streams its body through a Job shared by the
 * request and the transfer's callbacks. The worker step closes the part file, checks length,
 * status and checksum, and moves a versioned file into the cache. The HTTP completion then runs
 * OnDownloaded, which turns the Job's flags into a bundle or an error. Once m_Done is set, later
 * callbacks change nothing.
 */
#include "engine/bundles/bundle_request.h"

#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/bundles/cache.h"
#include "engine/net/http_request.h"
#include "engine/net/transfer.h"

namespace engine::bundles {
namespace {

const char* const kAborted = "Request aborted";

// Checksums a body held in memory; streamed bodies get theirs piece by piece in Job::Write.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // zlib takes a uInt length, which can be narrower than size_t, so the data goes in pieces
        // of at most 1 GiB: 2.5 GiB is fed as 1, 1 and 0.5.
        auto piece = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        left -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace

// Written by the network worker after the transfer, read on the main thread once the result is published.
// Every body is streamed to a part file, so memory stays flat however large
// the bundle. With a version the file is renamed into the cache entry when
// complete; without one the loaded bundle reads it and deletes it when released.
struct Request::Job {
    std::filesystem::path cachePath;  // empty: no version
    std::filesystem::path partPath;   // empty: the body stays in memory (the part file cannot be written)
    std::ofstream part;
    bool writeFailed = false;
    std::uint32_t crc = 0;
    uLong runningCrc = crc32(0L, Z_NULL, 0);
    bool crcOk = true;
    // While false, the destructor deletes the part file, so set it only once the file has a new
    // place or owner.
    bool stored = false;  // renamed into the cache, or handed to the bundle
    bool complete = false;  // the part file holds the whole body

    bool Write(const std::uint8_t* data, std::size_t size) {
        // A wanted checksum of 0 means no test, so the running one is not computed then.
        if (crc != 0) runningCrc = crc32(runningCrc, data, static_cast<uInt>(size));
        part.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        writeFailed = !part;
        return !writeFailed;
    }
    // A transfer that ended any other way leaves no part file behind.
    ~Job() {
        // Closed before the removal, since some platforms refuse to delete an open file.
        if (part.is_open()) part.close();
        std::error_code ec;
        if (!partPath.empty() && !stored) std::filesystem::remove(partPath, ec);
    }
};

namespace {
// The process-wide counter keeps two downloads of the same target from writing into one file: the
// first gets ".part0", the next ".part1". The suffix is added to the target's own path, so the
// later rename stays within one folder.
std::filesystem::path PartPathFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> s_Counter{0};
    auto part = target;
    part += ".part" + std::to_string(s_Counter.fetch_add(1));
    return part;
}
}  // namespace

std::shared_ptr<Request> Request::Get(const std::string& url, Hash128 version, std::uint32_t crc) {
    // Start runs after the shared_ptr exists because it uses weak_from_this, which would still be
    // empty inside the constructor.
    std::shared_ptr<Request> request(new Request(url, version, crc));
    request->Start();
    return request;
}

Request::Request(std::string url, Hash128 version, std::uint32_t crc)
    : m_Url(std::move(url)), m_Version(version), m_Crc(crc) {}

Request::~Request() {
    Dispose();
}

void Request::SetTimeout(float seconds) {
    // Kept as well as forwarded: while a cached version waits to be opened there is no HTTP
    // request yet, and StartDownload applies the value if that entry turns out damaged.
    m_Timeout = seconds;
    if (m_Http) m_Http->SetTimeout(seconds);
}

void Request::SetDeadline(float seconds) {
    m_Deadline = seconds;
    if (m_Http) m_Http->SetDeadline(seconds);
}

void Request::Start() {
    if (Cache::IsVersionCached(m_Url, m_Version)) {
        // Posted rather than run here, so Get returns before the request is done. The weak pointer
        // lets the caller drop the request in the meantime.
        std::weak_ptr<Request> self = weak_from_this();
        MainThread::Post([self] {
            if (auto r = self.lock()) r->ServeFromCache();
        });
        return;
    }
    StartDownload();
}

void Request::ServeFromCache() {
    // Abort or Dispose may have ended the request between the post and this call.
    if (m_Done) return;
    auto path = Cache::PathOf(m_Url, m_Version);
    if (!(m_Bundle = Bundle::OpenFile(path, Cache::NameOf(m_Url), path.string()))) {
        // A damaged cache entry is dropped and the bundle fetched again.
        Log::Warning("Bundle cache: dropping damaged " + path.string());
        std::error_code ec;
        std::filesystem::remove(path, ec);
        StartDownload();
        return;
    }
    // No HTTP exchange took place; a cache hit reports the success code itself.
    m_Code = 200;
    m_Done = true;
}

void Request::StartDownload() {
    m_Http = http::Request::Get(m_Url);
    m_Http->SetTimeout(m_Timeout);
    m_Http->SetDeadline(m_Deadline);
    auto job = std::make_shared<Job>();
    job->crc = m_Crc;
    m_Job = job;
    if (m_Version.IsValid()) job->cachePath = Cache::PathOf(m_Url, m_Version);
    // Without a version the part file gets a folder of its own under the cache root, apart from
    // the versioned entries.
    job->partPath = PartPathFor(m_Version.IsValid() ? job->cachePath
                                                    : Cache::Root() / "unversioned" / Cache::NameOf(m_Url));
    std::error_code dirError;
    std::filesystem::create_directories(job->partPath.parent_path(), dirError);
    job->part.open(job->partPath, std::ios::binary | std::ios::trunc);
    if (!job->part) {
        Log::Error("Bundle cache: cannot write " + job->partPath.string());
        // Clearing both paths switches to the in-memory route: no sink is set, the body collects
        // in the transfer, and OnDownloaded opens it from there. The bundle still loads but is not
        // cached.
        job->partPath.clear();
        job->cachePath.clear();
    } else {
        m_Http->SetBodySink([job](const std::uint8_t* data, std::size_t size) { return job->Write(data, size); });
    }
    // The step holds the Job by shared_ptr, so the Job outlives a request that is released while
    // the worker still uses it.
    m_Http->SetWorkerStep([job](http::detail::Transfer& t) {
        auto expected = t.expected.load();
        if (!job->partPath.empty()) {
            // Closing flushes the last buffered bytes, so part.fail() below also catches an error
            // that shows only at that point.
            job->part.close();
            // A negative expected length means it is unknown, and then any length counts as
            // complete. With 1000 expected and 600 received the step returns and nothing is
            // stored.
            bool complete = expected < 0 || t.received.load() == expected;
            if (!complete || t.code >= 400 || job->writeFailed || job->part.fail()) return;
            // Tested before the rename, so a body with the wrong checksum never becomes a cache
            // entry.
            if (job->crc != 0 && static_cast<std::uint32_t>(job->runningCrc) != job->crc) {
                job->crcOk = false;
                return;
            }
            job->complete = true;
            // Without a version the file stays where it is; stored remains false until
            // OnDownloaded hands it to a bundle.
            if (job->cachePath.empty()) return;
            std::error_code ec;
            std::filesystem::rename(job->partPath, job->cachePath, ec);
            if (ec) {
                Log::Error("Bundle cache: cannot store " + job->cachePath.string() + ": " + ec.message());
                return;
            }
            job->stored = true;
            return;
        }
        bool complete = expected < 0 || static_cast<std::int64_t>(t.body.size()) == expected;
        if (!complete || t.code >= 400) return;
        if (job->crc != 0 && Crc32(t.body) != job->crc) job->crcOk = false;
    });
    // The callback is kept by m_Http, which this request owns; a strong pointer here would form a
    // cycle and keep both alive.
    std::weak_ptr<Request> self = weak_from_this();
    m_Http->Completed += [self](http::Request&) {
        if (auto r = self.lock()) r->OnDownloaded();
    };
    m_Http->Send();
}

void Request::OnDownloaded() {
    if (m_Done) return;
    const http::Request& h = *m_Http;
    m_Code = h.ResponseCode();
    m_Received = h.DownloadedBytes();
    m_Expected = h.ExpectedBytes();
    // With 1000 declared and 600 received this is true, and Progress() stays at 0.6. It also
    // implies m_Expected is at least 1, so the division there is never by zero.
    bool shortTransfer = m_Expected >= 0 && static_cast<std::int64_t>(m_Received) < m_Expected &&
                         (h.IsPartial() || h.Result() == http::Result::Success);
    if (shortTransfer) {
        Log::Warning("Bundle download incomplete: " + m_Url + " (" + std::to_string(m_Received) + "/" +
                     std::to_string(m_Expected) + " bytes)");
        m_Short = true;
        End("");
        return;
    }
    if (h.Result() != http::Result::Success) {
        End(h.Error());
        return;
    }
    // Must come before the storage tests: a mismatch also leaves stored and complete false and
    // would otherwise be reported as a storage error.
    if (!m_Job->crcOk) {
        Log::Error("Bundle " + m_Url + " failed its CRC check");
        End("CRC mismatch");
        return;
    }
    if (!m_Job->cachePath.empty() && !m_Job->stored) {
        End("Cannot store bundle");
        return;
    }
    if (m_Job->cachePath.empty() && !m_Job->partPath.empty()) {
        if (!m_Job->complete) {
            End("Cannot store bundle");
            return;
        }
        // An unversioned download is read from its part file, which goes with the bundle.
        if ((m_Bundle = Bundle::OpenFile(m_Job->partPath, Cache::NameOf(m_Url), m_Url))) {
            m_Bundle->RemoveFileWhenReleased(m_Job->partPath);
            // Ownership passes to the bundle here; without this the Job's destructor would delete
            // the file the bundle reads from.
            m_Job->stored = true;
        }
    } else {
        m_Bundle = m_Job->stored ? Bundle::OpenFile(m_Job->cachePath, Cache::NameOf(m_Url), m_Url)
                                 : Bundle::Open(m_Http->TakeData(), Cache::NameOf(m_Url), m_Url);
    }
    if (!m_Bundle) {
        // Only a versioned file can be stored at this point. Dropping it keeps a later request
        // from being served the same unreadable entry; an unversioned part file is left to the
        // Job's destructor.
        if (m_Job->stored) {
            std::error_code ec;
            std::filesystem::remove(m_Job->cachePath, ec);
        }
        End("Invalid bundle data");
        return;
    }
    End("");
}

void Request::End(std::string error) {
    m_Error = std::move(error);
    m_Done = true;
}

float Request::Progress() const {
    if (m_Done) {
        if (!m_Short) return 1.0f;
        return static_cast<float>(static_cast<double>(m_Received) / static_cast<double>(m_Expected));
    }
    return m_Http ? m_Http->DownloadProgress() : 0.0f;
}

std::uint64_t Request::DownloadedBytes() const {
    // After the end this is the count saved by OnDownloaded; it stays 0 for a request served from
    // the cache.
    if (m_Done) return m_Received;
    return m_Http ? m_Http->DownloadedBytes() : 0;
}

std::string Request::GetResponseHeader(const std::string& name) const {
    return m_Http ? m_Http->GetResponseHeader(name) : std::string();
}

void Request::Abort() {
    if (m_Done) return;
    if (m_Http && !m_Http->IsDone()) {
        m_Http->Abort();  // its completion ends this request
        if (m_Done) return;
    }
    // Reached when no transfer is running, such as while ServeFromCache is still queued, or when
    // the abort did not end the request at once.
    End(kAborted);
}

void Request::Dispose() {
    // The transfer is stopped before the Job is let go. m_Bundle is left alone, and the result of
    // a finished request is not overwritten.
    if (m_Http) m_Http->Dispose();
    m_Http.reset();
    m_Job.reset();  // a part file that went to no bundle goes with it
    if (!m_Done) End(kAborted);
}

}  // namespace engine::bundles
