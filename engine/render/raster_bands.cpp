/*
 * Records triangles, quads, lines and clears as commands, then replays the list in horizontal
 * bands on several threads. The Keep functions append to the recording that Begin opened on the
 * calling thread, and a false result leaves the drawing to the caller. Flush hands the list to the
 * pool, whose workers and the calling thread take bands from a shared counter until none remain.
 * Each band runs the ordinary draw calls with a per-thread row range set, which Current reports.
 * Flush returns only after every worker has reported in, so the list can then be cleared and
 * refilled.
 */
#include "engine/render/raster_bands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/static_reset.h"

namespace engine::raster::bands {
namespace {

enum class Kind { Triangle, Quad, Line, Clear };

struct Command {
    Kind kind;
    int rowMin, rowMax;  // rows the draw can touch, inclusive
    std::array<Vertex, 4> v;
    Paint paint;
    Color32 clear;
};

struct Recording {
    Surface target;
    std::vector<Command> commands;  // kept across frames: no allocation once warm
};

// Only the thread that opened a recording keeps draws; replaying threads draw.
thread_local Recording* t_Recording = nullptr;
thread_local Rows t_Rows;

int g_Threads = 1;
Recording g_Recording;

// Converting an out-of-range float to int is undefined, so huge values are clamped first. Both
// limits leave room for the callers' one-row margin without overflow.
int RowOf(float y) {
    if (!std::isfinite(y)) return y > 0 ? INT_MAX / 2 : -INT_MAX / 2;
    return static_cast<int>(std::clamp(std::floor(y), -1.0e9f, 1.0e9f));
}

void Replay(const Recording& r, Rows rows) {
    t_Rows = rows;
    for (const Command& c : r.commands) {
        // rowMax is inclusive and rows.end is not: for rows 405 to 540, a draw starting at row 540
        // is skipped and one ending at row 405 is replayed.
        if (c.rowMax < rows.begin || c.rowMin >= rows.end) continue;
        switch (c.kind) {
            case Kind::Triangle:
                DrawTriangle(r.target, c.v[0], c.v[1], c.v[2], c.paint);
                break;
            case Kind::Quad:
                DrawQuad(r.target, c.v, c.paint);
                break;
            case Kind::Line:
                DrawLine(r.target, c.v[0], c.v[1], c.paint);
                break;
            case Kind::Clear:
                Clear(r.target, c.clear);
                break;
        }
    }
    // The thread that called Flush replays bands too, so its later direct draws need the full
    // range back.
    t_Rows = Rows{};
}

// Worker threads made once and parked between replays.
class Pool {
public:
    ~Pool() { Stop(); }

    void Run(const Recording& r, int threads) {
        Start(threads - 1);
        const int height = r.target.height;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Job = &r;
            // Two bands per thread let one that finishes early take more work; the height limit
            // keeps every band at least one row tall.
            m_Bands = std::min(height, threads * 2);
            m_Next.store(0);
            // Counts workers, not bands. Even a worker that got no band must report, so none can
            // still be reading the job when Run returns.
            m_Pending = static_cast<int>(m_Threads.size());
            ++m_Generation;
        }
        m_Wake.notify_all();
        Work();
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [&] { return m_Pending == 0; });
        m_Job = nullptr;
    }

    // Call only between replays: a worker that sees m_Stopping exits without lowering m_Pending,
    // and Run would wait forever.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        for (auto& t : m_Threads) t.join();
        m_Threads.clear();
        m_Stopping = false;
    }

