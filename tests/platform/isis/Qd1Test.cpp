/*
 * Calls the QD1 library the way its clients do and checks return codes, texts and the messages it
 * sends. The translation context and the language live in the library for the whole process, so
 * what one test sets is seen by the next, and the translation tests deselect their context at the
 * end. The page test stores a page, runs a filter over it and compares what reaches Sink, which
 * writes each message into a SinkLog. Success is 0 or a positive handle, failure is negative.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/UniqueHandle.h"
#include "isis/Qd1.h"

namespace {

// GetTempPathA ends the folder with a backslash, so the name can follow directly. CREATE_ALWAYS
// replaces a file left by an earlier run.
std::string TempFile(const char* name, const std::string& bytes) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return path;
}

// A miss returns the size reported by the library inside the text, so that a test can check it
// too. On a hit the copy is read up to its zero, so the size has to count that terminator.
std::string Lookup(const char* key) {
    std::int32_t size = 0;
    void* handle = QdFindTranslation(key, &size);
    if (!handle) return "<none " + std::to_string(size) + ">";
    std::vector<char> text(static_cast<std::size_t>(size));
    QdCopyTranslation(handle, text.data(), size);
    return text.data();
}

}  // namespace

TEST(RunTime, IsBoundByOrdinalOnly) {
    // Finds the library only if it is already loaded in the process, and takes no reference, so
    // nothing is freed at the end.
    HMODULE qd1 = ::GetModuleHandleA("QD1.dll");
    ASSERT_NE(qd1, nullptr);
    // The lookup by name must fail while the one by ordinal 402 succeeds: the export carries no
    // name.
    EXPECT_EQ(::GetProcAddress(qd1, "QdComplement"), nullptr);
    auto complement = reinterpret_cast<decltype(&QdComplement)>(
        reinterpret_cast<void*>(::GetProcAddress(qd1, MAKEINTRESOURCEA(402))));
    ASSERT_NE(complement, nullptr);
    std::uint8_t bytes[] = {0x00, 0x0F, 0xFF};
    EXPECT_EQ(complement(bytes, 3), 0);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xF0);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_LT(QdComplement(nullptr, 4), 0);
}

TEST(RunTime, TranslatesInTheSelectedContextOnly) {
    const std::string path = TempFile("QXTEST.loc", "Scan\tScannen\nRIRAZ Error\tRIRAZ-Fehler\n");
    ASSERT_EQ(QdLoadTranslations(path.c_str()), 0);
    EXPECT_EQ(Lookup("Scan"), "<none 4>");  // nothing selected yet
    // The context is the file name without ".loc", and case does not matter: "qxtest" selects the
    // entries of QXTEST.loc.
    ASSERT_EQ(QdSelectContext("qxtest"), 0);
    EXPECT_EQ(Lookup("Scan"), "Scannen");
    EXPECT_EQ(Lookup("RIRAZ Error"), "RIRAZ-Fehler");
    // The size on a miss is that of the visible part: "Cancel~3" has 8 characters, but 6 remain
    // without the suffix.
    EXPECT_EQ(Lookup("Cancel~3"), "<none 6>");

    HWND window = ::CreateWindowA("STATIC", "Scan", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND child = ::CreateWindowA("STATIC", "RIRAZ Error", WS_CHILD, 0, 0, 50, 20, window, nullptr,
                                 nullptr, nullptr);
    // Has no entry in the table, so it shows what happens to an untranslated text: the suffix goes
    // and "Keep" stays.
    HWND other = ::CreateWindowA("STATIC", "Keep~1", WS_CHILD, 0, 0, 50, 20, window, nullptr,
                                 nullptr, nullptr);
    // One call on the parent must change its own title and those of its children.
    ASSERT_EQ(QdTranslateWindow(window), 0);
    char text[64];
    ::GetWindowTextA(window, text, 64);
    EXPECT_STREQ(text, "Scannen");
    ::GetWindowTextA(child, text, 64);
    EXPECT_STREQ(text, "RIRAZ-Fehler");
    ::GetWindowTextA(other, text, 64);
    EXPECT_STREQ(text, "Keep");
    ::DestroyWindow(window);

    QdSelectContext(nullptr);
    EXPECT_EQ(Lookup("Scan"), "<none 4>");
    // A missing translation file counts as success, unlike a missing file in QdFileOpen.
    EXPECT_EQ(QdLoadTranslations("C:\\no\\such\\file.loc"), 0);
}

// A module loads "<its file name>.loc" and selects its file name in upper case.
TEST(RunTime, SelectsTheContextOfAModuleByItsFileName) {
    const std::string path = TempFile("QXMODULE.pxn.loc", "Close\tSchliessen\n");
    ASSERT_EQ(QdLoadTranslations(path.c_str()), 0);
    // Only the last extension is dropped from "QXMODULE.pxn.loc", so the context keeps the
    // module's own extension.
    ASSERT_EQ(QdSelectContext("QXMODULE.PXN"), 0);
    EXPECT_EQ(Lookup("Close"), "Schliessen");
    QdSelectContext(nullptr);
}

TEST(RunTime, KeepsTheLanguageForTheProcess) {
    // Holds only while nothing earlier in the process has set a language.
    EXPECT_EQ(QdGetLanguage(), 1033);
    QdSetLanguage(1031);
    EXPECT_EQ(QdGetLanguage(), 1031);
}

TEST(RunTime, ReadsFilesInPieces) {
    const std::string path = TempFile("qxread.txt", "0123456789");
    const std::int32_t file = QdFileOpen(path.c_str(), 0, 0, 0, 0);
    ASSERT_GT(file, 0);
    char buffer[8] = {};
    // Ten bytes read through a buffer of eight come as 8, then 2, then 0 at the end of the file.
    EXPECT_EQ(QdFileRead(file, buffer, 8), 8);
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    EXPECT_EQ(QdFileRead(file, buffer, 8), 2);
    EXPECT_EQ(QdFileRead(file, buffer, 8), 0);
    EXPECT_EQ(QdFileClose(file), 0);
    EXPECT_LT(QdFileOpen("C:\\no\\such\\file", 0, 0, 0, 0), 0);
}

TEST(RunTime, GivesGeneralErrorTextsButNoDetails) {
    char plain[128] = {}, packed[128] = {}, detail[128] = "unchanged";
    EXPECT_EQ(QdErrorText(0, nullptr, -4401, plain, sizeof plain), 0);
    // The packed form carries the error in its upper half: 0xEECF is 61135, and as a signed 16-bit
    // number 61135 - 65536 = -4401. The 7 in the lower half must not change the text.
    EXPECT_EQ(QdErrorText(0, nullptr, static_cast<std::int32_t>(0xEECF0007u), packed, 128), 0);
    EXPECT_STRNE(plain, "");
    EXPECT_STREQ(plain, packed);
    // An upper half of 0xFF80 marks a detail code, for which no general text exists, even though
    // the lower half is the same 0xEECF.
    EXPECT_LT(
        QdErrorText(0, nullptr, static_cast<std::int32_t>(0xFF800000u | 0xEECFu), detail, 128), 0);
    char tiny[4];
    EXPECT_EQ(QdErrorText(0, nullptr, -4401, tiny, 4), 0);
    // A short buffer is no error: the text is cut to three characters and the terminating zero.
    EXPECT_EQ(std::strlen(tiny), 3u);
}

TEST(RunTime, HasTheCheckImages) {
    qx::UniqueModule qd1(::LoadLibraryA("qd1.dll"));
    ASSERT_TRUE(qd1);
    // Declared after the module, so the bitmap is deleted before the library is released.
    qx::UniqueGdiObject bitmap(::LoadImageA(qd1.Get(), "IDC_IMG_CHECKLIST", IMAGE_BITMAP, 0, 0, 0));
    ASSERT_TRUE(bitmap);
    BITMAP info{};
    ::GetObjectA(bitmap.Get(), sizeof info, &info);
    // The picture is a strip of six images, each 16 pixels square.
    EXPECT_EQ(info.bmWidth, 6 * 16);
    EXPECT_EQ(info.bmHeight, 16);
}

namespace {

struct SinkLog {
    std::vector<std::uint32_t> messages;
    std::vector<std::pair<std::int32_t, std::int32_t>> longs;
    std::vector<std::pair<std::int32_t, std::pair<std::int32_t, std::int32_t>>> rationals;
    std::vector<std::uint8_t> bytes;
    // When not 0, Sink answers data messages with this value and stores none of their bytes.
    std::int32_t failOnData = 0;
};

// Stands at the end of the stack and notes what arrives. For rationals and data l2 is an address
// carried in 32 bits, so this works only in a 32-bit process.
std::int32_t __stdcall Sink(void* block, std::uint32_t message, std::int32_t l1, std::int32_t l2) {
    auto* log = static_cast<SinkLog*>(block);
    log->messages.push_back(message);
    if (message == isis::kMsgSetLong) log->longs.push_back({l1, l2});
    if (message == isis::kMsgSetRational) {
        const auto* pair = reinterpret_cast<const std::int32_t*>(l2);
        log->rationals.push_back({l1, {pair[0], pair[1]}});
    }
    if (message == isis::kMsgData) {
        if (log->failOnData) return log->failOnData;
        const auto* data = reinterpret_cast<const std::uint8_t*>(l2);
        log->bytes.insert(log->bytes.end(), data, data + l1);
    }
    return 0;
}

}  // namespace

TEST(RunTime, SendsAStoredPageDownAFilterSubStack) {
    isis::PageHandle page = nullptr;
    ASSERT_EQ(QdPageOpen(&page), 0);
    std::vector<std::uint8_t> bytes(10000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    QdPageSetTag(page, 256, 100);
    // A rational is packed into one value, numerator in the low 16 bits and denominator in the
    // high ones; the sink receives it as the pair 300 and 1.
    QdPageSetTag(page, 282, 300 | (1 << 16));
    QdPageAddData(page, bytes.data(), 6000);
    QdPageAddData(page, bytes.data() + 6000, 4000);
    QdPageEndInput(page);
    std::int32_t width = 0;
    EXPECT_EQ(QdPageGetTag(page, 256, &width), 0);
    EXPECT_EQ(width, 100);

    isis::StackRecord filter{};
    ASSERT_EQ(QdFilterOpen("FROMPIXM", &filter), 0);
    EXPECT_LT(QdFilterOpen("PIXROT", &filter), 0);
    ASSERT_EQ(QdStackStart(&filter, page), 0);
    SinkLog log;
    // The filter is given the address of this record, so it has to outlive both runs.
    isis::StackRecord sink{Sink, 0, &log, 0};
    filter.proc(filter.block, isis::kMsgSetSink, reinterpret_cast<std::intptr_t>(&sink), 0);
    // Set on the filter and not on the page, yet it must reach the sink as well, after the page's
    // own tag 256.
    filter.proc(filter.block, isis::kMsgSetLong, 258, 8);
    std::vector<std::uint8_t> transfer(4096);
    ASSERT_EQ(QdFilterRun(&filter, transfer.data(), 4096), 0);

    EXPECT_EQ(log.messages.front(), isis::kMsgNewZone);
    EXPECT_EQ(log.bytes, bytes);
    // The transfer buffer sets the pieces, not the way the page was filled: 10000 bytes go out as
    // 4096, 4096 and 1808.
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), isis::kMsgData), 3);
    const std::vector<std::pair<std::int32_t, std::int32_t>> longs = {{256, 100}, {258, 8}};
    EXPECT_EQ(log.longs, longs);
    ASSERT_EQ(log.rationals.size(), 1u);
    EXPECT_EQ(log.rationals[0].first, 282);
    EXPECT_EQ(log.rationals[0].second, std::make_pair(300, 1));

    // The sink's error must stop the run and come back unchanged as its result.
    log.failOnData = -4526;
    EXPECT_EQ(QdFilterRun(&filter, transfer.data(), 4096), -4526);

    EXPECT_EQ(QdFilterClose(&filter), 0);
    EXPECT_EQ(QdPageEndPass(page), 0);
    EXPECT_EQ(QdReleaseHandle(page), 0);  // harmless after the pass ended
    // The ended pass has closed the page, so its handle is refused from here on.
    EXPECT_LT(QdPageSetTag(page, 256, 1), 0);
}

namespace {

int g_loads = 0;
void* g_started = nullptr;

// Puts the address of its static variable into the record on load. Later messages must bring the
// same block back, otherwise g_started stays null and the test fails.
std::int32_t __stdcall Procedure(void* block, std::uint32_t message, std::int32_t,
                                 std::int32_t l2) {
    static int instance = 0;
    if (message == isis::kMsgLoad) {
        ++g_loads;
        reinterpret_cast<isis::StackRecord*>(l2)->block = &instance;
    }
    if (message == isis::kMsgStart && block == &instance) g_started = reinterpret_cast<void*>(l2);
    return 0;
}

}  // namespace

TEST(RunTime, StacksADriverProcedure) {
    isis::StackRecord record{};
    ASSERT_EQ(QdStackOnProc(Procedure, &record), 0);
    EXPECT_EQ(g_loads, 1);
    ASSERT_NE(record.block, nullptr);
    int data = 0;
    EXPECT_EQ(QdStackStart(&record, &data), 0);
    EXPECT_EQ(g_started, &data);
    EXPECT_EQ(QdStackEnd(&record), 0);
    // Ending the stack clears the record, so the procedure cannot be called through it again.
    EXPECT_EQ(record.proc, nullptr);
}

TEST(RunTime, MemoryAndPassDown) {
    auto* memory = static_cast<std::uint8_t*>(QdAlloc(64, GMEM_ZEROINIT));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory[63], 0);
    EXPECT_EQ(QdFree(memory), 0);
    EXPECT_EQ(QdPassDown(nullptr, 0x606, 0, 0), 0);
    EXPECT_EQ(QdInstanceBegin(), 0);
    EXPECT_EQ(QdInstanceEnd(), 0);
}
