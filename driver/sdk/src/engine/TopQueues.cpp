// The top layers of the page queue: palette reduction, the JPEG header fix and the data dump.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include "sdk/Command.h"
#include "sdk/Trace.h"
#include "sdk/engine/ImageQueues.h"
#include "PageTags.h"

namespace sdk {

namespace {

// Size in bytes of one output block: 8192 pixels at one index per byte, or 16384 when two 4-bit
// indexes share a byte.
constexpr std::int32_t kPaletteCapacity = 0x2000;
constexpr std::int32_t kJpegCapacity = 0x1000E;

const SDKMsgTagLongC* AsTagLong(const SDKMsgC* message) {
    return message->GetType() == SDK_MSG_TAG_LONG ? static_cast<const SDKMsgTagLongC*>(message)
                                                  : nullptr;
}

/// Level of a 4-bit component on the six levels of the 216-colour palette.
constexpr std::uint8_t kSixLevels[16] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5};

}  // namespace

// ---------------------------------------------------------------- palette

SDKFixPaletteQueueC::~SDKFixPaletteQueueC() { delete m_pOut; }

// Scales each component to 0..5 by truncation and packs the three levels as base-6 digits, red
// highest. 42 gives 252 >> 8 = 0, 43 gives 258 >> 8 = 1 and 255 gives 5, so white becomes 180 + 30
// + 5 = 215, the highest index.
std::uint8_t SDKFixPaletteQueueC::Index8(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto q = [](std::uint8_t v) { return (v * 6) >> 8; };
    return static_cast<std::uint8_t>(36 * q(r) + 6 * q(g) + q(b));
}

// Resets all state that spans messages, so that a pixel or byte cut off in one window cannot leak
// into the next. GetBuffer calls it on the first data message, when the window's depth is known.
void SDKFixPaletteQueueC::Start() {
    m_lPixel = 0;
    m_lAccum = 0;
    m_lBits = 0;
    m_lCarried = 0;
    m_lWeight = 16;
    const std::int32_t depth = m_Format.m_lBitsPerSample;
    // The table is indexed by a whole packed pixel, 6 or 12 bits wide, so it needs room for 4096
    // entries. It depends on the depth alone and is rebuilt only when that changes; depths 1 and 8
    // do not use it.
    if ((depth == 2 || depth == 4) && m_lTableBits != depth) {
        const std::int32_t values = 1 << (3 * depth);
        for (std::int32_t v = 0; v < values; ++v) {
            if (depth == 2) {
                // A 2-bit pixel is its own index: the six bits pass through as 0..63.
                m_Table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
            } else {
                // Example: pixel 0xF80 has components 15, 8 and 0, which map to levels 5, 3 and 0,
                // giving 180 + 18 + 0 = 198.
                const std::int32_t r = kSixLevels[(v >> 8) & 15];
                const std::int32_t g = kSixLevels[(v >> 4) & 15];
                const std::int32_t b = kSixLevels[v & 15];
                m_Table[static_cast<std::size_t>(v)] =
                    static_cast<std::uint8_t>(36 * r + 6 * g + b);
            }
        }
        m_lTableBits = depth;
    }
}

// Trims the block to the bytes really used and hands it to m_Private, which owns it from then on.
// Clearing m_pOut in the same step keeps the destructor from deleting it a second time and makes
// the next write allocate a new block.
void SDKFixPaletteQueueC::FlushOutput() {
    if (!m_pOut) return;
    m_pOut->SetSize(m_lOutUsed);
    m_Private.Append(std::exchange(m_pOut, nullptr));
    m_lOutUsed = 0;
}

// Stores one index as a whole byte. A full block is flushed at once, so m_lOutUsed is below the
// capacity whenever a block is open and the write needs no check of its own.
void SDKFixPaletteQueueC::Put(std::uint8_t index) {
    if (!m_pOut) {
        m_pOut = new SDKMsgDataC<kPaletteCapacity>;
        if (m_Format.m_lBitsPerSample != 8) std::memset(m_pOut->GetData(), 0, kPaletteCapacity);
        m_lOutUsed = 0;
    }
    m_pOut->GetData()[m_lOutUsed++] = index;
    if (m_lOutUsed == kPaletteCapacity) FlushOutput();
}

