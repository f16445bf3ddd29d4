// The library's settings profiles: the values of setscan.ini in the Windows folder, answered
// exactly as the system's private-profile functions answer them. Reading the file through the
// system costs a hundred microseconds and more, and the driver asks for some keys at every tag
// read, so the library remembers what the system answered and gives it again while the file is
// provably the one it was read from: same size and last-write time, and written well before the
// read, so that a later write within the file system's coarse time stamp cannot hide behind it.
// Looking at the file's stamp is one attribute query, a few microseconds.

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "vlmpanel/vlmpanel.h"

namespace {

constexpr char kProfileFile[] = "setscan.ini";
/// How long before a read the file must have been last written for the answer to be kept, in
/// the 100-ns units of a file time. Coarser than any file system's time stamps.
constexpr std::uint64_t kSettledAge = 2 * 10'000'000ULL;
/// Keys times defaults are few; should a caller vary the default without end, the memory starts
/// again rather than grow.
constexpr std::size_t kMaxAnswers = 1024;

std::uint64_t Ticks(FILETIME time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

/// One version of the file as its attributes tell it apart.
struct FileStamp {
    bool present = false;
    std::uint64_t lastWrite = 0;
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

const std::string& ProfilePath() {
    static const std::string path = [] {
        char folder[MAX_PATH] = {};
        const UINT length = ::GetWindowsDirectoryA(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return std::string(kProfileFile);
        return std::string(folder) + "\\" + kProfileFile;
    }();
    return path;
}

/// The file's stamp; empty when its attributes cannot be read (then nothing is remembered).
std::optional<FileStamp> QueryStamp() {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(ProfilePath().c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileStamp{};
        return std::nullopt;
    }
    return FileStamp{true, Ticks(data.ftLastWriteTime),
                     (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

/// The arguments of one read. A null text is kept apart from an empty one.
struct Query {
    bool isString = false;
    std::optional<std::string> section, key, def;
    int intDefault = 0;
    int size = 0;
    auto operator<=>(const Query&) const = default;
};

std::optional<std::string> Text(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

/// What the system answered: the result and, for a string, the characters it copied.
struct Answer {
    int result = 0;
    std::string text;
};

/// The system's answers for the file's current version. Any thread may call.
class Memory {
public:
    template <typename Read>
    Answer Ask(const Query& query, Read read) {
        const std::optional<FileStamp> stamp = QueryStamp();
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        const bool settled =
            stamp && (!stamp->present || Ticks(now) >= stamp->lastWrite + kSettledAge);
        std::uint64_t generation = 0;
        {
            std::lock_guard hold(m_lock);
            if (!stamp || *stamp != m_stamp) Forget(stamp.value_or(FileStamp{}));
            if (settled) {
                const auto found = m_answers.find(query);
                if (found != m_answers.end()) return found->second;
            }
            generation = m_generation;
        }
        Answer answer = read();
        if (settled) {
            std::lock_guard hold(m_lock);
            // A write since the read began may have changed what it saw.
            if (generation == m_generation && *stamp == m_stamp) {
                if (m_answers.size() >= kMaxAnswers) m_answers.clear();
                m_answers.emplace(query, answer);
            }
        }
        return answer;
    }

    void ForgetAll() {
        std::lock_guard hold(m_lock);
        Forget(m_stamp);
    }

private:
    void Forget(const FileStamp& stamp) {
        m_answers.clear();
        m_stamp = stamp;
        ++m_generation;
    }

    std::mutex m_lock;
    FileStamp m_stamp;
    std::uint64_t m_generation = 0;
    std::map<Query, Answer> m_answers;
};

Memory& Answers() {
    static Memory memory;
    return memory;
}

}  // namespace

extern "C" {

int WINAPI GetPixProfileInt(const char* section, const char* key, int def) {
    Query query;
    query.section = Text(section);
    query.key = Text(key);
    query.intDefault = def;
    return Answers()
        .Ask(query,
             [&] {
                 return Answer{static_cast<int>(::GetPrivateProfileIntA(section, key, def,
                                                                        ProfilePath().c_str())),
                               {}};
             })
        .result;
}

int WINAPI GetPixProfileString(const char* section, const char* key, const char* def, char* buffer,
                               int size) {
    // A list of sections or keys comes back as several texts; those and odd buffers go straight
    // to the system.
    if (!section || !key || !buffer || size <= 0)
        return static_cast<int>(::GetPrivateProfileStringA(section, key, def, buffer,
                                                           static_cast<DWORD>(size > 0 ? size : 0),
                                                           ProfilePath().c_str()));
    Query query;
    query.isString = true;
    query.section = section;
    query.key = key;
    query.def = Text(def);
    query.size = size;
    const Answer answer = Answers().Ask(query, [&] {
        std::vector<char> copy(static_cast<std::size_t>(size), 0);
        const DWORD copied = ::GetPrivateProfileStringA(
            section, key, def, copy.data(), static_cast<DWORD>(size), ProfilePath().c_str());
        copy.back() = 0;
        return Answer{static_cast<int>(copied), copy.data()};
    });
    answer.text.copy(buffer, answer.text.size());
    buffer[answer.text.size()] = 0;
    return answer.result;
}

int WINAPI WritePixProfileString(const char* section, const char* key, const char* value) {
    const BOOL written = ::WritePrivateProfileStringA(section, key, value, ProfilePath().c_str());
    Answers().ForgetAll();
    return written;
}

}  // extern "C"
