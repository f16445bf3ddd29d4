#pragma once
// One SCSI command through the still-image device's escape 1, the pass-through of the scanner's
// minidriver. The event library and the property page each link their own copy.

#include <windows.h>
#include <sti.h>

#include <cstdint>
#include <span>

#include "svc/ScannerData.h"

namespace svc {

/// False for a failed command, after which one REQUEST SENSE has been sent (unless this command
/// is that request itself: `fetchingSense`). Incoming data lands in `data`.
bool EscapeScsiCommand(IStiDevice* device, const Command& command, std::span<std::uint8_t> data,
                       Direction direction, bool fetchingSense = false);

}  // namespace svc
