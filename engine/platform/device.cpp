/*
 * Reads hardware and system facts from the C++ library, sysconf, uname and files under /sys, /proc
 * and /etc. Nothing is cached, so each call asks the host again, and a fact that cannot be read
 * becomes a plain fallback value instead of an exception.
 */
#include "engine/platform/device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace engine {

namespace {

std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string OsReleaseName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        // 12 is the length of "PRETTY_NAME=". Surrounding double quotes are removed only as a
        // pair.
        std::string value = line.substr(12);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

}  // namespace

int Device::ProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; callers get at least 1.
    return n ? static_cast<int>(n) : 1;
}

int Device::ProcessorFrequencyMHz() {
    // stol and stod throw on text that is not a number; the handler below turns that into 0.
    try {
        const std::string khz = FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        // The file gives kHz, so 3600000 becomes 3600. When it is missing or empty, the first
        // usable "cpu MHz" line of /proc/cpuinfo is taken.
        if (!khz.empty()) return static_cast<int>(std::stol(khz) / 1000);
        std::ifstream in("/proc/cpuinfo");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("cpu MHz", 0) != 0) continue;
            const auto colon = line.find(':');
            if (colon != std::string::npos) return static_cast<int>(std::stod(line.substr(colon + 1)));
        }
    } catch (const std::exception&) {
    }
    return 0;
}

std::string Device::OperatingSystem() {
    utsname u{};
    std::string kernel =
        uname(&u) == 0 ? std::string(u.sysname) + " " + u.release + " " + u.machine : "Linux";
    const std::string name = OsReleaseName();
    return name.empty() ? kernel : name + " (" + kernel + ")";
}

int Device::SystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Multiplied as long long so the byte count fits: 4194304 pages of 4096 bytes give 16384 MB.
    return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}

int Device::GraphicsMemoryMB() {
    return 0;
}

std::string Device::Model() {
    std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    // A vendor without a product name is not used.
    if (product.empty()) return "PC";
    return vendor.empty() ? product : vendor + " " + product;
}

}  // namespace engine
