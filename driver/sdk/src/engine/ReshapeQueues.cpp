// The layers of the page queue that reshape uncompressed lines: padding and plane-per-line colour,
// mirroring and width, 8-bit to 4-bit grey.

#include <algorithm>
#include <cstring>
#include <utility>

#include "sdk/Errors.h"
#include "sdk/Trace.h"
#include "sdk/engine/ImageQueues.h"
#include "PageTags.h"

namespace sdk {

namespace {

constexpr std::int32_t kOutputCapacity = 0x10000;
// Far above any scanner's line (a 14-inch colour line at 1200 dpi and 16 bits is some 100 KB),
// and low enough that every line computation of these layers stays in range.
constexpr std::int64_t kMaxLineBytes = std::int64_t{1} << 24;

/// A new output message of at least `bytes`, its byte count not yet set.
SDKMsgDataBaseC* NewOutput(std::int32_t bytes, bool zero) {
    SDKMsgDataBaseC* out = bytes <= kOutputCapacity
                               ? static_cast<SDKMsgDataBaseC*>(new SDKMsgDataC<kOutputCapacity>)
                               : SDKMsgDataVarC::Create(bytes);
    if (zero) std::memset(out->GetData(), 0, static_cast<std::size_t>(out->GetSize()));
    return out;
}

const SDKMsgTagLongC* AsTagLong(const SDKMsgC* message) {
    return message->GetType() == SDK_MSG_TAG_LONG ? static_cast<const SDKMsgTagLongC*>(message)
                                                  : nullptr;
}

}  // namespace

void SDKWindowFormat::Note(const SDKMsgC* message) {
    const SDKMsgTagLongC* tag = AsTagLong(message);
    if (!tag) return;
    switch (tag->wTag) {
    case kTagImageWidth:
        m_lWidth = tag->lValue;
        break;
    case kTagBitsPerSample:
        m_lBitsPerSample = tag->lValue;
        break;
    case kTagCompression:
        m_lCompression = tag->lValue;
        break;
    case kTagSamplesPerPixel:
        m_lSamplesPerPixel = tag->lValue;
        break;
    case kTagPlanarConfiguration:
        m_lPlanar = tag->lValue;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- sample mover

void SDKSampleMoverC::Configure(std::int32_t width, std::int32_t bits,
                                std::int32_t inputAlignment) {
    m_lWidth = std::max(width, 0);
    m_lBits = std::clamp(bits, 1, 16);
    const std::int32_t align = std::max(inputAlignment, 1);
    const std::int32_t bytes = (m_lWidth * m_lBits + 7) / 8;
    m_lInLine = (bytes + align - 1) / align * align;
    m_lOutLine = (m_lWidth * 3 * m_lBits + 7) / 8;
}

void SDKSampleMoverC::Scatter(const std::uint8_t* line, std::int32_t plane,
                              std::uint8_t* out) const {
    if (m_lBits % 8 == 0) {
        const std::int32_t size = m_lBits / 8;
        for (std::int32_t i = 0; i < m_lWidth; ++i)
            std::memcpy(out + (i * 3 + plane) * size, line + i * size,
                        static_cast<std::size_t>(size));
        return;
    }
    const std::uint32_t mask = (1u << m_lBits) - 1;
    for (std::int32_t i = 0; i < m_lWidth; ++i) {
        std::uint32_t sample = 0;
        for (std::int32_t b = 0; b < m_lBits; ++b) {
            const std::int32_t bit = i * m_lBits + b;
            sample = sample << 1 | ((line[bit / 8] >> (7 - bit % 8)) & 1u);
        }
        sample &= mask;
        const std::int32_t at = (i * 3 + plane) * m_lBits;
        for (std::int32_t b = 0; b < m_lBits; ++b) {
            if ((sample >> (m_lBits - 1 - b)) & 1u) {
                const std::int32_t bit = at + b;
                out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (0x80 >> (bit % 8)));
            }
        }
    }
}

// ---------------------------------------------------------------- pack

SDKFixPackQueueC::~SDKFixPackQueueC() { delete m_pOut; }

void SDKFixPackQueueC::ChooseMode() {
    const SDKWindowFormat& f = m_Format;
    m_Mode = Mode::kPass;
    m_lLinePos = 0;
    if (f.m_lCompression == 1 &&
        (f.m_lWidth <= 0 || f.m_lBitsPerSample <= 0 || f.m_lSamplesPerPixel <= 0 ||
         std::int64_t{f.m_lWidth} * f.m_lBitsPerSample >
             kMaxLineBytes * 8 / f.m_lSamplesPerPixel)) {
        m_Mode = Mode::kRefused;
        return;
    }
    if (f.m_lSamplesPerPixel == 3 && f.m_lCompression == 1 && f.m_lPlanar == kPlanarPlanePerLine) {
        m_Private.Append(new SDKMsgTagLongC(kTagPlanarConfiguration, TAG_PLANARCONFIG_LINE_PACK));
        m_Mover.Configure(f.m_lWidth, f.m_lBitsPerSample, m_lAlignment);
        m_PlaneLine.assign(static_cast<std::size_t>(m_Mover.InputLineBytes()), 0);
        m_OutLine.assign(static_cast<std::size_t>(m_Mover.OutputLineBytes()), 0);
        m_lPlaneFill = 0;
        m_iPlane = 0;
        m_Mode = Mode::kInterleave;
        return;
    }
    // Compressed lines have no padding to strip (and their format says nothing of their bytes).
    if (f.m_lCompression != 1 || m_lAlignment <= 1) return;
    const std::int64_t samples = f.m_lPlanar == kPlanarPlanePerLine
                                     ? std::int64_t{f.m_lWidth}
                                     : std::int64_t{f.m_lWidth} * f.m_lSamplesPerPixel;
    const auto line = static_cast<std::int32_t>((samples * f.m_lBitsPerSample + 7) / 8);
    const std::int32_t padding = line % m_lAlignment != 0 ? m_lAlignment - line % m_lAlignment : 0;
    if (padding == 0 || line <= 0) return;
    m_lKeep = line;
    m_lDrop = padding;
    m_Mode = Mode::kStrip;
}

void SDKFixPackQueueC::Strip(SDKMsgDataBaseC& data) {
    std::uint8_t* bytes = data.GetData();
    const std::int32_t size = data.GetSize();
    const std::int32_t period = m_lKeep + m_lDrop;
    std::int32_t read = 0;
    std::int32_t write = 0;
    while (read < size) {
        if (m_lLinePos < m_lKeep) {
            const std::int32_t n = std::min(m_lKeep - m_lLinePos, size - read);
            if (write != read)
                std::memmove(bytes + write, bytes + read, static_cast<std::size_t>(n));
            write += n;
            read += n;
            m_lLinePos += n;
        } else {
            const std::int32_t n = std::min(period - m_lLinePos, size - read);
            read += n;
            m_lLinePos += n;
        }
        if (m_lLinePos == period) m_lLinePos = 0;
    }
    data.SetSize(write);
}

void SDKFixPackQueueC::Interleave(SDKMsgDataBaseC& data) {
    const std::uint8_t* bytes = data.GetData();
    const std::int32_t size = data.GetSize();
    const auto lineBytes = static_cast<std::int32_t>(m_PlaneLine.size());
    const auto outBytes = static_cast<std::int32_t>(m_OutLine.size());
    const bool zero = m_Format.m_lBitsPerSample % 8 != 0;
    for (std::int32_t read = 0; read < size;) {
        const std::int32_t n = std::min(lineBytes - m_lPlaneFill, size - read);
        std::memcpy(m_PlaneLine.data() + m_lPlaneFill, bytes + read, static_cast<std::size_t>(n));
        m_lPlaneFill += n;
        read += n;
        if (m_lPlaneFill < lineBytes) break;
        m_lPlaneFill = 0;
        if (m_iPlane == 0 && zero) std::fill(m_OutLine.begin(), m_OutLine.end(), 0);
        m_Mover.Scatter(m_PlaneLine.data(), m_iPlane, m_OutLine.data());
        if (++m_iPlane < 3) continue;
        m_iPlane = 0;
        if (m_pOut && m_lOutUsed + outBytes > std::max(kOutputCapacity, outBytes)) FlushOutput();
        if (!m_pOut) {
            m_pOut = NewOutput(outBytes, false);
            m_lOutUsed = 0;
        }
        std::memcpy(m_pOut->GetData() + m_lOutUsed, m_OutLine.data(),
                    static_cast<std::size_t>(outBytes));
        m_lOutUsed += outBytes;
    }
}

void SDKFixPackQueueC::FlushOutput() {
    if (!m_pOut) return;
    m_pOut->SetSize(m_lOutUsed);
    m_Private.Append(std::exchange(m_pOut, nullptr));
    m_lOutUsed = 0;
}

SDKMsgC* SDKFixPackQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                     std::int32_t category) {
    for (;;) {
        if (!m_Private.Empty()) return m_Private.TakeFirst();
        SDKMsgC* message = SDKFixPhotometricQueueC::GetBuffer(timeout, yield, category);
        if (!message) return nullptr;
        switch (message->GetType()) {
        case SDK_MSG_WINDOW_START:
            m_bFirstData = true;
            return message;
        case SDK_MSG_TAG_LONG:
            if (AsTagLong(message)->wTag == kTagLineAlignment) {
                m_lAlignment = std::max(AsTagLong(message)->lValue, 1);
                delete message;
                continue;
            }
            m_Format.Note(message);
            return message;
        case SDK_MSG_WINDOW_DONE:
            if (!m_pOut) return message;
            FlushOutput();
            m_Private.Append(message);
            continue;
        case SDK_MSG_DATA: {
            if (m_bFirstData) {
                m_bFirstData = false;
                ChooseMode();
                if (m_Mode == Mode::kRefused) {
                    SDK_TRACE(kTraceDefault,
                              "SDKFixPackQueueC refuses a window of width %d, %d bits, %d samples",
                              m_Format.m_lWidth, m_Format.m_lBitsPerSample,
                              m_Format.m_lSamplesPerPixel);
                    delete message;
                    m_Private.Clear();
                    delete std::exchange(m_pOut, nullptr);
                    return new SDKMsgErrorC(PIX_ERR_PARAM);
                }
            }
            if (m_Mode == Mode::kRefused) {  // the rest of a refused window
                delete message;
                continue;
            }
            auto* data = static_cast<SDKMsgDataBaseC*>(message);
            if (m_Mode == Mode::kInterleave) {
                Interleave(*data);
                delete data;
                continue;
            }
            if (m_Mode == Mode::kStrip) Strip(*data);
            if (m_Private.Empty()) return message;
            m_Private.Append(message);
            continue;
        }
        default:
            if (IsFlushingMessage(message)) {
                m_Private.Clear();
                delete std::exchange(m_pOut, nullptr);
            }
            return message;
        }
    }
}

// ---------------------------------------------------------------- mirror

namespace {

/// Bytes of a line of `width` pixels of `depth` bits; 0 for a depth without a transformation, and
/// for a line too long for any scanner.
std::int32_t MirrorLineBytes(std::int32_t depth, std::int32_t width) {
    std::int64_t bytes = 0;
    switch (depth) {
    case 1:
        bytes = (std::int64_t{width} + 7) / 8;
        break;
    case 4:
        bytes = (std::int64_t{width} + 1) / 2;
        break;
    case 8:
        bytes = width;
        break;
    case 24:
        bytes = 3 * std::int64_t{width};
        break;
    default:
        return 0;
    }
    return bytes > 0 && bytes <= kMaxLineBytes ? static_cast<std::int32_t>(bytes) : 0;
}

struct BitReversal {
    std::uint8_t table[256];
    constexpr BitReversal() : table() {
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (v & (1 << b)) r |= 0x80 >> b;
            table[v] = static_cast<std::uint8_t>(r);
        }
    }
};
constexpr BitReversal kReverse;

/// Writes the pixels of `in` (width pixels of `depth` bits) into `out` from its end backwards.
void MirrorLine(const std::uint8_t* in, std::uint8_t* out, std::int32_t depth, std::int32_t width) {
    switch (depth) {
    case 8:
        std::reverse_copy(in, in + width, out);
        return;
    case 24:
        for (std::int32_t i = 0; i < width; ++i)
            std::memcpy(out + 3 * (width - 1 - i), in + 3 * i, 3);
        return;
    case 4: {
        const std::int32_t bytes = (width + 1) / 2;
        std::memset(out, 0, static_cast<std::size_t>(bytes));
        for (std::int32_t i = 0; i < width; ++i) {
            const std::uint8_t v = (i % 2 == 0) ? in[i / 2] >> 4 : in[i / 2] & 0x0F;
            const std::int32_t j = width - 1 - i;
            out[j / 2] = static_cast<std::uint8_t>(out[j / 2] | (j % 2 == 0 ? v << 4 : v));
        }
        return;
    }
    case 1: {
        const std::int32_t bytes = (width + 7) / 8;
        if (width % 8 == 0) {
            for (std::int32_t i = 0; i < bytes; ++i) out[bytes - 1 - i] = kReverse.table[in[i]];
            return;
        }
        // Pixel by pixel, so that the padding bits stay at the line's end.
        std::memset(out, 0, static_cast<std::size_t>(bytes));
        for (std::int32_t i = 0; i < width; ++i) {
            if ((in[i / 8] >> (7 - i % 8)) & 1) {
                const std::int32_t j = width - 1 - i;
                out[j / 8] = static_cast<std::uint8_t>(out[j / 8] | (0x80 >> (j % 8)));
            }
        }
        return;
    }
    default:
        return;
    }
}

}  // namespace

