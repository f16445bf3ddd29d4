/*
 * Holds the panel library's profile calls against the system's own on one setscan.ini in the
 * Windows directory. The fixture loads the library for each test and deletes the file afterwards,
 * so tests share the path but no content. Each test first lays the file down, usually stamped
 * thirty seconds back, because the library answers from memory only when the file is old enough.
 * The tests then change or delete the file through the system, the library, another process or a
 * second thread, and check that the next read follows.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "InstalledPanel.h"

namespace {

using IntFn = int(__stdcall*)(const char*, const char*, int);
using StringFn = int(__stdcall*)(const char*, const char*, const char*, char*, int);
using WriteFn = int(__stdcall*)(const char*, const char*, const char*);

std::string Windows(const char* name) {
    char folder[MAX_PATH] = {};
    ::GetWindowsDirectoryA(folder, MAX_PATH);
    // The system gives the directory without a trailing backslash unless it is a drive's root, so
    // `C:\Windows` becomes `C:\Windows\setscan.ini`.
    return std::string(folder) + "\\" + name;
}

// The library's calls take no file name, so this must be the very file it uses by itself; the
// system's calls are handed the full path.
const std::string kFile = Windows("setscan.ini");

/// The stand-in as the driver binds it.
struct Library {
    // The module is set before the body runs, so Entry can already use it. A failed load leaves
    // the three pointers null instead of failing here.
    Library() : module(::LoadLibraryA(testsupport::InstalledPanelLibraryPath().c_str())) {
        getInt = Entry<IntFn>("GetPixProfileInt");
        getString = Entry<StringFn>("GetPixProfileString");
        write = Entry<WriteFn>("WritePixProfileString");
    }
    ~Library() {
        if (module) ::FreeLibrary(module);
    }
    template <typename F>
    F Entry(const char* name) const {
        // Nothing checks F against the export: a wrong signature or calling convention still binds
        // and goes wrong only at the call.
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                      : nullptr;
    }
    // The tests call the pointers unchecked; SetUp asserts this, and a fatal failure there keeps
    // the test body from running.
    bool Bound() const { return getInt && getString && write; }

    HMODULE module;
    IntFn getInt = nullptr;
    StringFn getString = nullptr;
    WriteFn write = nullptr;
};

// One second in FILETIME units of 100 ns, so 30 * kSecond is 300,000,000 ticks.
constexpr std::uint64_t kSecond = 10'000'000;

std::uint64_t Now() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void SetLastWrite(const std::string& path, std::uint64_t ticks) {
    // The right to write attributes is all SetFileTime needs, and OPEN_EXISTING means the file
    // must already be there.
    HANDLE file =
        ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    // A failed assertion leaves only this helper: the test is marked failed, but its body goes on.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // FILETIME holds the low half first; the cast cuts the high bits off.
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
    ::CloseHandle(file);
}

/// Lays `text` down as the whole file, last written `ticks` (now unless given).
void WriteWhole(const std::string& path, const std::string& text, std::uint64_t ticks = 0) {
    // CREATE_ALWAYS empties an existing file, so a shorter text leaves no tail of the old one.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    ::CloseHandle(file);
    // Stamped after the writing handle is closed, since writing sets the time itself. Zero keeps
    // the time the system gave.
    if (ticks) SetLastWrite(path, ticks);
}

int SystemInt(const char* section, const char* key, int def) {
    // The system returns an unsigned number; the cast brings a negative back, so 4294967291 is the
    // default -5 again.
    return static_cast<int>(::GetPrivateProfileIntA(section, key, def, kFile.c_str()));
}

// Apart from plain values, the keys are parsing cases: a sign, letters, digits before letters,
// hex, blanks, nothing, quotes, and 26 letters for buffers too small to hold them.
const char kSettings[] =
    "[QX410]\r\n"
    "TextEnhancedMode=3\r\n"
    "Negative=-12\r\n"
    "Word=abc\r\n"
    "Leading=12abc\r\n"
    "Hex=0x10\r\n"
    "Spaced=  42  \r\n"
    "Empty=\r\n"
    "Quoted=\"a b\"\r\n"
    "Long=abcdefghijklmnopqrstuvwxyz\r\n"
    "[Options]\r\n"
    "DebugACD=1\r\n";

class Profiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.Bound()); }
    // Runs after a failed test body too, so the next test does not inherit the file.
    void TearDown() override { ::DeleteFileA(kFile.c_str()); }
    Library library;
};

TEST_F(Profiles, AnswerExactlyAsTheSystemDoes) {
    const struct {
        const char* section;
        const char* key;
        int def;
    } ints[] = {
        {"QX410", "TextEnhancedMode", 1},
        {"QX410", "textenhancedmode", 1},
        {"QX410", "Negative", 7},
        {"QX410", "Word", 7},
        {"QX410", "Leading", 7},
        {"QX410", "Hex", 7},
        {"QX410", "Spaced", 7},
        {"QX410", "Empty", 7},
        {"QX410", "Absent", 7},
        {"QX410", "Absent", -5},
        {"Nowhere", "TextEnhancedMode", 9},
        {"Options", "DebugACD", 0},
    };
    // The small sizes try the cut: for `Long` with size 5 the system copies `abcd` and returns 4,
    // and with size 1 it leaves an empty string and returns 0. Defaults are cut too, and a null
    // one counts as empty.
    const struct {
        const char* key;
        const char* def;
        int size;
    } strings[] = {
        {"Word", "d", 260},
        {"Quoted", "d", 260},
        {"Spaced", "d", 260},
        {"Empty", "d", 260},
        {"Absent", "dflt", 260},
        {"Absent", "", 260},
        {"Absent", nullptr, 260},
        {"Absent", "\x01", 4},
        {"Long", "d", 5},
        {"Long", "d", 1},
        {"Absent", "a default longer than it", 8},
        {"Absent", "trailing  ", 260},
    };
    // Young, the file is read each time; old, the second answer comes from the library's memory.
    for (const std::uint64_t age : {std::uint64_t{0}, 30 * kSecond}) {
        WriteWhole(kFile, kSettings, age ? Now() - age : 0);
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& c : ints)
                EXPECT_EQ(library.getInt(c.section, c.key, c.def),
                          SystemInt(c.section, c.key, c.def))
                    << c.section << "." << c.key << " default " << c.def << " age " << age
                    << " pass " << pass;
            for (const auto& c : strings) {
                char ours[300], theirs[300];
                // Filled with a visible character so that a buffer the call never touched cannot
                // pass for an empty string.
                std::memset(ours, '#', sizeof ours);
                std::memset(theirs, '#', sizeof theirs);
                const int ourCount = library.getString("QX410", c.key, c.def, ours, c.size);
                const int theirCount = static_cast<int>(::GetPrivateProfileStringA(
                    "QX410", c.key, c.def, theirs, static_cast<DWORD>(c.size), kFile.c_str()));
                EXPECT_EQ(ourCount, theirCount) << c.key << " size " << c.size;
                EXPECT_STREQ(ours, theirs) << c.key << " size " << c.size << " age " << age;
            }
        }
    }
    // Without the file, every read is the default, and so it stays.
    ::DeleteFileA(kFile.c_str());
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(library.getInt("QX410", "TextEnhancedMode", 4), 4);
        char text[16] = {};
        // The count leaves out the terminator, so `none` gives 4.
        EXPECT_EQ(library.getString("QX410", "Word", "none", text, sizeof text), 4);
        EXPECT_STREQ(text, "none");
    }
}

TEST_F(Profiles, AFileWrittenByAnyoneIsReadAgain) {
    const std::uint64_t old = Now() - 30 * kSecond;
    WriteWhole(kFile, "[QX410]\r\nTextEnhancedMode=3\r\n", old);
    // Read twice so that the value is held in memory before the file changes beneath it.
    ASSERT_EQ(library.getInt("QX410", "TextEnhancedMode", 1), 3);
    ASSERT_EQ(library.getInt("QX410", "TextEnhancedMode", 1), 3);

    // This process, by the system's profile write and by replacing the whole file.
    ASSERT_TRUE(::WritePrivateProfileStringA("QX410", "TextEnhancedMode", "5", kFile.c_str()));
    EXPECT_EQ(library.getInt("QX410", "TextEnhancedMode", 1), 5);
    // Same size and same stamp as the very first file, so an answer kept from then would show up
    // as 3.
    WriteWhole(kFile, "[QX410]\r\nTextEnhancedMode=6\r\n", old);
    EXPECT_EQ(library.getInt("QX410", "TextEnhancedMode", 1), 6);

    // Another process copies a file of the same size over it.
    const std::string other = Windows("temp\\other.ini");
    // A copy keeps its source's time stamp, so the file arrives with an unchanged size and still
    // old; its stamp is just one second later than the last one.
    WriteWhole(other, "[QX410]\r\nTextEnhancedMode=8\r\n", old + kSecond);
    std::string command = "cmd.exe /c copy /y \"" + other + "\" \"" + kFile + "\" >nul";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &process));
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // Shows through the system that the copy landed, so a wrong answer on the next line is the
    // library's.
    ASSERT_EQ(SystemInt("QX410", "TextEnhancedMode", 1), 8);
    EXPECT_EQ(library.getInt("QX410", "TextEnhancedMode", 1), 8);
    ::DeleteFileA(other.c_str());
}

TEST_F(Profiles, AWriteThroughTheLibraryIsSeenAtOnce) {
    // An old file and the reads below put both values in the library's memory, which the writes
    // must then replace.
    WriteWhole(kFile, "[QX410]\r\nSti=1\r\nName=first\r\n", Now() - 30 * kSecond);
    char text[32] = {};
    ASSERT_EQ(library.getInt("QX410", "Sti", 0), 1);
    ASSERT_EQ(library.getString("QX410", "Name", "", text, sizeof text), 5);

    EXPECT_NE(library.write("QX410", "Sti", "0"), 0);
    EXPECT_NE(library.write("QX410", "Name", "second"), 0);
    // The default 7 is neither the old 1 nor the new 0, so a lost key would show as well.
    EXPECT_EQ(library.getInt("QX410", "Sti", 7), 0);
    EXPECT_EQ(library.getString("QX410", "Name", "", text, sizeof text), 6);
    EXPECT_STREQ(text, "second");
    EXPECT_EQ(SystemInt("QX410", "Sti", 7), 0);  // it went into the file

    // A null value removes the key, a new section is made.
    EXPECT_NE(library.write("QX410", "Sti", nullptr), 0);
    EXPECT_EQ(library.getInt("QX410", "Sti", 7), 7);
    EXPECT_NE(library.write("Options", "DebugACD", "2"), 0);
    EXPECT_EQ(library.getInt("Options", "DebugACD", 0), 2);
}

TEST_F(Profiles, AYoungFileIsReadAgainEvenWhenItsStampIsUnchanged) {
    // A change that keeps the file's size and time stamp, as a second write within a file
    // system's coarse time stamp does: only a file written well before a read can be trusted
    // not to hide one.
    for (const std::uint64_t age : {std::uint64_t{0}, kSecond}) {
        // Taken once so that both writes carry the identical stamp. Even for age zero it is not 0,
        // so WriteWhole sets it.
        const std::uint64_t stamp = Now() - age;
        WriteWhole(kFile, "[QX410]\r\nTextEnhancedMode=3\r\n", stamp);
        ASSERT_EQ(library.getInt("QX410", "TextEnhancedMode", 1), 3);
        WriteWhole(kFile, "[QX410]\r\nTextEnhancedMode=4\r\n", stamp);
        ASSERT_EQ(SystemInt("QX410", "TextEnhancedMode", 1), 4);
        EXPECT_EQ(library.getInt("QX410", "TextEnhancedMode", 1), 4)
            << "last written " << age / kSecond << " s before";
    }
}

TEST_F(Profiles, ThreadsReadWhileOneWrites) {
    WriteWhole(kFile, "[QX410]\r\nTextEnhancedMode=1\r\nName=one\r\n", Now() - 30 * kSecond);
    std::atomic<bool> writing{true};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (writing) {
                const int mode = library.getInt("QX410", "TextEnhancedMode", 0);
                char name[8] = {};
                library.getString("QX410", "Name", "", name, sizeof name);
                // Either value is right at any moment, and the two keys are written separately, so
                // 2 with `one` is allowed. A default, 0 or an empty name, means a reader caught
                // the file half changed.
                if ((mode != 1 && mode != 2) ||
                    (std::strcmp(name, "one") && std::strcmp(name, "two")))
                    ++wrong;
            }
        });
    // Starts at 2 and `two` and ends, with i at 39, on 1 and `one`.
    for (int i = 0; i < 40; ++i) {
        library.write("QX410", "TextEnhancedMode", i % 2 ? "1" : "2");
        library.write("QX410", "Name", i % 2 ? "one" : "two");
    }
    // Cleared before the joins, or the readers would never end; they hold references to these
    // locals.
    writing = false;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(library.getInt("QX410", "TextEnhancedMode", 0), 1);  // the last write
}

}  // namespace
