#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "degraded/Feed.h"
#include "degraded/Sheets.h"
#include "imaging/TextBinarize.h"

#include "Bands.h"
#include "Pool.h"
#include "render/Sheets.h"
#include "tonemap/ToneMap_Ex.h"

using namespace qx::test;

namespace {
int BlackPixels(const std::vector<std::uint8_t>& out, int width, int height, int stride) {
    int black = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            black += !((out[y * stride + x / 8] >> (7 - x % 8)) & 1);  // 1 = white
    }
    return black;
}
}  // namespace

TEST(TableBina, WritesOneForWhiteAndDarkerLevelsGiveMoreBlack) {
    // Grey paper with a soft stroke of 50 levels below it.
    Page page = RenderPaper(
        64, 40, [](int x, int) { return x >= 30 && x < 33 ? 150.0 : 200.0; }, 2, 5);
    const int stride = 8;
    std::vector<std::uint8_t> out(stride * 40);
    const TableBinaSource src{page.pixels.data(), page.stride, 40, 0, 0, 64, 40};
    const TableBinaDestination dst{out.data(), static_cast<std::int32_t>(out.size()), stride};
    ASSERT_EQ(Table_Bina_Ex(src, dst, 0), 1);
    const int normal = BlackPixels(out, 64, 40, stride);
    EXPECT_GE(normal, 3 * 38);
    EXPECT_LE(normal, 3 * 40);
    ASSERT_EQ(Table_Bina_Ex(src, dst, -50), 1);
    EXPECT_LT(BlackPixels(out, 64, 40, stride), normal);  // light: the soft stroke fades
}

TEST(TableBina, RefusesRecordsThatDoNotFit) {
    Page page(16, 4, 1, 200);
    std::vector<std::uint8_t> out(8);
    const TableBinaSource src{page.pixels.data(), 16, 4, 0, 0, 16, 4};
    EXPECT_EQ(Table_Bina_Ex(src, {out.data(), 8, 2}, 0), 1);
    EXPECT_EQ(Table_Bina_Ex(src, {out.data(), 7, 2}, 0), 0);  // destination too small
    EXPECT_EQ(Table_Bina_Ex(src, {nullptr, 8, 2}, 0), 0);
    EXPECT_EQ(Table_Bina_Ex({page.pixels.data(), 16, 4, 4, 0, 16, 4}, {out.data(), 8, 2}, 0),
              0);  // area beyond
    EXPECT_EQ(Table_Bina_Ex({nullptr, 16, 4, 0, 0, 16, 4}, {out.data(), 8, 2}, 0), 0);
    // A top so far down that top + height passes the largest integer is still beyond the page.
    EXPECT_EQ(
        Table_Bina_Ex({page.pixels.data(), 16, 4, 0, 0x7FFFFFFF, 16, 4}, {out.data(), 8, 2}, 0), 0);
}

namespace {

/// A grey page, lines `sync` bytes apart as the table output's source wants them.
struct Grey {
    int width = 0, height = 0, sync = 0;
    std::vector<std::uint8_t> pixels;
    Grey(int w, int h, const std::uint8_t* rows)
        : width(w), height(h), sync((w + 3) & ~3), pixels(static_cast<std::size_t>(sync) * h) {
        for (int y = 0; y < h; ++y)
            std::copy_n(rows + static_cast<std::size_t>(y) * w, w,
                        pixels.data() + static_cast<std::size_t>(y) * sync);
    }
};

/// A degraded sheet as the scanner delivers it.
Grey ScannedGrey(int kind, int variant, int dpi) {
    const qx::quality::DegradedSheet sheet = qx::quality::MakeDegradedSheet(kind, variant, dpi);
    return Grey(sheet.width, sheet.height, qx::quality::ScannedGreyOf(sheet).data());
}

/// The table output of the page, made in areas cut at `cuts` (each an area of the one page, so
/// the rows above it are there to be seen).
std::vector<std::uint8_t> TableOf(const Grey& grey, const std::vector<int>& cuts) {
    const int stride = (grey.width + 31) / 32 * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * grey.height, 0x5A);
    std::vector<int> ends = cuts;
    ends.push_back(grey.height);
    int first = 0;
    for (int end : ends) {
        const int lines = end - first;
        const TableBinaSource src{const_cast<std::uint8_t*>(grey.pixels.data()),
                                  grey.sync,
                                  grey.height,
                                  0,
                                  first,
                                  grey.width,
                                  lines};
        const TableBinaDestination dst{out.data() + static_cast<std::size_t>(first) * stride,
                                       stride * lines, stride};
        EXPECT_EQ(Table_Bina_Ex(src, dst, 0), 1);
        first = end;
    }
    return out;
}