SDKFixMirrorQueueC::~SDKFixMirrorQueueC() { delete m_pOut; }

void SDKFixMirrorQueueC::Start() {
    m_bActive = false;
    const SDKWindowFormat& f = m_Format;
    const std::int32_t outWidth = m_lOutWidth != 0 ? m_lOutWidth : f.m_lWidth;
    const bool widthChanges = m_lOutWidth != 0 && m_lOutWidth != f.m_lWidth;
    if (f.m_lCompression != 1 || !(m_bMirror || widthChanges)) return;
    // The window's tags are the data's own word: a product out of range is no depth at all.
    const std::int64_t depth = std::int64_t{f.m_lBitsPerSample} * f.m_lSamplesPerPixel;
    m_lDepth = depth > 0 && depth <= 32 ? static_cast<std::int32_t>(depth) : 0;
    m_lInWidth = f.m_lWidth;
    m_lInLine = MirrorLineBytes(m_lDepth, f.m_lWidth);
    m_lOutLine = MirrorLineBytes(m_lDepth, outWidth);
    if (m_lInLine <= 0 || m_lOutLine <= 0) {
        SDK_TRACE(kTraceDefault, "SDKFixMirrorQueueC passes a window of %d bits per pixel",
                  m_lDepth);
        return;  // no transformation for this depth: the window passes unchanged
    }
    if (widthChanges) m_Private.Append(new SDKMsgTagLongC(kTagImageWidth, outWidth));
    m_lLinesPerMessage = std::max(kOutputCapacity / m_lInLine, 1);
    m_Line.assign(static_cast<std::size_t>(m_lInLine), 0);
    m_Mirrored.assign(static_cast<std::size_t>(m_lInLine), 0);
    m_lLineFill = 0;
    m_bActive = true;
}