// Packs two indexes to a byte, the first in the high nibble: 5 then 3 gives 0x53. m_lWeight says
// which half comes next, 16 for the high one and 1 for the low one. While it is 1 a block is open,
// since blocks are flushed only on whole bytes.
void SDKFixPaletteQueueC::PutNibble(std::uint8_t index) {
    if (m_lWeight == 16) {
        // The high nibble starts a byte; it is counted once its low nibble is written or the line
        // ends.
        if (!m_pOut) {
            m_pOut = new SDKMsgDataC<kPaletteCapacity>;
            std::memset(m_pOut->GetData(), 0, kPaletteCapacity);
            m_lOutUsed = 0;
        }
        // Assigning rather than OR-ing clears the low nibble, so a line with an odd number of
        // pixels ends in a zero nibble.
        m_pOut->GetData()[m_lOutUsed] = static_cast<std::uint8_t>(index << 4);
        m_lWeight = 1;
        return;
    }
    m_pOut->GetData()[m_lOutUsed] =
        static_cast<std::uint8_t>(m_pOut->GetData()[m_lOutUsed] | index);
    m_lWeight = 16;
    if (++m_lOutUsed == kPaletteCapacity) FlushOutput();
}

void SDKFixPaletteQueueC::EndLine() {
    m_lPixel = 0;
    m_lAccum = 0;
    m_lBits = 0;  // the rest of the input byte is padding
    if (m_Format.m_lBitsPerSample == 1 && m_lWeight == 1) {
        m_lWeight = 16;
        if (++m_lOutUsed == kPaletteCapacity) FlushOutput();
    }
}

// Turns packed RGB input into palette indexes. A message may end anywhere, even inside a pixel, so
// the unused components or bits stay in members and are completed by the next message. Depths
// other than 1, 2, 4 and 8 produce no output.
void SDKFixPaletteQueueC::Reduce(const SDKMsgDataBaseC& data) {
    const std::uint8_t* bytes = const_cast<SDKMsgDataBaseC&>(data).GetData();
    const std::int32_t size = data.GetSize();
    const std::int32_t depth = m_Format.m_lBitsPerSample;
    // With a width of 0 the pixel counter, which is raised before the comparison, would never
    // match and no line would ever end.
    const std::int32_t width = std::max(m_Format.m_lWidth, 1);
    // At 8 bits a pixel is three whole bytes and lines have no padding bits, so neither the width
    // nor EndLine matters here.
    if (depth == 8) {
        for (std::int32_t i = 0; i < size; ++i) {
            m_Carried[m_lCarried++] = bytes[i];
            if (m_lCarried < 3) continue;
            m_lCarried = 0;
            Put(Index8(m_Carried[0], m_Carried[1], m_Carried[2]));
        }
        return;
    }
    if (depth != 1 && depth != 2 && depth != 4) return;
    const std::int32_t need = 3 * depth;
    for (std::int32_t i = 0; i < size; ++i) {
        // Fewer than 12 bits are ever left over, so with the new byte at most 19 are in use and
        // the 24-bit mask cuts off only bits already consumed.
        m_lAccum = (m_lAccum << 8 | bytes[i]) & 0xFFFFFF;
        m_lBits += 8;
        // New bits enter at the low end, so the oldest pixel sits just above the m_lBits that
        // remain. At depth 2 the first byte yields one 6-bit pixel and leaves 2 bits; the next
        // byte makes 10, enough for one more with 4 left.
        while (m_lBits >= need) {
            m_lBits -= need;
            const std::uint32_t value = (m_lAccum >> m_lBits) & ((1u << need) - 1);
            if (depth == 1) {
                PutNibble(static_cast<std::uint8_t>(value));  // 4R + 2G + B: red is the top bit
            } else {
                Put(m_Table[value]);
            }
            if (++m_lPixel == width) {
                EndLine();
                // EndLine has dropped the remaining bits, so the next line starts with the next
                // input byte. At depth 1 and width 5 a line takes 15 bits, and the 16th is skipped
                // this way.
                break;
            }
        }
    }
}

