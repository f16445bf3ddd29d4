// The command statistics: READ(10) durations per transfer length, and the box that shows them
// after a batch.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/Interaction.h"
#include "model/CommandStatistics.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

// Times commands and groups them by transfer length in a linked list that one process-wide object
// keeps. StartTimer and Record work as a pair around a command, Clear empties the list, and the
// report walks it through GetEntry. Times stay in raw performance-counter ticks until
// FormatCommandStatistics converts them with the counter's frequency. A start value of 0 means
// that no timing is running.
constexpr std::size_t kReportBytes = 10240;

std::int64_t Now() {
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

}  // namespace

ScsiCommandStatistics::ScsiCommandStatistics()
    : m_bEnabled(PixProfileC::GetPixProfileInt("Options", "CommandStatistics", 0) != 0) {}

ScsiCommandStatistics& ScsiCommandStatistics::Instance() {
    // Read once, at the first command of the process; never destroyed before the last one.
    static ScsiCommandStatistics* statistics = new ScsiCommandStatistics;
    return *statistics;
}

void ScsiCommandStatistics::Clear() {
    for (ScsiCommandStatisticsEntry* entry = m_pFirst; entry;) {
        // The successor is read first because the entry is gone after the delete.
        ScsiCommandStatisticsEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    m_pFirst = m_pLast = nullptr;
    m_lCount = 0;
    m_llStart = 0;
}

void ScsiCommandStatistics::StartTimer() { m_llStart = Now(); }

void ScsiCommandStatistics::Record(std::uint32_t length) {
    // The clock is read before the list search, so the search is not counted in the command's
    // time.
    const std::int64_t now = Now();
    if (m_llStart == 0) return;
    ScsiCommandStatisticsEntry* entry = m_pFirst;
    while (entry && entry->length != length) entry = entry->next;
    if (!entry) {
        // Running out of memory drops this sample instead of throwing out of the measurement.
        entry = new (std::nothrow) ScsiCommandStatisticsEntry;
        if (!entry) return;
        entry->length = length;
        entry->previous = m_pLast;
        (m_pLast ? m_pLast->next : m_pFirst) = entry;
        m_pLast = entry;
        ++m_lCount;
    }
    entry->commands += 1;
    entry->ticks += now - m_llStart;
    // One start serves one record: a second Record without a new StartTimer returns at the check
    // above.
    m_llStart = 0;
}

// Entries come in the order in which their lengths were first recorded. An index out of range
// gives 0 ticks and leaves both outputs untouched.
std::int64_t ScsiCommandStatistics::GetEntry(std::int32_t index, std::uint32_t* length,
                                             std::int32_t* commands) const {
    if (index < 0 || index >= m_lCount) return 0;
    const ScsiCommandStatisticsEntry* entry = m_pFirst;
    for (std::int32_t i = 0; i < index; ++i) entry = entry->next;
    if (length) *length = entry->length;
    if (commands) *commands = entry->commands;
    return entry->ticks;
}

std::string FormatCommandStatistics(const ScsiCommandStatistics& statistics,
                                    std::int64_t frequency) {
    std::string text;
    if (frequency <= 0) return text;
    for (std::int32_t i = 0; i < statistics.GetCount(); ++i) {
        std::uint32_t length = 0;
        std::int32_t commands = 0;
        const std::int64_t ticks = statistics.GetEntry(i, &length, &commands);
        if (commands == 0 || ticks <= 0) continue;
        const std::int64_t milliseconds = ticks * 1000 / frequency;
        // Worked in double so that length times count cannot overflow an integer. Ten commands of
        // 65536 bytes in 5000000 ticks at 10000000 ticks per second take 500 ms and give 1310720
        // bytes per second, printed as 1280.000000 KB/s.
        const auto bytesPerSecond =
            static_cast<std::int64_t>(static_cast<double>(length) * commands /
                                      static_cast<double>(ticks) * static_cast<double>(frequency));
        char line[160];
        std::snprintf(line, sizeof line, "%d bytes x %d: total %d ms: %f KB/s\r\n",
                      static_cast<int>(length), commands, static_cast<int>(milliseconds),
                      static_cast<double>(bytesPerSecond) / 1024.0);
        // The box's text has room for 10240 bytes with its terminator.
        if (text.size() + std::strlen(line) >= kReportBytes) continue;
        text += line;
    }
    return text;
}

void SDKDriverC::ResetCommandStatistics() { ScsiCommandStatistics::Instance().Clear(); }

void SDKDriverC::ShowCommandStatistics(HWND owner) {
    const ScsiCommandStatistics& statistics = ScsiCommandStatistics::Instance();
    if (!statistics.IsEnabled()) return;
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    const std::string text = FormatCommandStatistics(statistics, frequency.QuadPart);
    // The line format is plain ASCII, so each byte widens to one wide character.
    const std::wstring wide(text.begin(), text.end());
    qx::ShowMessageBox(owner, wide.c_str(), L"Statistics", MB_OK);
}

}  // namespace model