void SDKFixMirrorQueueC::Feed(const SDKMsgDataBaseC& data) {
    const std::uint8_t* bytes = const_cast<SDKMsgDataBaseC&>(data).GetData();
    const std::int32_t size = data.GetSize();
    for (std::int32_t read = 0; read < size;) {
        const std::int32_t n = std::min(m_lInLine - m_lLineFill, size - read);
        std::memcpy(m_Line.data() + m_lLineFill, bytes + read, static_cast<std::size_t>(n));
        m_lLineFill += n;
        read += n;
        if (m_lLineFill < m_lInLine) break;
        m_lLineFill = 0;
        EmitLine();
    }
}

void SDKFixMirrorQueueC::EmitLine() {
    const std::int32_t capacity = std::max(kOutputCapacity, m_lOutLine);
    if (m_pOut && m_lOutUsed + m_lOutLine > capacity) FlushOutput(false);
    if (!m_pOut) {
        m_pOut = NewOutput(m_lOutLine, false);
        m_lOutUsed = 0;
        m_lOutLines = 0;
    }
    std::uint8_t* out = m_pOut->GetData() + m_lOutUsed;
    const std::int32_t kept = std::min(m_lInLine, m_lOutLine);
    if (m_bMirror) {
        MirrorLine(m_Line.data(), m_Mirrored.data(), m_lDepth, m_lInWidth);
        std::memcpy(out, m_Mirrored.data(), static_cast<std::size_t>(kept));
    } else {
        std::memcpy(out, m_Line.data(), static_cast<std::size_t>(kept));
    }
    // The part of a wider output line that the input does not cover is zero, never stale.
    if (m_lOutLine > kept) std::memset(out + kept, 0, static_cast<std::size_t>(m_lOutLine - kept));
    m_lOutUsed += m_lOutLine;
    if (++m_lOutLines >= m_lLinesPerMessage) FlushOutput(false);
}

