// ToneMap_Ex.dll: the text binariser over the source area, written with 1 for white.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Bands.h"
#include "Pool.h"
#include "imaging/TextBinarize.h"
#include "tonemap/ToneMap_Ex.h"

namespace qx::tonemap {

namespace {

using Clock = std::chrono::steady_clock;

// A tall area is cut into stretches of rows that threads binarise side by side, as many as the
// processor runs at once, up to this many. A stretch first reads the rows above it again, as a
// band of a page does, so it comes out as that part of the whole area would; a stretch is kept
// at least twice as long as those rows, so that reading them again costs less than the stretch
// itself (a page at 300 dpi takes eight).
constexpr int kMostThreads = 8;
constexpr int kStretchPerContext = 2;
// Reading the rows above a stretch costs about as much as binarising this share of a row, and a
// row read for the scale of the print this share, until a call has measured it. What it costs
// depends on the page: on plain paper a row binarised costs little more than a row read, on a page
// of print nearly twice as much.
constexpr int kPrimeCostPercent = 55;
constexpr int kScaleCostPercent = 5;
// The first stretch reads no rows above the area and has that much more of its rows. Rows of
// text and rows of paper still differ in cost, and threads start one after another, so stretches
// end at different times: a thread with no stretch left to begin takes the far part of the
// stretch with the most rows left, and reads the rows above that part first, where the part taken
// saves at least this many rows.
constexpr int kLeastRowsSaved = 16;
// The rows that a stretch has binarised tell what its rows cost once there are this many.
constexpr int kLeastRowsTimed = 16;
// Stretches are written row by row by their own threads: each lies on a cache line of its own.
constexpr std::size_t kCacheLine = 64;

/// Binarisers made ahead, not yet used, and used ones not yet freed: the threads of a call would
/// otherwise all make theirs at its start, their memory requests waiting on one another, and free
/// them at its end. The threads that helped a call make the next call's and free the last ones
/// once it is done. At most `kKept` are kept, of the width and level last asked for.
class Spares {
public:
    using Binarizer = std::unique_ptr<qx::imaging::TextBinarizer>;
    static constexpr std::size_t kKept = kMostThreads + 2;  // two for the far parts taken

    Binarizer Take(int width, int level) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (width == m_width && level == m_level && !m_kept.empty()) {
                Binarizer text = std::move(m_kept.back());
                m_kept.pop_back();
                return text;
            }
        }
        return Make(width, level);
    }

    /// Leaves `used` to be freed later; one too many is freed here (a call that no helper shares
    /// leaves its binariser, and nobody tidies after it).
    void Discard(Binarizer used) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_used.size() < kKept) m_used.push_back(std::move(used));
    }

    /// Frees the binarisers used, then makes up to `count` for the next call; false when none
    /// could be had. Does not throw.
    void Tidy(int width, int level, int count) noexcept {
        std::vector<Binarizer> used;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            used.swap(m_used);
        }
        used.clear();
        try {
            for (int k = 0; k < count && MakeOne(width, level); ++k) {
            }
        } catch (...) {
            // A binariser that cannot be had is not kept; the next call makes its own.
        }
    }

private:
    /// False when enough are kept.
    bool MakeOne(int width, int level) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (width == m_width && level == m_level && m_kept.size() >= kKept) return false;
        }
        Binarizer text = Make(width, level);
        std::lock_guard<std::mutex> hold(m_lock);
        if (width != m_width || level != m_level) {
            m_kept.clear();
            m_width = width;
            m_level = level;
        }
        if (m_kept.size() >= kKept) return false;
        m_kept.push_back(std::move(text));
        return true;
    }

    static Binarizer Make(int width, int level) {
        return std::make_unique<qx::imaging::TextBinarizer>(width,
                                                            qx::imaging::TableBinaOptions(level));
    }

    std::mutex m_lock;
    std::vector<Binarizer> m_kept, m_used;
    int m_width = 0, m_level = 0;
};

Spares& KeptSpares() {
    static Spares spares;
    return spares;
}

/// How many rows above a row count for the binariser at `level`, and how many above those tell
/// the scale of the print; asked of a binariser once per level.
struct Reach {
    int context = 0, scale = 0;
};

Reach ReachOf(int level) {
    constexpr int kLevels = 101;                               // -50 .. 50
    static std::atomic<int> context[kLevels], scale[kLevels];  // one more than the rows; 0 unknown
    const std::size_t at = static_cast<std::size_t>(std::clamp(level, -50, 50) + 50);
    if (context[at].load(std::memory_order_acquire) == 0) {
        const qx::imaging::TextBinarizer text(1, qx::imaging::TableBinaOptions(level));
        scale[at].store(text.ScaleRows() + 1, std::memory_order_relaxed);
        context[at].store(text.ContextRows() + 1, std::memory_order_release);
    }
    return {context[at].load(std::memory_order_acquire) - 1,
            scale[at].load(std::memory_order_relaxed) - 1};
}