// Queued output goes first; only when m_Private is empty is the layer below asked. One input
// message may yield none, one or several output messages, hence the loop. A null from below is
// passed on with the partial state kept, so a later call resumes where this one stopped.
SDKMsgC* SDKFixPaletteQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                        std::int32_t category) {
    for (;;) {
        if (!m_Private.Empty()) return m_Private.TakeFirst();
        SDKMsgC* message = SDKConvert8to4C::GetBuffer(timeout, yield, category);
        if (!message) return nullptr;
        switch (message->GetType()) {
        case SDK_MSG_WINDOW_START:
            m_bFirstData = true;
            return message;
        case SDK_MSG_TAG_LONG:
            // This tag is addressed to this layer: its value is kept and the message is consumed,
            // so the layers above never see it.
            if (AsTagLong(message)->wTag == kTagColorReductMethod) {
                m_lMethod = AsTagLong(message)->lValue;
                delete message;
                continue;
            }
            m_Format.Note(message);
            return message;
        case SDK_MSG_WINDOW_DONE:
            // Data that stops in the middle of a line can leave a high nibble that EndLine never
            // counted. It has to be counted before the flush, or the last pixel would be lost.
            if (m_pOut && m_lWeight == 1) {
                m_lWeight = 16;
                ++m_lOutUsed;
            }
            FlushOutput();
            // The end of the window must not overtake the pixels just flushed, so it queues behind
            // them and comes out on a later turn of the loop.
            if (m_Private.Empty()) return message;
            m_Private.Append(message);
            continue;
        case SDK_MSG_DATA:
            // The choice is made once per window, at the first data message, from the tags seen up
            // to then. Later tags do not switch the reduction on or off.
            if (m_bFirstData) {
                m_bFirstData = false;
                m_bActive = m_lMethod > 1 && m_Format.m_lSamplesPerPixel == 3;
                if (m_bActive) {
                    const std::int32_t depth = m_Format.m_lBitsPerSample;
                    // These tags replace the RGB description that has already gone up. They are
                    // queued before Reduce adds any pixels, so a reader learns the new layout
                    // first. One-bit components give 4-bit indexes, the others 8-bit ones.
                    m_Private.Append(new SDKMsgTagLongC(kTagSamplesPerPixel, 1));
                    m_Private.Append(new SDKMsgTagLongC(kTagBitsPerSample, depth == 1 ? 4 : 8));
                    m_Private.Append(new SDKMsgTagLongC(kTagPhotoMetric, kPhotoMetricPalette));
                    m_Private.Append(new SDKMsgTagLongC(kTagColorMap, 0));
                    Start();
                }
            }
            if (!m_bActive) {
                if (m_Private.Empty()) return message;
                m_Private.Append(message);
                continue;
            }
            Reduce(*static_cast<SDKMsgDataBaseC*>(message));
            delete message;
            continue;
        default:
            // A flush discards pending output, both the finished blocks and the one being filled,
            // so that no old pixels follow the flushing message.
            if (IsFlushingMessage(message)) {
                m_Private.Clear();
                delete std::exchange(m_pOut, nullptr);
                m_lWeight = 16;  // a half-written byte went with it
            }
            return message;
        }
    }
}

// ---------------------------------------------------------------- JPEG header

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kSOI = 0xD8;
constexpr std::uint8_t kSOF0 = 0xC0;
constexpr std::uint8_t kAPP0 = 0xE0;
constexpr std::size_t kApp0Bytes = 18;
constexpr std::size_t kWalkWindow = 24;

// Markers that stand alone, with no length field after them. Reading a length for one of these
// would take the next marker's bytes as a size and derail the walk.
bool HasNoLength(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

void PutBigEndian16(std::uint8_t* at, std::int32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

}  // namespace

// Records what the header fix needs later. GetBuffer calls it for each message from below, also
// while data is being collected, so a length tag that arrives after the data still reaches the
// frame header.
void SDKFixJPEGQueueC::NoteTag(const SDKMsgC* message) {
    if (const SDKMsgTagLongC* tag = AsTagLong(message)) {
        switch (tag->wTag) {
        case kTagCompression:
            m_lCompression = tag->lValue;
            break;
        case kTagImageWidth:
            m_lWidth = tag->lValue;
            break;
        case kTagImageLength:
            m_lLength = tag->lValue;
            break;
        case kTagFixJpeg:
            m_bSwitch = tag->lValue != 0;
            break;
        default:
            break;
        }
    } else if (message->GetType() == SDK_MSG_TAG_RAT) {
        const auto* tag = static_cast<const SDKMsgTagRatC*>(message);
        // The resolution is kept as a whole number, with fractions cut off: 400/2 gives 200. A
        // zero denominator gives 0 instead of a division by zero.
        if (tag->wTag == kTagXResolution)
            m_lXResolution = tag->lDenominator != 0 ? tag->lNumerator / tag->lDenominator : 0;
    }
}

// Writes a complete 18-byte JFIF segment: the 2 marker bytes plus the 16 that its length field
// announces. The resolution goes in big-endian for both directions, so 200 becomes 00 C8 twice,
// and the zeros at the end declare a thumbnail of no size.
void SDKFixJPEGQueueC::FillInApp0(std::uint8_t* app0) const {
    SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - FillInApp0 - Setting resolution to %ld",
              static_cast<long>(m_lXResolution));
    static constexpr std::uint8_t kJfif[] = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',
                                             'I',  'F',  0x00, 0x01, 0x02, 0x01};
    std::memcpy(app0, kJfif, sizeof kJfif);
    PutBigEndian16(app0 + 12, m_lXResolution);
    PutBigEndian16(app0 + 14, m_lXResolution);
    app0[16] = 0;
    app0[17] = 0;
}

