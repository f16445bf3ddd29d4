/*
 * Carries a command from a host request to a CommandSink and turns the sink's reply into a status
 * block and a WireResult. RunPacked takes header and outgoing data from one buffer and answers
 * with status and incoming data in another; RunNative gets request, data and status separately.
 * Both check lengths and direction first and pass a bad request to Refuse instead of Execute.
 */
#include "simcore/Wire.h"

#include <algorithm>
#include <cstring>

namespace simcore {

namespace {

// The sense of a check condition is not copied here: the host fetches it with REQUEST SENSE.
void FillStatus(StatusBlock& status, const Reply& reply) {
    std::memset(&status, 0, sizeof status);
    switch (reply.outcome) {
    case Outcome::Good:
        status.status = 1;
        break;
    case Outcome::CheckCondition:
        status.status = 4;
        break;
    default:
        status.status = kStatusNoDevice;
        break;
    }
}

WireResult ResultOf(const Reply& reply) {
    switch (reply.outcome) {
    case Outcome::LostReply:
        return WireResult::Lost;
    case Outcome::NoDevice:
        return WireResult::NoDevice;
    // A check condition counts as Ran too: the exchange itself worked, and the failure shows in
    // the status block.
    default:
        return WireResult::Ran;
    }
}

}  // namespace

bool IsCarriedCdbLength(unsigned length) { return length >= 6 && length <= 10; }

WireResult RunPacked(std::span<const std::uint8_t> in, std::span<std::uint8_t> reply,
                     CommandSink& sink, std::uint8_t front) {
    // Without room for a status block no answer can be given, so the sink isn't called at all.
    if (reply.size() < sizeof(StatusBlock)) return WireResult::Malformed;
    StatusBlock status{};
    Command command;
    command.front = front;
    PackedRequest header{};
    const bool hasHeader = in.size() >= sizeof header;
    if (hasHeader) std::memcpy(&header, in.data(), sizeof header);
    // The length comes from the caller. Capping it keeps the span inside the header's array even
    // when the request is about to be refused.
    const std::size_t cdbLength = std::min<std::size_t>(header.cdbLength, sizeof header.cdb);
    command.cdb = std::span<const std::uint8_t>(header.cdb, hasHeader ? cdbLength : 0);
    // An unknown direction becomes 0 for the command only; the test below still looks at the raw
    // value and refuses it.
    command.direction = static_cast<Direction>(header.direction <= 2 ? header.direction : 0);
    const std::size_t room = reply.size() - sizeof status;

    Reply outcome;
    // This test must stay first: it ensures that the header is there, so the subtraction in the
    // next test can't wrap below zero.
    if (!hasHeader || header.direction > 2 || !IsCarriedCdbLength(header.cdbLength)) {
        outcome = sink.Refuse(command, sense::kInvalidField);
    } else if (header.direction == 2 && header.dataLength > in.size() - sizeof header) {
        outcome = sink.Refuse(command, sense::kParameterLength);
    } else if (header.direction == 1 && header.dataLength > room) {
        outcome = sink.Refuse(command, sense::kParameterLength);
    } else {
        if (header.direction == 2) command.dataOut = in.subspan(sizeof header, header.dataLength);
        // The sink writes straight into the reply behind the space kept for the status, which is
        // filled in afterwards.
        if (header.direction == 1) command.dataIn = reply.subspan(sizeof status, header.dataLength);
        outcome = sink.Execute(command);
    }
    const WireResult result = ResultOf(outcome);
    // A lost reply leaves the status area unwritten, whereas an absent device still gets a status
    // block that says so.
    if (result == WireResult::Lost) return result;
    FillStatus(status, outcome);
    std::memcpy(reply.data(), &status, sizeof status);
    return result;
}

WireResult RunNative(const NativeRequest32& request, std::span<std::uint8_t> data,
                     StatusBlock& status, CommandSink& sink, std::uint8_t front) {
    Command command;
    command.front = front;
    const std::size_t cdbLength = std::min<std::size_t>(request.cdbLength, sizeof request.cdb);
    command.cdb = std::span<const std::uint8_t>(request.cdb, cdbLength);
    command.direction = static_cast<Direction>(request.direction <= 2 ? request.direction : 0);
    Reply outcome;
    if (request.direction > 2 || !IsCarriedCdbLength(request.cdbLength)) {
        outcome = sink.Refuse(command, sense::kInvalidField);
    } else if (request.direction != 0 && data.size() < request.dataLength) {
        // A buffer larger than needed is accepted and trimmed below to the requested length. With
        // direction 0 neither buffer nor length matters.
        outcome = sink.Refuse(command, sense::kParameterLength);
    } else {
        if (request.direction == 2) command.dataOut = data.first(request.dataLength);
        if (request.direction == 1) command.dataIn = data.first(request.dataLength);
        outcome = sink.Execute(command);
    }
    const WireResult result = ResultOf(outcome);
    if (result == WireResult::Lost) return result;
    FillStatus(status, outcome);
    return result;
}

}  // namespace simcore
