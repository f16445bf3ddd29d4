#pragma once
// The messages of the scan thread's hidden window: the front end sends them, and so does the
// driver object when it must close and reopen its source from the scan thread, and a session
// hands each page to the active window with one of them.

#include <windows.h>

namespace lmr {

enum ScanMessage : UINT {
    // A session hands a page to the active window with this (wParam failed, lParam the image);
    // the scan window takes it and does nothing, as it does with the three ignored ones.
    kMsgDibReceived = 0x8001,
    kMsgIgnoredFirst = 0x8002,
    kMsgIgnoredSecond = 0x800C,
    kMsgIgnoredThird = 0x800D,
    kMsgOpenOwnDriver = 0x8004,
    kMsgSetting = 0x8008,
    kMsgSelect = 0x8009,
    kMsgOpenDriver = 0x800A,
    kMsgCloseDriver = 0x800B,
    kMsgScan = 0x800E,
    kMsgScanPage = 0x800F,
    kMsgOpenByName = 0x8010,
    kMsgOpenManager = 0x8011,
    kMsgCloseManager = 0x8012,
    kMsgSaveSettings = 0x8014,
    kMsgRestoreSettings = 0x8015,
    kMsgSetFeeder = 0x8016,
    kMsgGetFeeder = 0x8017,
    kMsgEnumFeeder = 0x8018,
    kMsgSetImageType = 0x8019,
    kMsgGetImageType = 0x801A,
    kMsgEnumImageType = 0x801C,
    kMsgSetResolution = 0x801D,
    kMsgGetResolution = 0x801E,
    kMsgEnumResolution = 0x801F,
    kMsgEnumResolutionAll = 0x8020,
    kMsgHalftoneString = 0x8024,
    kMsgEnumHalftones = 0x8025,
    kMsgSetJobControl = 0x8026,
    kMsgGetJobControl = 0x8027,
    kMsgEnumJobControl = 0x8028,
    kMsgJobControlDialog = 0x8029,
    kMsgSetFeedingOption = 0x802A,
    kMsgGetFeedingOption = 0x802B,
    kMsgSetJobSeparator = 0x802C,
    kMsgGetJobSeparator = 0x802D,
    kMsgSetJobSepType = 0x802E,
    kMsgGetJobSepType = 0x802F,
    kMsgGetDropOut = 0x8030,
    kMsgSetDropOut = 0x8031,
    kMsgEnumDropOut = 0x8032,
    kMsgSetMultiStream = 0x8033,
    kMsgScanMultiStream = 0x8036,
    kMsgEnumJobControlAll = 0x8037,
    kMsgSetDisableItem = 0x8038,
    kMsgSetCapability = 0x803D,
    kMsgGetCapability = 0x803E,
    kMsgSetTagLong = 0x8040,
    kMsgGetTagLong = 0x8041,
    kMsgSetTagAscii = 0x8042,
    kMsgGetTagAscii = 0x8043,
    kMsgDummy = 0x8064,
};

}  // namespace lmr