void SDKFixMirrorQueueC::FlushOutput(bool deleteEmpty) {
    if (!m_pOut) return;
    if (m_lOutLines == 0 && deleteEmpty) {
        delete std::exchange(m_pOut, nullptr);
        return;
    }
    m_pOut->SetSize(m_lOutUsed);
    m_Private.Append(std::exchange(m_pOut, nullptr));
    m_lOutUsed = 0;
    m_lOutLines = 0;
}

SDKMsgC* SDKFixMirrorQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                       std::int32_t category) {
    for (;;) {
        if (!m_Private.Empty()) return m_Private.TakeFirst();
        SDKMsgC* message = SDKFixPackQueueC::GetBuffer(timeout, yield, category);
        if (!message) return nullptr;
        switch (message->GetType()) {
        case SDK_MSG_WINDOW_START:
            m_bFirstData = true;
            return message;
        case SDK_MSG_TAG_LONG: {
            const SDKMsgTagLongC* tag = AsTagLong(message);
            if (tag->wTag == kTagMirror || tag->wTag == kTagOutputWidth) {
                if (tag->wTag == kTagMirror) m_bMirror = tag->lValue != 0;
                if (tag->wTag == kTagOutputWidth) m_lOutWidth = tag->lValue;
                delete message;
                continue;
            }
            m_Format.Note(message);
            return message;
        }
        case SDK_MSG_WINDOW_DONE:
            m_lOutWidth = 0;  // the width applies to the window in which it arrived
            FlushOutput(true);
            if (m_Private.Empty()) return message;
            m_Private.Append(message);
            continue;
        case SDK_MSG_DATA:
            if (m_bFirstData) {
                m_bFirstData = false;
                Start();
            }
            if (!m_bActive) {
                if (m_Private.Empty()) return message;
                m_Private.Append(message);
                continue;
            }
            Feed(*static_cast<SDKMsgDataBaseC*>(message));
            delete message;
            continue;
        default:
            if (IsFlushingMessage(message)) {
                m_Private.Clear();
                delete std::exchange(m_pOut, nullptr);
            }
            return message;
        }
    }
}

