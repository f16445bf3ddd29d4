// The table output's library, loaded and freed as its callers do, beside the threads it keeps.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tonemap/ToneMap_Ex.h"

namespace {

using TableBinaFn = decltype(&Table_Bina_Ex);

/// Grey paper with dark strokes, tall enough to be shared among several threads.
struct Page {
    static constexpr int kWidth = 800, kHeight = 2400;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 210);
    Page() {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if ((y / 12) % 3 == 0 && (x / 5) % 4 == 0) pixels[y * kWidth + x] = 40;
            }
        }
    }
};

std::vector<std::uint8_t> TableOf(TableBinaFn bina, const Page& page) {
    const int stride = (Page::kWidth + 31) / 32 * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * Page::kHeight, 0x5A);
    const TableBinaSource src{page.pixels.data(), Page::kWidth, Page::kHeight, 0, 0,
                              Page::kWidth,       Page::kHeight};
    EXPECT_EQ(bina(src, {out.data(), static_cast<std::int32_t>(out.size()), stride}, 0), 1);
    return out;
}

bool Loaded() { return ::GetModuleHandleW(L"ToneMap_Ex.dll") != nullptr; }

}  // namespace

TEST(TableOutputLibrary, StaysWhileItsThreadsWaitForWorkAndGoesWhenTheyEnd) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no threads kept";
    ASSERT_FALSE(Loaded());
    const Page page;
    std::vector<std::uint8_t> first;
    for (int load = 0; load < 2; ++load) {
        HMODULE module = ::LoadLibraryW(L"ToneMap_Ex.dll");
        ASSERT_NE(module, nullptr);
        auto bina = reinterpret_cast<TableBinaFn>(
            reinterpret_cast<void*>(::GetProcAddress(module, "Table_Bina_Ex")));
        ASSERT_NE(bina, nullptr);
        const std::vector<std::uint8_t> out = TableOf(bina, page);
        if (load == 0) first = out;
        EXPECT_EQ(out, first);
        ::FreeLibrary(module);
        // Freed by its only caller, the library's code stays for the threads waiting in it.
        EXPECT_TRUE(Loaded()) << load;
    }
    // They end after a few seconds without work, and the library goes with the last of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Loaded() && std::chrono::steady_clock::now() < deadline) ::Sleep(10);
    EXPECT_FALSE(Loaded());
}