/// What one binariser fed the whole page from its top makes of it, as the table output writes it.
std::vector<std::uint8_t> OneBinariserOf(const Grey& grey, int level = 0) {
    const int stride = (grey.width + 31) / 32 * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * grey.height, 0x5A);
    qx::imaging::TextBinarizer text(grey.width, qx::imaging::TableBinaOptions(level));
    for (int y = 0; y < grey.height; ++y) {
        std::uint8_t* bits = out.data() + static_cast<std::size_t>(y) * stride;
        text.Row(grey.pixels.data() + static_cast<std::size_t>(y) * grey.sync, bits);
        for (int i = 0; i < (grey.width + 7) / 8; ++i)
            bits[i] = static_cast<std::uint8_t>(~bits[i]);
    }
    return out;
}

}  // namespace

TEST(TableBina, AreasCutAtAnyRowGiveTheWholePage) {
    // The photo's dark parts hand rules that run down for many rows on to the rows below.
    const Grey coffee = ScannedGrey(1, 0, 200), photo = ScannedGrey(11, 0, 200);
    const struct {
        const Grey& grey;
        std::vector<int> cuts;
    } cases[] = {
        {coffee, {1}},
        {coffee, {100, 101, 517}},
        {coffee, {coffee.height / 2}},
        {coffee, {coffee.height - 1}},
        {photo, {photo.height / 4, photo.height / 2, photo.height * 3 / 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableOf(c.grey, c.cuts), OneBinariserOf(c.grey))
            << "first cut at row " << c.cuts.front();
}

TEST(TableBina, ATallAreaComesOutAsOneBinariserWouldMakeIt) {
    // A whole page at 300 dpi is long enough to be cut into bands that run side by side; every
    // row must still be what one binariser, fed the page from its top, makes of it.
    const qx::quality::DegradedSheet sheet = qx::quality::MakeDegradedSheet(0, 1, 300);
    const std::vector<std::uint8_t> grey = qx::quality::GreyOf(sheet);
    const int sync = (sheet.width + 3) & ~3;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(sync) * sheet.height);
    for (int y = 0; y < sheet.height; ++y)
        std::copy_n(grey.data() + static_cast<std::size_t>(y) * sheet.width, sheet.width,
                    source.data() + static_cast<std::size_t>(y) * sync);
    ASSERT_GE(sheet.height, 1800);  // room for several bands
    const struct { int left, top; } areas[] = {{0, 0}, {9, 301}};
    for (const auto& area : areas) {
        const int width = sheet.width - area.left - 3, height = sheet.height - area.top;
        const int stride = (width + 31) / 32 * 4, rowBytes = (width + 7) / 8;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * height, 0x5A);
        const TableBinaSource src{source.data(), sync,  sheet.height, area.left,
                                  area.top,      width, height};
        ASSERT_EQ(
            Table_Bina_Ex(src, {out.data(), static_cast<std::int32_t>(out.size()), stride}, 10), 1);
        qx::imaging::TextBinarizer text(width, qx::imaging::TableBinaOptions(10));
        std::vector<std::uint8_t> bits(rowBytes);
        int wrong = 0, firstWrong = -1;
        const int context = std::max(0, area.top - text.ContextRows());
        for (int y = std::max(0, context - text.ScaleRows()); y < area.top + height; ++y) {
            const std::uint8_t* row =
                source.data() + static_cast<std::size_t>(y) * sync + area.left;
            if (y < context) {
                text.PrimeScale(row);
                continue;
            }
            if (y < area.top) {
                text.Prime(row, area.top - 1 - y);
                continue;
            }
            text.Row(row, bits.data());
            const std::uint8_t* got = out.data() + static_cast<std::size_t>(y - area.top) * stride;
            bool same = true;
            for (int i = 0; i < rowBytes; ++i) same = same && got[i] == (bits[i] ^ 0xFF);
            if (!same && wrong++ == 0) firstWrong = y - area.top;
        }
        EXPECT_EQ(wrong, 0) << "rows differ, the first is row " << firstWrong << " of the area at "
                            << area.left << ", " << area.top;
    }
}

