// ToneMap_Ex.dll: the text binariser over the source area, written with 1 for white.

#include <algorithm>
#include <atomic>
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

// A tall area is cut into stretches of rows that threads binarise side by side, as many as the
// processor runs at once, up to this many. A stretch first reads the rows above it again, as a
// band of a page does, so it comes out as that part of the whole area would; a stretch is kept
// at least twice as long as those rows, so that reading them again costs less than the stretch
// itself (a page at 300 dpi takes eight).
constexpr int kMostThreads = 8;
constexpr int kStretchPerContext = 2;
// Rows of text and rows of paper differ in cost by two or more, and threads start one after
// another, so stretches of equal length end at different times: a thread with no stretch left to
// begin takes the far part of the stretch with the most rows left, and reads the rows above that
// part first. Reading a row above costs about as much as binarising this share of a row, a row
// read for the scale of the print this share, and the part taken must save at least this many
// rows.
constexpr int kPrimeCostPercent = 55;
constexpr int kScaleCostPercent = 5;
constexpr int kLeastRowsSaved = 16;

/// Binarisers made ahead, not yet used: the threads of a call would otherwise all make theirs at
/// its start, and their memory requests wait on one another. A thread that is done while others
/// still work makes one for the next call; at most `kMostThreads` are kept, of the width and
/// level last asked for.
class Spares {
public:
    using Binarizer = std::unique_ptr<qx::imaging::TextBinarizer>;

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

    void MakeOne(int width, int level) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (width == m_width && level == m_level && m_kept.size() >= kMostThreads) return;
        }
        Binarizer text = Make(width, level);
        std::lock_guard<std::mutex> hold(m_lock);
        if (width != m_width || level != m_level) {
            m_kept.clear();
            m_width = width;
            m_level = level;
        }
        if (m_kept.size() < kMostThreads) m_kept.push_back(std::move(text));
    }

private:
    static Binarizer Make(int width, int level) {
        return std::make_unique<qx::imaging::TextBinarizer>(width,
                                                            qx::imaging::TableBinaOptions(level));
    }

    std::mutex m_lock;
    std::vector<Binarizer> m_kept;
    int m_width = 0, m_level = 0;
};

Spares& KeptSpares() {
    static Spares spares;
    return spares;
}

struct Area {
    const TableBinaSource& src;
    const TableBinaDestination& dst;
    int level;
};

/// Rows [next, end) of the area, left to the thread that binarises them in order; `end` may
/// only come down (another thread takes the rows beyond), and only that thread moves `next`.
struct Stretch {
    std::mutex lock;
    int next = 0, end = 0;
};

class Stretches {
public:
    Stretches(const Area& area, int count)
        : m_area(area), m_stretches(static_cast<std::size_t>(count)) {
        const qx::imaging::TextBinarizer text(1, qx::imaging::TableBinaOptions(area.level));
        m_primeCost =
            (text.ContextRows() * kPrimeCostPercent + text.ScaleRows() * kScaleCostPercent) / 100;
        const long long rows = area.src.nHeight;
        for (int k = 0; k < count; ++k) {
            m_stretches[k].next = static_cast<int>(rows * k / count);
            m_stretches[k].end = static_cast<int>(rows * (k + 1) / count);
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
                if (own == nullptr) ++m_working;
                own = &m_stretches[k];
                Binarise(*own);
            }
            // A stretch of its own, done, holds the parts it takes from the others.
            if (own == nullptr) return;
            while (TakeFarPart(*own)) Binarise(*own);
            // Out of the way of the last thread still at work, which the call waits for.
            if (--m_working > 0) MakeSpare();
        } catch (...) {
            m_failed = true;
        }
    }

private:
    void Binarise(Stretch& stretch) {
        int first;
        {
            std::lock_guard<std::mutex> hold(stretch.lock);
            first = stretch.next;
        }
        const TableBinaSource& src = m_area.src;
        const Spares::Binarizer binarizer = KeptSpares().Take(src.nWidth, m_area.level);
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
        const std::size_t rowBytes = (static_cast<std::size_t>(src.nWidth) + 7) / 8;
        for (;;) {
            int y;
            {
                std::lock_guard<std::mutex> hold(stretch.lock);
                if (stretch.next >= stretch.end) return;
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
    }

    /// A binariser for the next call; one that cannot be had is not kept, and this call's rows
    /// are done all the same.
    void MakeSpare() noexcept {
        try {
            KeptSpares().MakeOne(m_area.src.nWidth, m_area.level);
        } catch (...) {
        }
    }

    /// Takes into `own` (which is done) the far part of the stretch with the most rows left,
    /// so that both end about together; false when none has enough left to be worth it.
    bool TakeFarPart(Stretch& own) {
        for (;;) {
            Stretch* victim = nullptr;
            int most = 0;
            for (Stretch& s : m_stretches) {
                std::lock_guard<std::mutex> hold(s.lock);
                if (&s != &own && s.end - s.next > most) {
                    most = s.end - s.next;
                    victim = &s;
                }
            }
            if (victim == nullptr || (most - m_primeCost) / 2 < kLeastRowsSaved) return false;
            int from, to;
            {
                std::lock_guard<std::mutex> hold(victim->lock);
                const int left = victim->end - victim->next;
                if ((left - m_primeCost) / 2 < kLeastRowsSaved) continue;  // taken meanwhile
                // The stretch's thread goes on to `from`; this one primes, then does the rest.
                from = victim->next + (left + m_primeCost) / 2;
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
    int m_primeCost = 0;  // in rows binarised
    std::atomic<int> m_begun{0};
    std::atomic<int> m_working{0};  // threads that have begun a stretch and are not done
    std::atomic<bool> m_failed{false};
};

/// How many threads the area's rows are shared among.
int ThreadsFor(const TableBinaSource& src, int level, int threads) {
    const int context =
        qx::imaging::TextBinarizer(1, qx::imaging::TableBinaOptions(level)).ContextRows();
    const int byLength = src.nHeight / std::max(1, kStretchPerContext * context);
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
    Stretches stretches(area, ThreadsFor(src, level, threads));
    pool.Share([&] { stretches.Work(); }, stretches.Count() - 1);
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
