#pragma once
// A data source for tests, driven by a script: its pages, its capabilities and its failures. The
// test loads the .ds file from the manager's folder itself and calls ScriptedSetup before the
// client opens it; both then share the one loaded module. Plain records only cross the boundary.
//
// Rows are RGB or gray, top-down, padded to 4 bytes. Byte i of row r of a page holds
// ScriptedPixel(page, r, i); a JPEG page's byte i holds ScriptedPixel(page, 0, i).

#include <cstdint>

#include "twain/Twain.h"

inline constexpr int kScriptedMostPages = 16;
inline constexpr int kScriptedMostCaps = 48;
inline constexpr int kScriptedMostItems = 16;
inline constexpr int kScriptedMostEvents = 4096;

constexpr std::uint8_t ScriptedPixel(int page, int row, std::uint32_t index) {
    return static_cast<std::uint8_t>(page * 41 + row * 7 + index * 13 + 1);
}

struct ScriptedPage {
    std::int32_t width;           // announced ImageWidth
    std::int32_t length;          // announced ImageLength
    std::int32_t rowsSent;        // rows actually sent (more or fewer than announced); 0 = length
    std::int32_t columnsSent;     // Columns of the chunks; 0 = width
    std::int16_t pixelType;       // TWPT_BW, TWPT_GRAY, TWPT_RGB
    std::int16_t bitsPerPixel;    // 1, 8 or 24
    std::uint16_t compression;    // TWCP_NONE or TWCP_JPEG
    std::uint16_t cancelAtChunk;  // not 0: the transfer of chunk n (1-based) is cancelled
    std::uint32_t jpegBytes;      // size of a JPEG page's data
    std::int32_t rowsPerChunk;    // 0 = 16
    std::int32_t resolution;      // dpi
    std::uint32_t endOfJob;       // EOJ after this page
    std::int32_t side;            // the last-page side capability
    std::int32_t failInfoCode;    // not 0: IMAGEINFO fails with this driver error
    std::int32_t failAtChunk;     // not 0: the transfer of chunk n (1-based) fails
    std::int32_t emptyLastChunk;  // the last chunk carries 0 rows with XFERDONE
    std::int32_t bytesPerRow;     // 0 = padded row of columnsSent; -1: padded rows announced as 0
};

struct ScriptedCap {
    std::uint16_t cap;
    std::uint16_t conType;  // TWON_ONEVALUE, TWON_ENUMERATION or TWON_RANGE
    std::uint16_t itemType;
    std::uint16_t refuseSet;  // 1: every set fails with TWCC_BADVALUE
    std::uint32_t count;      // items of an enumeration
    std::uint32_t current;    // index of an enumeration, or the value of a one-value or range
    std::int32_t items[kScriptedMostItems];  // for a range: minimum, maximum, step
    std::int32_t refusedValue;               // with refuseSet 2: only this value is refused
};

struct ScriptedScript {
    char productName[34];
    std::int32_t enableErrorCode;    // not 0: ENABLEDS fails with this driver error
    std::int32_t uiClose;            // the settings window closes: 0 with MSG_CLOSEDSREQ, 1 with
                                     // MSG_CLOSEDSOK, 2 not by itself
    std::int32_t closeRequestAfter;  // not 0: after this many pages the source asks to be closed
    std::int32_t extImageInfoTag;    // value of driver tag 1691
    std::uint32_t barcodeCount;
    std::uint32_t pageCount;
    ScriptedPage pages[kScriptedMostPages];
    std::uint32_t capCount;
    ScriptedCap caps[kScriptedMostCaps];
    char halftones[4][34];
    std::uint32_t halftoneCount;
    std::uint32_t halftoneCurrent;
    std::int32_t refuseUIOnly;  // not 0: the settings window alone is refused (TWCC_BADPROTOCOL)
    std::int32_t enableCheckStatus;  // not 0: ENABLEDS enables and answers TWRC_CHECKSTATUS
};

/// One triplet the source received; for capabilities the capability and the value set.
struct ScriptedEvent {
    std::uint16_t group;
    std::uint16_t dat;
    std::uint16_t msg;
    std::uint16_t cap;
    std::int32_t value;
    std::uint16_t result;
    std::uint16_t reserved;
};

using ScriptedSetupProc = void(TW_CALL*)(const ScriptedScript* script);
using ScriptedEventsProc = std::uint32_t(TW_CALL*)(ScriptedEvent* out, std::uint32_t most);