// Copies the bytes into a message of their own, because m_Data is erased and refilled while
// earlier segments are still waiting in m_FixedQ.
void SDKFixJPEGQueueC::AddBytes(const std::uint8_t* bytes, std::size_t count) {
    auto* message = SDKMsgDataVarC::Create(static_cast<std::int32_t>(count));
    if (count) std::memcpy(message->GetData(), bytes, count);
    m_FixedQ.Append(message);
}

void SDKFixJPEGQueueC::AddSegment(std::size_t from, std::size_t to) {
    AddBytes(m_Data.data() + from, to - from);
}

// Makes at least needed bytes available from m_lCurDataPosition on, by moving collected messages
// into m_Data. On false, whatever was gathered stays in m_Data, so AddLeftover can still pass it
// on.
bool SDKFixJPEGQueueC::FillBuffer(std::size_t needed, bool inSegment) {
    SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Enter FillBuffer");
    while (m_Data.size() - m_lCurDataPosition < needed) {
        SDKMsgC* message = m_Collected.TakeFirst();
        if (!message) {
            SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Exit FillBuffer - No more data left");
            return false;
        }
        auto* data = static_cast<SDKMsgDataBaseC*>(message);
        if (m_Data.empty()) {
            SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - FillBuffer - First buffer");
        } else if (inSegment) {
            SDK_TRACE(kTraceDefault,
                      "SDKFixJPEGQueueC - FillBuffer - Found more data, NOT destroying old data");
        } else {
            // What was read is already passed on as segments.
            SDK_TRACE(kTraceDefault,
                      "SDKFixJPEGQueueC - FillBuffer - Found more data, destroying old data (old "
                      "m_lCurDataPosition = %ld)",
                      static_cast<long>(m_lCurDataPosition));
            m_Data.erase(m_Data.begin(),
                         m_Data.begin() + static_cast<std::ptrdiff_t>(m_lCurDataPosition));
            m_lCurDataPosition = 0;
        }
        m_Data.insert(m_Data.end(), data->GetData(), data->GetData() + data->GetSize());
        m_lCurDataSize = m_Data.size();
        delete data;
    }
    SDK_TRACE(
        kTraceDefault,
        "SDKFixJPEGQueueC - Exit FillBuffer good, m_lCurDataSize = %ld, m_lCurDataPosition = %ld",
        static_cast<long>(m_lCurDataSize), static_cast<long>(m_lCurDataPosition));
    return true;
}

namespace {

/// The fields of a frame header that the fix reads and sets, laid over an SOF0 segment from its
/// fifth byte.
struct FrameHeaderData : SDKCmdC {
    SDKCmdFieldC P{CMDType::Byte, "P"};
    SDKCmdFieldC Y{CMDType::Word, "Y"};
    SDKCmdFieldC X{CMDType::Word, "X"};
    FrameHeaderData() { Init("FrameHeaderData", {&P, &Y, &X}); }
};

}  // namespace

// Overwrites the size in the frame header with the one from the page tags. A value of 0 means no
// tag has set it in this window, and the size in the stream stays. The caller must ensure 9 bytes
// from the marker on: 4 for marker and length, 5 for the fields.
void SDKFixJPEGQueueC::FixFrameHeader(std::uint8_t* segment) const {
    FrameHeaderData header;
    std::memcpy(header.GetBuffer(), segment + 4, static_cast<std::size_t>(header.GetSize()));
    if (m_lWidth != 0) {
        SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Changing width from %ld to %ld",
                  static_cast<long>(header.X.GetWord()), static_cast<long>(m_lWidth));
        header.X.SetWord(static_cast<std::uint32_t>(m_lWidth));
    }
    if (m_lLength != 0) {
        SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Changing length from %ld to %ld",
                  static_cast<long>(header.Y.GetWord()), static_cast<long>(m_lLength));
        header.Y.SetWord(static_cast<std::uint32_t>(m_lLength));
    }
    std::memcpy(segment + 4, header.GetBuffer(), static_cast<std::size_t>(header.GetSize()));
}