/// What reading the rows above a stretch cost in the last call, in rows binarised; 0 before any
/// call has measured it.
std::atomic<int> g_primeRows{0};

struct Area {
    const TableBinaSource& src;
    const TableBinaDestination& dst;
    int level;
};

/// Rows [next, end) of the area, left to the thread that binarises them in order; `end` may
/// only come down (another thread takes the rows beyond), and only that thread moves `next`.
/// Its rows from `timedFrom` on were begun at `timedSince`.
struct alignas(kCacheLine) Stretch {
    std::mutex lock;
    int next = 0, end = 0;
    int timedFrom = -1;
    Clock::time_point timedSince;
};

class Stretches {
public:
    Stretches(const Area& area, int count, const Reach& reach)
        : m_area(area), m_stretches(static_cast<std::size_t>(count)) {
        const int estimate =
            (reach.context * kPrimeCostPercent + reach.scale * kScaleCostPercent) / 100;
        const int measured = g_primeRows.load(std::memory_order_relaxed);
        m_primeCost = measured > 0 ? measured : estimate;
        // The first stretch of an area at the top of the page reads no rows above it: it takes
        // as many more rows as the others read, at most half as many again as theirs.
        const long long rows = area.src.nHeight;
        const long long extra = area.src.nTop == 0 && count > 1
                                    ? std::min<long long>(m_primeCost, rows / (2 * count))
                                    : 0;
        for (int k = 0; k < count; ++k) {
            m_stretches[k].next = k == 0 ? 0 : static_cast<int>(extra + (rows - extra) * k / count);
            m_stretches[k].end = static_cast<int>(extra + (rows - extra) * (k + 1) / count);
        }
    }
    int Count() const { return static_cast<int>(m_stretches.size()); }
    bool Failed() const { return m_failed; }

    /// The stretches not yet begun, one at a time, then the far parts of others while there are
    /// any worth taking. A thread that cannot get the memory of a binariser leaves its rows undone
    /// and sets `Failed`.
    void Work() {
        try {
            Stretch* own = nullptr;
            for (int k = m_begun++; k < Count(); k = m_begun++) {
                own = &m_stretches[k];
                Binarise(*own);
            }
            // A stretch of its own, done, holds the parts it takes from the others.
            if (own == nullptr) return;
            while (TakeFarPart(*own)) Binarise(*own);
        } catch (...) {
            m_failed = true;
        }
    }

