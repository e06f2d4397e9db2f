#pragma once
// Download of a bundle by address. With a version (a valid Hash128) the bundle
// is kept in the cache after a complete transfer, and a cached version is
// served from disk without network. Progress and completion change at frame starts.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/bundles/bundle.h"
#include "engine/bundles/hash128.h"

namespace engine::http {
class Request;
}

namespace engine::bundles {

class Request : public std::enable_shared_from_this<Request> {
public:
    // Starts at once. crc 0 skips the checksum test.
    static std::shared_ptr<Request> Get(const std::string& url, Hash128 version = {}, std::uint32_t crc = 0);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Seconds without any byte received before the request fails; 0 waits for ever.
    void SetTimeout(float seconds);
    // Seconds from the start before the download fails however the bytes still come; 0 has none.
    void SetDeadline(float seconds);
    const std::string& Url() const { return m_Url; }
    // Received ÷ Content-Length while running; 1 when done, except after a
    // transfer that ended short of the declared length.
    float Progress() const;
    bool IsDone() const { return m_Done; }
    long ResponseCode() const { return m_Code; }
    // Empty on success and for a short transfer (done, Progress() below 1, no bundle).
    const std::string& Error() const { return m_Error; }
    std::uint64_t DownloadedBytes() const;
    std::string GetResponseHeader(const std::string& name) const;
    // Unset until done, and after any failure.
    Ref<Bundle> GetBundle() const { return Ref<Bundle>(m_Bundle); }
    void Abort();
    // Stops a running transfer and releases the request; a bundle already handed out stays loaded.
    void Dispose();

private:
    struct Job;
    Request(std::string url, Hash128 version, std::uint32_t crc);
    void Start();
    void StartDownload();
    void ServeFromCache();
    void OnDownloaded();
    void End(std::string error);

    std::string m_Url;
    Hash128 m_Version;
    std::uint32_t m_Crc = 0;
    float m_Timeout = 0;
    float m_Deadline = 0;
    std::shared_ptr<http::Request> m_Http;
    std::shared_ptr<Job> m_Job;
    std::shared_ptr<Bundle> m_Bundle;
    bool m_Done = false;
    bool m_Short = false;
    long m_Code = 0;
    std::string m_Error;
    std::uint64_t m_Received = 0;
    std::int64_t m_Expected = -1;
};

}  // namespace engine::bundles