// Finds the next segment without moving m_lCurDataPosition; ProcessData does that once the segment
// is sent. On false the position therefore still points at bytes not yet sent, and they go out
// unchanged as leftover.
bool SDKFixJPEGQueueC::NextSegment(Segment& segment) {
    SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Enter GetNextMarker");
    // Fewer than 24 bytes left also ends the walk, so a very short stream passes through
    // unaltered.
    if (!FillBuffer(kWalkWindow, false)) return false;
    segment.start = m_lCurDataPosition;
    std::size_t at = segment.start;
    while (at + 1 < m_Data.size() && m_Data[at] == kMarker && m_Data[at + 1] == kMarker) {
        SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Marker contained extra 0xFF");
        ++at;  // fill bytes stay in front of the segment
    }
    // This is the normal end of the walk as well: the compressed data after the scan header does
    // not begin with a marker.
    if (m_Data[at] != kMarker || at + 1 >= m_Data.size()) {
        SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Marker didn't begin with 0xFF");
        return false;
    }
    segment.at = at;
    segment.marker = m_Data[at + 1];
    segment.end = at + 2;
    if (!HasNoLength(segment.marker)) {
        if (at + 4 > m_Data.size()) return false;
        const std::size_t length = std::size_t{m_Data[at + 2]} << 8 | m_Data[at + 3];
        SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Marker size returned %ld",
                  static_cast<long>(length));
        // The length field counts its own two bytes but not the marker. With the marker at offset
        // 2 and a length of 16, the segment ends at 2 + 2 + 16 = 20.
        segment.end = at + 2 + length;
        if (!FillBuffer(segment.end - segment.start, true)) return false;  // not all there
    }
    SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Exit GetNextMarker");
    if (TraceOn(kTraceDefault)) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X%02X", m_Data[at], m_Data[at + 1]);
        SDKPrintf(kTraceDefault, "SDKFixJPEGQueueC - Got Marker: %s", text);
    }
    return true;
}

// Patches a segment in place and returns where the part to send ends, which can be before
// segment.end. It may also queue a new APP0 segment of its own. Frame headers other than SOF0 are
// left as they are.
std::size_t SDKFixJPEGQueueC::FixSegment(const Segment& segment, bool& app0Seen) {
    std::uint8_t* bytes = m_Data.data() + segment.at;
    if (segment.marker == kSOF0) {
        SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Got SOF marker");
        if (segment.end - segment.at >= 9) FixFrameHeader(bytes);
    } else if (segment.marker == kAPP0) {
        app0Seen = true;
        // A shorter APP0 has no room for the 18 bytes and is sent as it is, yet it still counts as
        // seen, so no second one is added.
        if (segment.end - segment.at > 17) {
            SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Got APP0 marker");
            FillInApp0(bytes);
            // The tail of a longer segment (a thumbnail) would no longer match the length
            // field of 16: it is dropped.
            return segment.at + kApp0Bytes;
        }
    } else if (segment.marker != kSOI && !app0Seen) {
        SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Creating new APP0 marker");
        std::uint8_t app0[kApp0Bytes];
        FillInApp0(app0);
        AddBytes(app0, sizeof app0);
        app0Seen = true;
    }
    return segment.end;
}

// Sends everything from the current position on, unchanged, in pieces of at most kJpegCapacity:
// 70000 bytes become one message of 65550 and one of 4450.
void SDKFixJPEGQueueC::AddLeftover() {
    for (std::size_t rest = m_lCurDataPosition; rest < m_Data.size();) {
        SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Adding leftover buffer to m_FixedQ");
        const std::size_t n = std::min<std::size_t>(kJpegCapacity, m_Data.size() - rest);
        AddBytes(m_Data.data() + rest, n);
        rest += n;
    }
}

void SDKFixJPEGQueueC::ProcessData() {
    SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Enter ProcessData()");
    m_Data.clear();
    m_lCurDataSize = 0;
    m_lCurDataPosition = 0;
    bool app0Seen = false;
    Segment segment;
    while (NextSegment(segment)) {
        // FixSegment runs before AddSegment is entered, so an APP0 it creates is queued ahead of
        // the segment that called for it.
        AddSegment(segment.start, FixSegment(segment, app0Seen));
        // Moving to segment.end, not to the end of what was sent, is what drops the tail of a
        // shortened APP0.
        m_lCurDataPosition = segment.end;
    }
    AddLeftover();
    m_Data.clear();
    m_lCurDataSize = m_lCurDataPosition = 0;
    SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - Exit ProcessData()");
}

