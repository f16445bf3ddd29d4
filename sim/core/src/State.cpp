/*
 * Puts a device state into its power-on condition and tells whether an existing block has the
 * layout this code expects. PowerOn clears the whole block first and then writes the values that
 * must not be zero.
 */
#include <cstring>

#include "simcore/Bytes.h"
#include "simcore/Layouts.h"
#include "simcore/State.h"

namespace simcore {

namespace {

void DefaultPage(std::uint8_t (&page)[20], std::uint8_t code) {
    std::memset(page, 0, sizeof page);
    page[kPageCodeAt] = code;
    page[kPageLengthAt] = kScanModePageBytes - 6;
}

// Analog values the device holds before any calibration: a usable but unshaded picture.
constexpr std::uint8_t kPowerOnAdjust[32] = {
    60, 0, 88, 0, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4,
    60, 0, 88, 0, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4};

}  // namespace

void PowerOn(DeviceState& state) {
    // This also empties the feeder, fault slots, log and panel and leaves the device plugged in,
    // so it has to come before all the other writes.
    std::memset(&state, 0, sizeof state);
    state.magic = kStateMagic;
    state.version = kStateVersion;
    state.size = sizeof state;
    state.unitDivisor = 1200;
    state.maxTransfer = kDefaultMaxTransfer;
    DefaultPage(state.addOnPage, kAddOnPage);
    DefaultPage(state.scanModePage, kScanModePage);
    state.scanModePage[7] = 1;
    state.scanModePage[kFeedFlagsAt] = kBatchBit;
    DefaultPage(state.dropOutPage, kDropOutPage);
    // FromAdjust reads this block as gain 60, offset 88 and a drive of 500 for each of three
    // planes, the same on both sides.
    std::memcpy(state.adjust, kPowerOnAdjust, sizeof state.adjust);
    PutBE32(state.service[1], 16, 355600);  // longest document, micrometres
    PutBE32(state.service[1], 12, 10000);   // sleep time
    std::memset(state.lightCurve, 0, sizeof state.lightCurve);
    std::memset(state.lightCurve, 0xFF, 4);  // stamp: no light curves held
    WriteSense(state.sense, 0, 0, 0, false, 0);
}

bool IsCurrent(const DeviceState& state) {
    // The size check also rejects a state whose structure grew or shrank while the version stayed
    // the same.
    return state.magic == kStateMagic && state.version == kStateVersion &&
           state.size == sizeof state;
}

}  // namespace simcore