    /// For the next call: what reading the rows above a stretch cost in this one, where it was
    /// measured.
    void KeepPrimeCost() const {
        if (m_primeRowsMeasured > 0)
            g_primeRows.store(m_primeRowsMeasured, std::memory_order_relaxed);
    }

private:
    void Binarise(Stretch& stretch) {
        const Clock::time_point begun = Clock::now();
        int first;
        {
            std::lock_guard<std::mutex> hold(stretch.lock);
            first = stretch.next;
        }
        const TableBinaSource& src = m_area.src;
        Spares::Binarizer binarizer = KeptSpares().Take(src.nWidth, m_area.level);
        qx::imaging::TextBinarizer& text = *binarizer;
        auto row = [&](int y) {
            return src.pAddr + static_cast<std::size_t>(y) * src.nScanWidth + src.nLeft;
        };
        // The rows of the page just above the stretch count too, also above the area: an area
        // cut out of a page comes out as that part of the whole page would.
        const int top = src.nTop + first, context = std::max(0, top - text.ContextRows());
        for (int y = std::max(0, context - text.ScaleRows()); y < context; ++y)
            text.PrimeScale(row(y));
        for (int y = context; y < top; ++y) text.Prime(row(y), top - 1 - y);
        const Clock::time_point primed = Clock::now();
        if (top - context == text.ContextRows()) {
            m_primeTicks += (primed - begun).count();
            ++m_primes;
        }
        {
            std::lock_guard<std::mutex> hold(stretch.lock);
            stretch.timedFrom = first;
            stretch.timedSince = primed;
        }
        const std::size_t rowBytes = (static_cast<std::size_t>(src.nWidth) + 7) / 8;
        for (;;) {
            int y;
            {
                std::lock_guard<std::mutex> hold(stretch.lock);
                if (stretch.next >= stretch.end) {
                    stretch.timedFrom = -1;
                    break;
                }
                y = stretch.next++;
            }
            // The binariser writes 1 for black, in place; the destination wants 1 for white.
            std::uint8_t* out =
                m_area.dst.pAddr + static_cast<std::size_t>(y) * m_area.dst.nScanWidth;
            text.Row(row(src.nTop + y), out);
            std::size_t i = 0;
            for (; i + 4 <= rowBytes; i += 4) {
                std::uint32_t word;
                std::memcpy(&word, out + i, 4);
                word = ~word;
                std::memcpy(out + i, &word, 4);
            }
            for (; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
        }
        KeptSpares().Discard(std::move(binarizer));
    }

    /// What reading the rows above a stretch costs in rows binarised, as far as this call has
    /// measured it: its stretches' priming against the rows of those still at work.
    int PrimeCost(Clock::time_point now) {
        const long long primes = m_primes;
        long long rows = 0;
        Clock::duration spent{};
        for (Stretch& s : m_stretches) {
            std::lock_guard<std::mutex> hold(s.lock);
            if (s.timedFrom < 0 || s.next - s.timedFrom < kLeastRowsTimed) continue;
            rows += s.next - s.timedFrom;
            spent += now - s.timedSince;
        }
        if (primes == 0 || rows == 0 || spent.count() <= 0) return m_primeCost;
        const double perRow = static_cast<double>(spent.count()) / static_cast<double>(rows);
        const double prime = static_cast<double>(m_primeTicks) / static_cast<double>(primes);
        m_primeRowsMeasured = static_cast<int>(std::min(prime / perRow, 1e6));
        return m_primeRowsMeasured;
    }

    /// Takes into `own` (which is done) the far part of the stretch with the most rows left,
    /// so that both end about together; false when none has enough left to be worth it.
    bool TakeFarPart(Stretch& own) {
        for (;;) {
            const int primeCost = PrimeCost(Clock::now());
            Stretch* victim = nullptr;
            int most = 0;
            for (Stretch& s : m_stretches) {
                std::lock_guard<std::mutex> hold(s.lock);
                if (&s != &own && s.end - s.next > most) {
                    most = s.end - s.next;
                    victim = &s;
                }
            }
            if (victim == nullptr || (most - primeCost) / 2 < kLeastRowsSaved) return false;
            int from, to;
            {
                std::lock_guard<std::mutex> hold(victim->lock);
                const int left = victim->end - victim->next;
                if ((left - primeCost) / 2 < kLeastRowsSaved) continue;  // taken meanwhile
                // The stretch's thread goes on to `from`; this one primes, then does the rest.
                from = victim->next + (left + primeCost) / 2;
                to = victim->end;
                victim->end = from;
            }
            std::lock_guard<std::mutex> hold(own.lock);
            own.next = from;
            own.end = to;
            return true;
        }
    }

    const Area& m_area;
    std::vector<Stretch> m_stretches;
    int m_primeCost = 0;  // in rows binarised, before this call measures it
    std::atomic<int> m_primeRowsMeasured{0};
    std::atomic<long long> m_primeTicks{0};  // of the stretches primed with all their rows
    std::atomic<int> m_primes{0};
    std::atomic<int> m_begun{0};
    std::atomic<bool> m_failed{false};
};

/// How many threads the area's rows are shared among.
int ThreadsFor(const TableBinaSource& src, const Reach& reach, int threads) {
    const int byLength = src.nHeight / std::max(1, kStretchPerContext * reach.context);
    return std::clamp(std::min(byLength, threads), 1, kMostThreads);
}

}  // namespace

int BinariseTable(const TableBinaSource& src, const TableBinaDestination& dst, int level,
                  int threads, Pool& pool) {
    if (src.pAddr == nullptr || dst.pAddr == nullptr || src.nWidth <= 0 || src.nHeight <= 0 ||
        src.nLeft < 0 || src.nTop < 0 || src.nWidth > 0x100000 || src.nHeight > 0x1000000) {
        return 0;
    }
    const long long rowBytes = (src.nWidth + 7) / 8;
    if (static_cast<long long>(src.nLeft) + src.nWidth > src.nScanWidth ||
        static_cast<long long>(src.nTop) + src.nHeight > src.nLines || dst.nScanWidth < rowBytes ||
        static_cast<long long>(dst.nScanWidth) * (src.nHeight - 1) + rowBytes > dst.nSize) {
        return 0;
    }
    level = std::clamp(level, -50, 50);
    const Area area{src, dst, level};
    const Reach reach = ReachOf(level);
    Stretches stretches(area, ThreadsFor(src, reach, threads), reach);
    // Once a helper is done, it frees what was used and makes binarisers for the next call, out
    // of this call's way.
    const int width = src.nWidth;
    pool.Share([&] { stretches.Work(); }, stretches.Count() - 1,
               [width, level] { KeptSpares().Tidy(width, level, 2); });
    stretches.KeepPrimeCost();
    return stretches.Failed() ? 0 : 1;
}

}  // namespace qx::tonemap

extern "C" int QX_CDECL Table_Bina_Ex(TableBinaSource source, TableBinaDestination destination,
                                      int level) {
    try {
        return qx::tonemap::BinariseTable(source, destination, level,
                                          static_cast<int>(std::thread::hardware_concurrency()),
                                          qx::tonemap::Pool::Shared());
    } catch (...) {
        return 0;
    }
}
