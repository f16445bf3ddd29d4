#pragma once
// The simulated scanner at the wire: one SCSI command in, status, sense and data out. It delivers
// only raw data; all image work is the host's. The caller owns the state record and keeps it
// between commands (shared across processes on Windows) and serialises the commands.

#include <cstdint>
#include <span>
#include <string>

#include "simcore/PageRender.h"
#include "simcore/Sheet.h"
#include "simcore/State.h"

namespace simcore {

enum class Direction : std::uint8_t { None = 0, In = 1, Out = 2 };

struct Command {
    std::span<const std::uint8_t> cdb;
    Direction direction = Direction::None;
    std::span<const std::uint8_t> dataOut;  // for Direction::Out
    std::span<std::uint8_t> dataIn;         // for Direction::In; its size is the length asked for
    std::uint8_t front = '?';               // which front carried it, for the log
};

struct Reply {
    Outcome outcome = Outcome::Good;
    std::uint32_t transferred = 0;  // data bytes moved
    /// When not 0 the command did not run: the feeder is paced and the caller should let this
    /// many milliseconds pass (without holding the device) and send the command again.
    std::uint32_t retryAfterMs = 0;
};

/// Sense of a check condition: key, additional sense code and qualifier.
struct Sense {
    std::uint8_t key = 0, asc = 0, ascq = 0;
};

/// The clock of the feeder's pacing, in milliseconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMs() = 0;
};

class Device {
public:
    Device(DeviceState& state, SheetSource& sheets, PageCache& pages, Clock& clock)
        : m_state(state), m_sheets(sheets), m_pages(pages), m_clock(clock) {}

    /// Runs one command. Never throws for what the host sends: a malformed command is a check
    /// condition. The command and its outcome go into the log (unless it must be retried).
    Reply Execute(const Command& command);
    /// Counts and logs a command that cannot run as it was sent, and fails it with `why`.
    Reply Refuse(const Command& command, Sense why);

    /// The text of the last problem with a sheet (an unreadable image), for the control interface.
    const std::string& LastSheetError() const { return m_sheetError; }

private:
    Reply Dispatch(const Command& command);
    Reply Fail(Sense sense);
    Reply Good(std::uint32_t transferred = 0);
    void SetSense(Sense sense, bool ili = false, std::uint32_t information = 0);
    bool FireCommandFault(const Command& command, Reply& reply);

    // Commands, one handler each (Commands.cpp).
    Reply TestUnitReady(const Command& c);
    Reply RequestSense(const Command& c);
    Reply Inquiry(const Command& c);
    Reply ModeSelect(const Command& c);
    Reply SetWindow(const Command& c);
    Reply GetScanMode(const Command& c);
    Reply DefineScanMode(const Command& c);
    Reply SetAdjustData(const Command& c);
    Reply Read(const Command& c);
    Reply Send(const Command& c);
    Reply ReadMemory(const Command& c);
    Reply ReceiveDiagnostic(const Command& c);
    Reply ObjectPosition(const Command& c);
    Reply Scan(const Command& c);
    Reply StopBatch(const Command& c);

    // Feeding and the page stream (Feeder.cpp).
    Reply ReadImage(const Command& c);
    Reply StartSheet();
    Reply ServeCalibration(const Command& c);
    Reply ServePage(const Command& c);
    Reply PageResult(const Command& c, std::uint16_t qualifier);
    void MeasureSheet(const RenderSettings& settings, const PageGeometry& geometry);
    void EndScan(bool ejectSheet);
    bool SettingsForScan(RenderSettings& settings, Light light);
    RenderSettings FrozenSettings() const;
    enum class SheetFault { None, Replied, Lost };
    SheetFault FireSheetFault(std::uint64_t from, std::uint64_t to, Reply& reply);

    DeviceState& m_state;
    SheetSource& m_sheets;
    PageCache& m_pages;
    Clock& m_clock;
    std::string m_sheetError;
};

/// Senses the device answers, by name.
namespace sense {
inline constexpr Sense kNoPaper{0x03, 0x3A, 0x00};
inline constexpr Sense kJam{0x03, 0x80, 0x00};
inline constexpr Sense kCoverOpen{0x03, 0x80, 0x01};
inline constexpr Sense kDoubleFeed{0x03, 0x81, 0x01};
inline constexpr Sense kHardware{0x04, 0x80, 0x01};
inline constexpr Sense kInvalidOpcode{0x05, 0x20, 0x00};
inline constexpr Sense kInvalidField{0x05, 0x24, 0x00};
inline constexpr Sense kInvalidParameter{0x05, 0x26, 0x00};
inline constexpr Sense kParameterLength{0x05, 0x1A, 0x00};
inline constexpr Sense kSequence{0x05, 0x2C, 0x00};
}  // namespace sense

}  // namespace simcore