TEST(TableBina, AnyNumberOfThreadsGivesTheBitsOfOneBinariser) {
    // A page at 300 dpi is long enough for six stretches; fewer threads than that share them,
    // more take parts of each other's.
    const Grey page = ScannedGrey(4, 1, 300);
    const std::vector<std::uint8_t> one = OneBinariserOf(page);
    const int stride = (page.width + 31) / 32 * 4;
    for (int threads : {1, 2, 5, 64}) {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * page.height, 0x5A);
        const TableBinaSource src{page.pixels.data(), page.sync,  page.height, 0, 0,
                                  page.width,         page.height};
        const TableBinaDestination dst{out.data(), static_cast<std::int32_t>(out.size()), stride};
        ASSERT_EQ(qx::tonemap::BinariseTable(src, dst, 0, threads, qx::tonemap::Pool::Shared()), 1)
            << threads << " threads";
        EXPECT_EQ(out, one) << threads << " threads";
    }
}

TEST(TableBina, CallsOfOtherWidthsAndLevelsEachGiveTheBitsOfOneBinariser) {
    // Binarisers are made ahead for the next call: one made for another width or level must not
    // serve it.
    const Grey wide = ScannedGrey(4, 1, 300);
    std::vector<std::uint8_t> cropped;
    for (int y = 0; y < wide.height; ++y)
        cropped.insert(
            cropped.end(), wide.pixels.begin() + static_cast<std::ptrdiff_t>(y) * wide.sync,
            wide.pixels.begin() + static_cast<std::ptrdiff_t>(y) * wide.sync + wide.width - 37);
    const Grey narrow(wide.width - 37, wide.height, cropped.data());
    const struct {
        const Grey& page;
        int level;
    } calls[] = {{wide, 0}, {wide, 0}, {narrow, 0}, {narrow, 0}, {wide, 25}, {wide, 0}};
    for (const auto& c : calls) {
        const int stride = (c.page.width + 31) / 32 * 4;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * c.page.height, 0x5A);
        const TableBinaSource src{c.page.pixels.data(), c.page.sync,  c.page.height, 0, 0,
                                  c.page.width,         c.page.height};
        const TableBinaDestination dst{out.data(), static_cast<std::int32_t>(out.size()), stride};
        ASSERT_EQ(qx::tonemap::BinariseTable(src, dst, c.level, 8, qx::tonemap::Pool::Shared()), 1);
        EXPECT_EQ(out, OneBinariserOf(c.page, c.level)) << c.page.width << " at level " << c.level;
    }
}

