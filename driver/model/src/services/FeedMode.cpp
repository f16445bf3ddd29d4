// The device steps behind the feeding tags: manual feeding told to the operation panel and to the
// scanner's scan mode.

#include "model/PageRecords.h"
#include "model/SDKDriverC.h"
#include "common/UniqueHandle.h"

namespace model {

void SDKDriverC::SetNotSeparateFeed(std::int32_t value) {
    // The tag keeps its new value whatever the panel or the scanner answer.
    try {
        qx::CriticalSectionLock lock(PanelRecordLock);
        PanelRecord record;
        ReadOperationPanel(&record);
        record.lMFKey = value;
        SendPanelData(&record);
        SetManualFeedMode(value, false);
    } catch (int) {
    }
}

void SDKDriverC::SendManualFeedMode(std::int32_t mode) { SetManualFeedMode(mode, false); }

}  // namespace model
