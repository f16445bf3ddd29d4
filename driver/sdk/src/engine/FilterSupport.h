#pragma once
// What the filter threads share: how one of them gives up without leaving its consumer or the
// scan thread waiting.

#include "sdk/Driver.h"

namespace sdk {

/// Cancels the scan and takes `input`'s messages up to its end message (the scan's end or an error
/// other than -4464). Each window end dropped releases one scan-ahead window, so that the scan
/// thread is never left waiting for a consumer that is gone.
void CancelAndDrain(SDKDriverBaseC& driver, SDKQueueC& input);

/// A filter thread ends on an unexpected message or error: unless `taken` (the message in hand,
/// or null) already ended the scan, cancel and drain; then put one error `code` on `output`.
void GiveUp(SDKDriverBaseC& driver, SDKQueueC& input, const SDKMsgC* taken, SDKQueueC& output,
            std::int32_t code);

}  // namespace sdk
