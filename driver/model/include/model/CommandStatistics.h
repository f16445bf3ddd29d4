#pragma once
// How long the scanner takes to answer READ(10) commands, grouped by transfer length, so that the
// rate of each size can be shown after a batch. One collector per process; the command layer
// times the commands under its lock, so the collector has no lock of its own.

#include <cstdint>
#include <string>

namespace model {

class ScsiCommandStatistics {
public:
    /// Empty, with the switch read from "CommandStatistics" of section "Options".
    ScsiCommandStatistics();
    explicit ScsiCommandStatistics(bool enabled) : m_bEnabled(enabled) {}
    ~ScsiCommandStatistics() { Clear(); }
    ScsiCommandStatistics(const ScsiCommandStatistics&) = delete;
    ScsiCommandStatistics& operator=(const ScsiCommandStatistics&) = delete;

    /// The collector of the process.
    static ScsiCommandStatistics& Instance();

    bool IsEnabled() const { return m_bEnabled; }
    /// Frees every entry and stops the timer; the switch stays as it is.
    void Clear();
    void StartTimer();
    /// Counts one command of `length` bytes with the time since StartTimer; nothing when the
    /// timer does not run or no entry can be had.
    void Record(std::uint32_t length);
    std::int32_t GetCount() const { return m_lCount; }
    /// The ticks of the index-th entry, with its length and count; 0 and the outputs untouched
    /// for an index past the end.
    std::int64_t GetEntry(std::int32_t index, std::uint32_t* length, std::int32_t* commands) const;

private:
    struct ScsiCommandStatisticsEntry {
        std::uint32_t length = 0;
        std::int32_t commands = 0;
        std::int64_t ticks = 0;
        ScsiCommandStatisticsEntry* previous = nullptr;
        ScsiCommandStatisticsEntry* next = nullptr;
    };
    ScsiCommandStatisticsEntry* m_pFirst = nullptr;
    ScsiCommandStatisticsEntry* m_pLast = nullptr;
    std::int32_t m_lCount = 0;
    std::int64_t m_llStart = 0;  // 0: nothing is being timed
    bool m_bEnabled = false;
};

/// The report of the collector's entries as the statistics box shows it, one line per entry.
std::string FormatCommandStatistics(const ScsiCommandStatistics& statistics,
                                    std::int64_t frequency);

}  // namespace model