private:
    void Start(int workers) {
        if (static_cast<int>(m_Threads.size()) == workers) return;
        Stop();
        // Started before the job's generation is raised, so each sees it as new.
        const std::uint64_t now = m_Generation;
        // A thread reading m_Generation for itself might start after Run raised it, miss the job
        // and never report.
        for (int i = 0; i < workers; ++i) m_Threads.emplace_back([this, now] { Loop(now); });
    }

    void Loop(std::uint64_t seen) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [&] { return m_Stopping || m_Generation != seen; });
                if (m_Stopping) return;
                seen = m_Generation;
            }
            Work();
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (--m_Pending == 0) m_Done.notify_one();
        }
    }

    void Work() {
        const Recording& r = *m_Job;
        const int height = r.target.height;
        // Neighbouring bands share a boundary, so no row is lost or drawn twice. With height 10
        // and 8 bands, band 2 is rows [2, 3) and band 3 is [3, 5).
        for (int band; (band = m_Next.fetch_add(1)) < m_Bands;)
            Replay(r, Rows{height * band / m_Bands, height * (band + 1) / m_Bands});
    }

    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Done;
    std::uint64_t m_Generation = 0;
    int m_Pending = 0;
    int m_Bands = 0;
    std::atomic<int> m_Next{0};
    const Recording* m_Job = nullptr;
    bool m_Stopping = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

ENGINE_STATIC_RESET([] { Shutdown(); });

bool Keep(const Surface& target, Kind kind, int rowMin, int rowMax, const std::array<Vertex, 4>& v,
          const Paint& paint, Color32 clear) {
    Recording* r = t_Recording;
    if (!r || target.pixels != r->target.pixels || target.width != r->target.width ||
        target.height != r->target.height)
        return false;
    r->commands.push_back(Command{kind, rowMin, rowMax, v, paint, clear});
    return true;
}

}  // namespace

void SetThreadCount(int threads) {
    g_Threads = std::clamp(threads, 1, 64);
}

int ThreadCount() {
    return g_Threads;
}

void Begin(const Surface& target) {
    // A Begin inside an open recording changes nothing: the first target stays, and the first End
    // closes it.
    if (g_Threads <= 1 || t_Recording || !target.pixels || target.height <= 1) return;
    g_Recording.target = target;
    g_Recording.commands.clear();
    t_Recording = &g_Recording;
}

void Flush() {
    Recording* r = t_Recording;
    if (!r || r->commands.empty()) return;
    t_Recording = nullptr;  // the replay draws, it keeps nothing
    ThePool().Run(*r, g_Threads);
    r->commands.clear();
    t_Recording = r;
}

void End() {
    Flush();
    t_Recording = nullptr;
}

void Shutdown() {
    ThePool().Stop();
}

const Rows& Current() {
    return t_Rows;
}

bool KeepTriangle(const Surface& target, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Paint& paint) {
    if (!t_Recording) return false;
    // The range only decides which bands skip the draw, so a spare row each side is harmless.
    // Corners from y 10.2 to 20.7 give 9 to 21.
    const int lo = RowOf(std::min({a.y, b.y, c.y})) - 1, hi = RowOf(std::max({a.y, b.y, c.y})) + 1;
    return Keep(target, Kind::Triangle, lo, hi, {a, b, c, Vertex{}}, paint, {});
}

bool KeepQuad(const Surface& target, const std::array<Vertex, 4>& q, const Paint& paint) {
    if (!t_Recording) return false;
    const int lo = RowOf(std::min({q[0].y, q[1].y, q[2].y, q[3].y})) - 1,
              hi = RowOf(std::max({q[0].y, q[1].y, q[2].y, q[3].y})) + 1;
    return Keep(target, Kind::Quad, lo, hi, q, paint, {});
}

bool KeepLine(const Surface& target, const Vertex& a, const Vertex& b, const Paint& paint) {
    if (!t_Recording) return false;
    const int lo = RowOf(std::min(a.y, b.y)) - 1, hi = RowOf(std::max(a.y, b.y)) + 1;
    return Keep(target, Kind::Line, lo, hi, {a, b, Vertex{}, Vertex{}}, paint, {});
}

bool KeepClear(const Surface& target, Color32 color) {
    if (!t_Recording) return false;
    // The widest range puts the clear in every band, in order with the other draws.
    return Keep(target, Kind::Clear, INT_MIN, INT_MAX, {}, Paint{}, color);
}

}  // namespace engine::raster::bands