// Passes messages through until a window qualifies, then holds back its data until a closing
// message arrives, repairs the header and releases everything. If the layer below has nothing,
// null is returned and the collecting state survives for the next call.
SDKMsgC* SDKFixJPEGQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                     std::int32_t category) {
    for (;;) {
        if (!m_bCollecting) {
            // The order matters: first the repaired front of the stream, then the collected
            // messages the walk never reached, and last the messages that came in between or after
            // the data, with the closing one at the end.
            if (SDKMsgC* message = m_FixedQ.TakeFirst()) return message;
            if (SDKMsgC* message = m_Collected.TakeFirst()) return message;
            if (SDKMsgC* message = m_After.TakeFirst()) return message;
        }
        SDKMsgC* message = SDKFixPaletteQueueC::GetBuffer(timeout, yield, category);
        if (!message) return nullptr;
        const std::int32_t type = message->GetType();
        NoteTag(message);
        if (type == SDK_MSG_WINDOW_START) {
            m_bStarted = true;
            // The values belong to one window, so tags count only if they come after its start
            // message.
            m_lWidth = m_lLength = 0;
            m_lXResolution = 0;
            m_lCompression = 1;
            m_bCollecting = false;
            m_bSwitch = false;
            return message;
        }
        if (type == SDK_MSG_DATA && m_bStarted) {
            m_bStarted = false;
            // Both conditions must hold by the first data message: compression 6 and a fix tag
            // that is not zero. Otherwise the data flows straight through.
            m_bCollecting = m_lCompression == 6 && m_bSwitch;
            if (m_bCollecting)
                SDK_TRACE(kTraceDefault, "SDKFixJPEGQueueC - JPEG compression filter activated");
        }
        if (!m_bCollecting) return message;
        if (type == SDK_MSG_DATA) {
            m_Collected.Append(message);
            continue;
        }
        // Messages that are not data wait here, so they reach the reader after the data even if
        // they arrived in the middle of it.
        m_After.Append(message);
        if (type == SDK_MSG_WINDOW_DONE || type == SDK_MSG_ERROR || type == SDK_MSG_SCAN_DONE) {
            ProcessData();
            m_bCollecting = false;
        }
    }
}

// ---------------------------------------------------------------- data dump

namespace {

// What the dump's directory holds. Its tags are TIFF's own numbers, which the page tags share.
enum TiffType : std::uint16_t { kTiffAscii = 2, kTiffShort = 3, kTiffLong = 4, kTiffRational = 5 };
constexpr std::uint16_t kTiffVersion = 42;
constexpr std::uint16_t kTiffNewSubfileType = 254, kTiffFillOrder = 266, kTiffStripOffsets = 273,
                        kTiffOrientation = 274, kTiffRowsPerStrip = 278, kTiffStripByteCounts = 279,
                        kTiffT6Options = 293, kTiffResolutionUnit = 296, kTiffSoftware = 305;
constexpr std::uint32_t kCompressionGroup4 = 4, kFillMostSignificantFirst = 1,
                        kOrientationTopLeft = 1, kResolutionPerInch = 2;
// Until the window's tags arrive: a Group 4 page of a letter sheet at 200 dpi.
constexpr std::uint32_t kFreshWidth = 1696, kFreshLength = 2175, kFreshStripBytes = 15927,
                        kFreshDpi = 200;

}  // namespace

