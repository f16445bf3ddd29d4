// Command dispatch, sense, faults and the command log.

#include <algorithm>
#include <cstring>

#include "simcore/Bytes.h"
#include "simcore/Device.h"
#include "simcore/Layouts.h"

namespace simcore {

namespace {

// Call it after the command has been counted and its sense set, because the sequence number and
// the sense bytes come from the state, not from the reply. The log is a ring: once it is full, the
// oldest entry is overwritten.
void WriteLog(DeviceState& state, const Command& c, const Reply& r) {
    LogEntry& e = state.log[state.logNext % kLogCapacity];
    state.logNext = (state.logNext + 1) % kLogCapacity;
    std::memset(&e, 0, sizeof e);
    e.sequence = state.commandCount;
    e.cdbLength = static_cast<std::uint8_t>(std::min<std::size_t>(c.cdb.size(), sizeof e.cdb));
    std::memcpy(e.cdb, c.cdb.data(), e.cdbLength);
    e.direction = static_cast<std::uint8_t>(c.direction);
    e.outcome = r.outcome;
    e.front = c.front;
    // The state keeps the sense of an earlier failure, so it is copied only when this command
    // ended in a check condition.
    if (r.outcome == Outcome::CheckCondition) {
        e.key = state.sense[kSenseKeyAt] & kSenseKeyMask;
        e.asc = state.sense[kSenseCodeAt];
        e.ascq = state.sense[kSenseQualifierAt];
    }
    e.dataLength = static_cast<std::uint32_t>(c.direction == Direction::In ? c.dataIn.size()
                                                                           : c.dataOut.size());
    e.transferred = r.transferred;
}

}  // namespace

Reply Device::Execute(const Command& command) {
    if (!IsCurrent(m_state)) PowerOn(m_state);
    // Once unplugged, commands are neither counted nor logged; the one that caused the unplugging
    // still is.
    if (m_state.unplugged) return Reply{Outcome::NoDevice, 0, 0};
    ++m_state.commandCount;
    // FireCommandFault counts down and frees slots before it is known whether the command runs, so
    // the slots are saved here to be put back if it has to be retried.
    FaultSlot faults[kFaultSlots];
    std::memcpy(faults, m_state.faults, sizeof faults);
    Reply reply;
    if (!FireCommandFault(command, reply)) reply = Dispatch(command);
    if (reply.retryAfterMs != 0) {
        // It did not run; it comes again, and then it is the same command for every fault.
        --m_state.commandCount;
        std::memcpy(m_state.faults, faults, sizeof faults);
        return reply;
    }
    WriteLog(m_state, command, reply);
    return reply;
}

// Takes a sequence number and a log entry as Execute does, but leaves the fault slots alone, so a
// refused command advances no countdown.
Reply Device::Refuse(const Command& command, Sense why) {
    if (!IsCurrent(m_state)) PowerOn(m_state);
    if (m_state.unplugged) return Reply{Outcome::NoDevice, 0, 0};
    ++m_state.commandCount;
    const Reply reply = Fail(why);
    WriteLog(m_state, command, reply);
    return reply;
}

// Answers true when `reply` is settled and the command must not be dispatched again. Only
// AtCommand slots are looked at here.
bool Device::FireCommandFault(const Command& command, Reply& reply) {
    if (command.cdb.empty()) return false;
    const std::uint8_t opcode = command.cdb[0];
    // Every armed fault counts this command; the first one that falls due fires, and any other
    // that falls due with it fires at the next matching command.
    FaultSlot* due = nullptr;
    for (auto& slot : m_state.faults) {
        if (slot.when != FaultWhen::AtCommand) continue;
        if (slot.opcode != kAnyOpcode && slot.opcode != opcode) continue;
        // A countdown of 3 lets two matching commands pass and fires at the third; 0 and 1 both
        // fire at the next one. A slot that falls due behind another stays at its value and so
        // remains due.
        if (slot.countdown > 1) {
            --slot.countdown;
        } else if (!due) {
            due = &slot;
        }
    }
    if (!due) return false;
    const FaultSlot fired = *due;
    // Freed before it acts, so a fault fires once, unless Execute restores the slots for a retry.
    due->when = FaultWhen::Free;
    switch (fired.kind) {
    case FaultKind::Sense:
        reply = Fail({fired.key, fired.asc, fired.ascq});
        return true;
    case FaultKind::Unplug:
        m_state.unplugged = 1;
        reply = Reply{Outcome::NoDevice, 0, 0};
        return true;
    case FaultKind::LostReply:
        reply = Dispatch(command);  // the device acts; the host never hears of it
        // This replaces a check condition too, so the log entry then shows no sense, though the
        // state still holds it. A retry keeps its outcome, since the command has not run yet.
        if (reply.retryAfterMs == 0) reply.outcome = Outcome::LostReply;
        return true;
    }
    // A slot of any other kind is used up without effect, and the command runs normally.
    return false;
}

void Device::SetSense(Sense s, bool ili, std::uint32_t information) {
    WriteSense(m_state.sense, s.key, s.asc, s.ascq, ili, information);
}

// Stores the sense in the state, where REQUEST SENSE and the log find it; the reply itself carries
// only the outcome.
Reply Device::Fail(Sense s) {
    SetSense(s);
    return Reply{Outcome::CheckCondition, 0, 0};
}

Reply Device::Good(std::uint32_t transferred) { return Reply{Outcome::Good, transferred, 0}; }

// Checks the opcode, then the block length, then the direction, so the first mismatch decides the
// sense. Handlers rely on the length check when they index the command block.
Reply Device::Dispatch(const Command& c) {
    if (c.cdb.empty()) return Fail(sense::kInvalidOpcode);
    struct Handler {
        std::uint8_t opcode;
        std::uint8_t cdbLength;
        Direction direction;  // None: any direction is accepted (the command moves no data)
        Reply (Device::*run)(const Command&);
    };
    static constexpr Handler kHandlers[] = {
        {0x00, 6, Direction::None, &Device::TestUnitReady},
        {0x03, 6, Direction::In, &Device::RequestSense},
        {0x12, 6, Direction::In, &Device::Inquiry},
        {0x15, 6, Direction::Out, &Device::ModeSelect},
        {0x1B, 6, Direction::Out, &Device::Scan},
        {0x1C, 6, Direction::In, &Device::ReceiveDiagnostic},
        {0x24, 10, Direction::Out, &Device::SetWindow},
        {0x28, 10, Direction::In, &Device::Read},
        {0x2A, 10, Direction::Out, &Device::Send},
        {0x31, 10, Direction::None, &Device::ObjectPosition},
        {0x3B, 10, Direction::In, &Device::ReadMemory},
        {0xD5, 6, Direction::In, &Device::GetScanMode},
        {0xD6, 6, Direction::Out, &Device::DefineScanMode},
        {0xD8, 6, Direction::None, &Device::StopBatch},
        {0xE1, 10, Direction::Out, &Device::SetAdjustData},
    };
    const auto* handler = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                       [&](const Handler& h) { return h.opcode == c.cdb[0]; });
    if (handler == std::end(kHandlers)) return Fail(sense::kInvalidOpcode);
    // The table gives the least length; a longer block is accepted and its extra bytes are ignored
    // here.
    if (c.cdb.size() < handler->cdbLength) return Fail(sense::kInvalidField);
    // REQUEST SENSE never fails, whatever the host asks for.
    if (handler->direction != Direction::None && c.direction != handler->direction &&
        handler->run != &Device::RequestSense) {
        return Fail(sense::kInvalidField);
    }
    return (this->*handler->run)(c);
}

}  // namespace simcore