namespace {

/// Polls `done` until it holds or `limit` has passed; says whether it held.
template <typename Done>
bool WithinDeadline(Done done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// The table output of a whole page over `threads` threads from `pool`.
std::vector<std::uint8_t> PooledTableOf(const Grey& page, int threads, qx::tonemap::Pool& pool) {
    const int stride = (page.width + 31) / 32 * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * page.height, 0x5A);
    const TableBinaSource src{page.pixels.data(), page.sync,  page.height, 0, 0,
                              page.width,         page.height};
    const TableBinaDestination dst{out.data(), static_cast<std::int32_t>(out.size()), stride};
    EXPECT_EQ(qx::tonemap::BinariseTable(src, dst, 0, threads, pool), 1) << threads << " threads";
    return out;
}

}  // namespace

TEST(TablePool, ASecondCallTakesTheThreadsTheFirstStarted) {
    const Grey page = ScannedGrey(4, 1, 300);
    const std::vector<std::uint8_t> one = OneBinariserOf(page);
    qx::tonemap::Pool pool(std::chrono::seconds(30));
    EXPECT_EQ(PooledTableOf(page, 4, pool), one);
    // The threads start one another and may still be starting when the call is done.
    ASSERT_TRUE(WithinDeadline([&] { return pool.Started() == 3; })) << pool.Started();
    for (int call = 0; call < 3; ++call) EXPECT_EQ(PooledTableOf(page, 4, pool), one) << call;
    EXPECT_EQ(pool.Started(), 3);
    EXPECT_EQ(pool.Threads(), 3);
}

TEST(TablePool, ThreadsEndAfterTheIdleTimeAndTheNextCallStartsThemAgain) {
    const Grey page = ScannedGrey(4, 1, 300);
    const std::vector<std::uint8_t> one = OneBinariserOf(page);
    qx::tonemap::Pool pool(std::chrono::milliseconds(50));
    EXPECT_EQ(PooledTableOf(page, 3, pool), one);
    EXPECT_TRUE(WithinDeadline([&] { return pool.Threads() == 0; })) << pool.Threads();
    EXPECT_EQ(pool.Started(), 2);
    EXPECT_EQ(PooledTableOf(page, 3, pool), one);
    EXPECT_TRUE(WithinDeadline([&] { return pool.Started() == 4; })) << pool.Started();
}

TEST(TablePool, CallsAtOnceFromTwoThreadsEachGiveTheBitsOfOneBinariser) {
    const Grey pages[] = {ScannedGrey(4, 1, 300), ScannedGrey(1, 0, 300)};
    const std::vector<std::uint8_t> ones[] = {OneBinariserOf(pages[0]), OneBinariserOf(pages[1])};
    qx::tonemap::Pool pool(std::chrono::seconds(30));
    for (int round = 0; round < 4; ++round) {
        std::vector<std::uint8_t> got[2];
        std::thread other([&] { got[1] = PooledTableOf(pages[1], 8, pool); });
        got[0] = PooledTableOf(pages[0], 8, pool);
        other.join();
        EXPECT_EQ(got[0], ones[0]) << round;
        EXPECT_EQ(got[1], ones[1]) << round;
    }
    // Two calls at once want at most fourteen helpers between them.
    EXPECT_LE(pool.Started(), 14);
}

TEST(TablePool, HelpersTidyUpAfterTheCallHasReturned) {
    // What the helpers do afterwards (freeing and making binarisers) must not hold up the call.
    qx::tonemap::Pool pool(std::chrono::seconds(30));
    std::atomic<int> working{0}, tidied{0};
    std::atomic<bool> open{false};
    const std::function<void()> work = [&] {
        ++working;
        // At least one helper begins before this call's own share is done.
        WithinDeadline([&] { return working.load() >= 2; });
    };
    pool.Share(work, 3, [&] {
        WithinDeadline([&] { return open.load(); });
        ++tidied;
    });
    EXPECT_EQ(tidied.load(), 0);
    const int helpers = working.load() - 1;
    ASSERT_GE(helpers, 1);
    open = true;
    EXPECT_TRUE(WithinDeadline([&] { return tidied.load() == helpers; })) << tidied.load();
}