// Builds a one-strip TIFF header that is valid before any tag has come in. Values that do not fit
// an entry, the two resolutions and the software text, lie elsewhere in the same struct, and their
// entries hold the offset from the start of the file.
SDKWriteDataQueueC::TiffHeader SDKWriteDataQueueC::FreshHeader() const {
    static_assert(std::endian::native == std::endian::little, "the dump is written as it lies");
    const auto entry = [](std::uint16_t tag, TiffType type, std::uint32_t value,
                          std::uint32_t count = 1) {
        return TiffEntry{tag, type, count, value};
    };
    TiffHeader h{};
    h.byteOrder[0] = h.byteOrder[1] = 'I';
    h.version = kTiffVersion;
    h.directoryAt = offsetof(TiffHeader, entryCount);
    // The count comes from the struct's size, so each entry in Directory has to be filled below,
    // in member order. TIFF also wants the entries in ascending order of tag.
    h.entryCount = sizeof(TiffHeader::Directory) / sizeof(TiffEntry);
    h.directory = {
        entry(kTiffNewSubfileType, kTiffLong, 0),
        entry(kTagImageWidth, kTiffLong, kFreshWidth),
        entry(kTagImageLength, kTiffLong, kFreshLength),
        entry(kTagBitsPerSample, kTiffShort, 1),
        entry(kTagCompression, kTiffShort, kCompressionGroup4),
        entry(kTagPhotoMetric, kTiffShort, 0),
        entry(kTiffFillOrder, kTiffShort, kFillMostSignificantFirst),
        entry(kTiffStripOffsets, kTiffLong, kHeaderBytes),
        entry(kTiffOrientation, kTiffShort, kOrientationTopLeft),
        entry(kTagSamplesPerPixel, kTiffShort, 1),
        entry(kTiffRowsPerStrip, kTiffLong, kFreshLength),
        entry(kTiffStripByteCounts, kTiffLong, kFreshStripBytes),
        entry(kTagXResolution, kTiffRational, offsetof(TiffHeader, xResolution)),
        entry(kTagYResolution, kTiffRational, offsetof(TiffHeader, yResolution)),
        entry(kTiffT6Options, kTiffShort, 0),
        entry(kTiffResolutionUnit, kTiffShort, kResolutionPerInch),
        entry(kTiffSoftware, kTiffAscii, offsetof(TiffHeader, software), sizeof h.software),
    };
    h.xResolution = h.yResolution = {kFreshDpi, 1};
    // Copies a fixed number of bytes, so m_szSoftware must be at least kSoftwareLength long;
    // SetSoftware cuts or pads with blanks to exactly that.
    std::memcpy(h.software, m_szSoftware.data(), kSoftwareLength);
    return h;
}

SDKWriteDataQueueC::~SDKWriteDataQueueC() {
    if (m_pFile) std::fclose(m_pFile);
}

void SDKWriteDataQueueC::SetSoftware(const std::string& text) {
    m_szSoftware = text.substr(0, kSoftwareLength);
    m_szSoftware.resize(kSoftwareLength, ' ');
    m_bSoftwareSet = true;
}

void SDKWriteDataQueueC::PutBuffer(SDKMsgC* message) {
    SDK_TRACE(kTraceDefault, "SDKWriteDataQueueC::PutBuffer %s",
              MessageTypeText(message->GetType()));
    SDKFixJPEGQueueC::PutBuffer(message);
}

// Writes exactly kHeaderBytes, the struct plus zero fill, because the strip offset entry says that
// the image data begins there. It writes at the current file position, so the caller must be at
// the start of the file.
void SDKWriteDataQueueC::WriteHeader() {
    static constexpr std::array<std::uint8_t, kHeaderBytes - sizeof(TiffHeader)> kZeros{};
    std::fwrite(&m_Header, 1, sizeof m_Header, m_pFile);
    std::fwrite(kZeros.data(), 1, kZeros.size(), m_pFile);
}

void SDKWriteDataQueueC::CloseDump() {
    if (!m_pFile) return;
    // The strip's byte count is known only now, so the header is written a second time over the
    // first. Tags that arrived after the file was opened get into it as well. A raw dump has no
    // header and is just closed.
    if (!m_bRaw) {
        m_Header.directory.stripByteCounts.value = m_lBytes;
        std::fseek(m_pFile, 0, SEEK_SET);
        WriteHeader();
    }
    std::fclose(m_pFile);
    m_pFile = nullptr;
}

void SDKWriteDataQueueC::TakeLongTag(std::uint16_t tag, std::int32_t value) {
    TiffHeader::Directory& d = m_Header.directory;
    // These entries are of type SHORT, which uses only the low 16 bits of the value slot; the rest
    // must stay zero.
    const auto word = [](std::int32_t v) { return static_cast<std::uint32_t>(v) & 0xFFFF; };
    switch (tag) {
    case kTagImageWidth:
        d.imageWidth.value = static_cast<std::uint32_t>(value);
        return;
    case kTagImageLength:
        // The whole image is one strip, so the rows per strip must always equal the length.
        d.imageLength.value = d.rowsPerStrip.value = static_cast<std::uint32_t>(value);
        return;
    case kTagBitsPerSample:
        d.bitsPerSample.value = word(value);
        m_lBitsPerSample = value;
        return;
    case kTagCompression:
        d.compression.value = word(value);
        return;
    case kTagPhotoMetric: {
        // For grey images of more than one bit the sense is swapped: 0 is stored as 1 and 1 as 0.
        // The test uses the depth and sample count known at this moment, so those tags have to
        // come before this one.
        const bool inverted = m_lBitsPerSample > 1 && m_lSamplesPerPixel == 1;
        d.photometric.value = word(inverted ? 1 - value : value);
        return;
    }
    case kTagSamplesPerPixel:
        d.samplesPerPixel.value = word(value);
        m_lSamplesPerPixel = value;
        return;
    default:
        return;
    }
}