// ---------------------------------------------------------------- 8 to 4 bits

SDKConvert8to4C::~SDKConvert8to4C() { delete m_pOut; }

void SDKConvert8to4C::Emit(std::uint8_t byte) {
    if (!m_pOut) {
        m_pOut = NewOutput(kOutputCapacity, false);
        m_lOutUsed = 0;
    }
    m_pOut->GetData()[m_lOutUsed++] = byte;
    if (m_lOutUsed == kOutputCapacity) FlushOutput();
}

void SDKConvert8to4C::FlushOutput() {
    if (!m_pOut) return;
    if (m_lOutUsed == 0) {
        delete std::exchange(m_pOut, nullptr);
        return;
    }
    m_pOut->SetSize(m_lOutUsed);
    m_Private.Append(std::exchange(m_pOut, nullptr));
    m_lOutUsed = 0;
}

void SDKConvert8to4C::Convert(const SDKMsgDataBaseC& data) {
    const std::uint8_t* bytes = const_cast<SDKMsgDataBaseC&>(data).GetData();
    const std::int32_t width = std::max(m_Format.m_lWidth, 1);
    for (std::int32_t i = 0; i < data.GetSize(); ++i) {
        const std::uint8_t top = bytes[i] & 0xF0;
        if (m_lSample % 2 == 0) {
            m_bHigh = top;
            if (m_lSample == width - 1) Emit(m_bHigh);  // odd width: the low nibble stays 0
        } else {
            Emit(static_cast<std::uint8_t>(m_bHigh | top >> 4));
        }
        if (++m_lSample == width) m_lSample = 0;
    }
}

SDKMsgC* SDKConvert8to4C::GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) {
    for (;;) {
        if (!m_Private.Empty()) return m_Private.TakeFirst();
        SDKMsgC* message = SDKFixMirrorQueueC::GetBuffer(timeout, yield, category);
        if (!message) return nullptr;
        switch (message->GetType()) {
        case SDK_MSG_WINDOW_START:
            m_bFirstData = true;
            return message;
        case SDK_MSG_TAG_LONG:
            if (AsTagLong(message)->wTag == kTagConvert8to4) {
                m_bSwitch = AsTagLong(message)->lValue != 0;
                delete message;
                continue;
            }
            m_Format.Note(message);
            return message;
        case SDK_MSG_WINDOW_DONE:
            FlushOutput();
            if (m_Private.Empty()) return message;
            m_Private.Append(message);
            continue;
        case SDK_MSG_DATA:
            if (m_bFirstData) {
                m_bFirstData = false;
                const SDKWindowFormat& f = m_Format;
                m_bActive = m_bSwitch && f.m_lSamplesPerPixel == 1 && f.m_lBitsPerSample == 8 &&
                            f.m_lCompression == 1;
                m_lSample = 0;
                if (m_bActive) m_Private.Append(new SDKMsgTagLongC(kTagBitsPerSample, 4));
            }
            if (!m_bActive) {
                if (m_Private.Empty()) return message;
                m_Private.Append(message);
                continue;
            }
            Convert(*static_cast<SDKMsgDataBaseC*>(message));
            delete message;
            continue;
        default:
            if (IsFlushingMessage(message)) {
                m_Private.Clear();
                delete std::exchange(m_pOut, nullptr);
            }
            return message;
        }
    }
}

}  // namespace sdk