// Keeps the name for the dump and notes which of the two kinds was asked for. The name must arrive
// before the first data message to affect that window, and it may come before the window's start,
// which leaves it in place.
void SDKWriteDataQueueC::TakeDumpName(const SDKMsgTagAsciiC& tag) {
    if (tag.wTag != kTagDumpRaw && tag.wTag != kTagDumpTiff) return;
    if (tag.lpcValue.size() > kMaxNameLength) {
        // The name does not fit: no dump, and the data flows as ever.
        SDK_TRACE(kTraceDefault, "SDKWriteDataQueueC: dump file name too long; ignored");
        m_szFileName.clear();
        return;
    }
    m_bRaw = tag.wTag == kTagDumpRaw;
    m_szFileName = tag.lpcValue;
}

void SDKWriteDataQueueC::StartWindow() {
    m_Header = FreshHeader();
    m_lBytes = 0;
    m_bDumpPending = true;
    CloseDump();
}

// Updates the rational the directory entry points to; the entry itself holds an offset and does
// not change.
void SDKWriteDataQueueC::TakeResolution(const SDKMsgTagRatC& tag) {
    if (tag.wTag != kTagXResolution && tag.wTag != kTagYResolution) return;
    TiffRational& resolution =
        tag.wTag == kTagXResolution ? m_Header.xResolution : m_Header.yResolution;
    resolution = {static_cast<std::uint32_t>(tag.lNumerator),
                  static_cast<std::uint32_t>(tag.lDenominator)};
}

// An empty name means no dump. The name stays set after use, so a later window with data writes
// the same file from scratch unless another name has come in. If opening fails, m_pFile stays null
// and the data just flows on.
void SDKWriteDataQueueC::OpenDump() {
    if (m_szFileName.empty()) return;
    m_pFile = std::fopen(m_szFileName.c_str(), "wb");
    if (m_pFile) {
        SDK_TRACE(kTraceDefault, "SDKWriteDataQueueC: writing data to %s", m_szFileName.c_str());
        if (!m_bRaw) WriteHeader();
    } else {
        SDK_TRACE(kTraceDefault, "SDKWriteDataQueueC: output data file %s failed to open",
                  m_szFileName.c_str());
    }
}

void SDKWriteDataQueueC::WriteData(SDKMsgDataBaseC& data) {
    // The file is opened by the first data message, so a window without data creates none. The
    // flag is cleared before the attempt, so a failed open is not repeated for each message of the
    // window.
    if (m_bDumpPending) {
        m_bDumpPending = false;
        OpenDump();
    }
    if (m_pFile && data.GetSize() > 0) {
        std::fwrite(data.GetData(), 1, static_cast<std::size_t>(data.GetSize()), m_pFile);
        // Counts the bytes after the header; CloseDump enters the sum as the strip's size.
        m_lBytes += static_cast<std::uint32_t>(data.GetSize());
    }
}

// Only observes: the message is neither changed nor deleted here, since GetBuffer still returns it
// to the caller.
void SDKWriteDataQueueC::Look(SDKMsgC* message) {
    switch (message->GetType()) {
    case SDK_MSG_TAG_ASCII:
        TakeDumpName(*static_cast<const SDKMsgTagAsciiC*>(message));
        return;
    case SDK_MSG_WINDOW_START:
        StartWindow();
        return;
    case SDK_MSG_TAG_LONG: {
        const auto* tag = static_cast<const SDKMsgTagLongC*>(message);
        TakeLongTag(tag->wTag, tag->lValue);
        return;
    }
    case SDK_MSG_TAG_RAT:
        TakeResolution(*static_cast<const SDKMsgTagRatC*>(message));
        return;
    case SDK_MSG_DATA:
        WriteData(*static_cast<SDKMsgDataBaseC*>(message));
        return;
    case SDK_MSG_WINDOW_DONE:
        m_bDumpPending = false;
        CloseDump();
        return;
    default:
        return;
    }
}

// The dump is taken above the other two layers, so the file shows the data as the reader gets it,
// with the palette reduced and the JPEG header repaired.
SDKMsgC* SDKWriteDataQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                       std::int32_t category) {
    SDKMsgC* message = SDKFixJPEGQueueC::GetBuffer(timeout, yield, category);
    if (message) Look(message);
    return message;
}

}  // namespace sdk
