/*
 * Finds, reads and patches the markers of JPEG data in memory without decoding it. The free
 * functions compare byte pairs, and a negative length makes their marker search unbounded.
 * JpegMarkerWalker instead steps from segment to segment. Its Walk must run first, because
 * InsertApp0 relies on the start position it stores and FixEnd on the size and restart interval.
 */
#include "FilterProcess/JpegMarkers.h"

#include "FilterProcess/FilterTrace.h"

#include <algorithm>
#include <cstring>

namespace vlm::filter {
namespace {

// The restart markers, SOI and EOI carry no length field, so a walker must not read one behind
// them.
bool Standalone(std::uint8_t code) { return code >= 0xD0 && code <= 0xD9; }

int BigEndian(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

// The frame header of a stream, only when the whole SOF0 segment lies inside the data.
const std::uint8_t* FrameHeader(const std::uint8_t* data, std::int64_t length, bool viaStream) {
    // A copy, because JpegFindSOF0 may write the measured length back.
    std::int64_t n = length;
    const std::uint8_t* sof =
        viaStream ? JpegFindSOF0(data, n) : JpegFindMarker(data, length, kJpegSOF0);
    if (!sof) return nullptr;
    const std::int64_t at = sof - data;
    // The length field is checked to be inside the data before it is read. 7 is the least that
    // covers the length itself (2), the precision (1), the height (2) and the width (2), which the
    // callers access.
    if (length >= 0 &&
        (at + 4 > length || at + 2 + BigEndian(sof + 2) > length || BigEndian(sof + 2) < 7))
        return nullptr;
    return sof;
}

}  // namespace

// The length of 16 leaves out the two marker bytes, so the segment takes 18. Densities go high
// byte first: 300 is 0x01, 0x2C.
JpegApp0Segment MakeApp0(int xDensity, int yDensity) {
    const auto hi = [](int v) { return static_cast<std::uint8_t>(v >> 8); };
    const auto lo = [](int v) { return static_cast<std::uint8_t>(v); };
    return JpegApp0Segment{{0xFF, kJpegAPP0},
                           {0, 16},
                           {'J', 'F', 'I', 'F', 0},
                           1,
                           1,
                           1,
                           {hi(xDensity), lo(xDensity)},
                           {hi(yDensity), lo(yDensity)},
                           0,
                           0};
}

bool JpegIsEmpty(const std::uint8_t* data, std::int64_t length) {
    return length < 2 || (data[0] == 0xFF && data[1] == 0xFF);
}

// The wanted code is tested before EOI, so EOI itself can be searched for; for any other code the
// search ends there. With a negative n the data must hold one of the two, as nothing else stops
// the loop.
const std::uint8_t* JpegFindMarker(const std::uint8_t* data, std::int64_t n, std::uint8_t code) {
    if (!data) return nullptr;
    for (std::int64_t i = 0; n < 0 || i + 1 < n; ++i) {
        if (data[i] != 0xFF) continue;
        if (data[i + 1] == code) return data + i;
        if (data[i + 1] == kJpegEOI) return nullptr;
    }
    return nullptr;
}

// The result counts from SOI, not from `data`: with SOI at 4 and EOI at 100 it is 98. A length of
// 0 means unbounded, and -1 is returned when either marker is missing.
std::int64_t JpegGetLength(const std::uint8_t* data, std::int64_t n) {
    if (n == 0) n = -1;
    if (n < 0 || n >= 2) {
        if (data[0] == 0xFF && data[1] == 0xFF) return n;
    }
    const std::uint8_t* soi = JpegFindMarker(data, n, kJpegSOI);
    if (!soi) return -1;
    const std::int64_t rest = n < 0 ? -1 : n - (soi - data);
    const std::uint8_t* eoi = JpegFindMarker(soi, rest, kJpegEOI);
    if (!eoi) return -1;
    return eoi + 2 - soi;
}

// `n` is changed only on success, to the length from SOI through EOI.
const std::uint8_t* JpegFindStream(const std::uint8_t* data, std::int64_t& n) {
    const std::uint8_t* soi = JpegFindMarker(data, n, kJpegSOI);
    if (!soi) return nullptr;
    const std::int64_t rest = n < 0 ? -1 : n - (soi - data);
    const std::uint8_t* eoi = JpegFindMarker(soi, rest, kJpegEOI);
    if (!eoi) return nullptr;
    n = eoi + 2 - soi;
    return soi;
}

const std::uint8_t* JpegFindSOF0(const std::uint8_t* data, std::int64_t& n) {
    if (n <= 0) n = JpegGetLength(data, 0);
    return JpegFindMarker(data, n, kJpegSOF0);
}

bool JpegSetImageSize(std::uint8_t* data, std::int64_t length, int width, int height,
                      bool viaStream) {
    if (length < 2) return false;
    // An empty image has no frame to patch and counts as success.
    if (data[0] == 0xFF && data[1] == 0xFF) return true;
    const std::uint8_t* sof = FrameHeader(data, length, viaStream);
    if (!sof) return false;
    std::uint8_t* p = data + (sof - data);
    // Height sits at offset 5 and width at 7, high byte first: 3508 is stored as 0x0D, 0xB4. A
    // value of 0 or less leaves its field alone.
    if (height > 0)
        p[5] = static_cast<std::uint8_t>(height >> 8), p[6] = static_cast<std::uint8_t>(height);
    if (width > 0)
        p[7] = static_cast<std::uint8_t>(width >> 8), p[8] = static_cast<std::uint8_t>(width);
    return true;
}

bool JpegGetImageSize(const std::uint8_t* data, std::int64_t length, int* width, int* height,
                      bool viaStream) {
    if (length <= 0) return false;
    const std::uint8_t* sof = FrameHeader(data, length, viaStream);
    if (!sof) return false;
    if (height) *height = BigEndian(sof + 5);
    if (width) *width = BigEndian(sof + 7);
    return true;
}

// A capacity below the length is raised to it, so the unsigned room, capacity minus length, cannot
// wrap.
JpegMarkerWalker::JpegMarkerWalker(std::uint8_t* data, std::size_t length, std::size_t capacity)
    : m_data(data), m_length(length), m_capacity(capacity < length ? length : capacity) {}

// False only when there is no SOI; a header that breaks off still returns true with what was read
// up to there.
bool JpegMarkerWalker::Walk() {
    m_app0 = m_frame = false;
    m_width = m_height = m_restart = 0;
    const std::uint8_t* soi = JpegFindMarker(m_data, static_cast<std::int64_t>(m_length), kJpegSOI);
    if (!soi) return false;
    m_soi = static_cast<std::size_t>(soi - m_data);
    std::size_t at = m_soi + 2;
    while (at + 2 <= m_length) {
        if (m_data[at] != 0xFF) return true;  // not a marker: the header ends here
        const std::uint8_t code = m_data[at + 1];
        if (code == 0xFF) {  // fill byte before a marker
            // One byte only: the next 0xFF may itself begin the marker.
            ++at;
            continue;
        }
        if (code == kJpegSOS || code == kJpegEOI) return true;
        if (Standalone(code) || code == 0) {
            at += 2;
            continue;
        }
        if (at + 4 > m_length) return true;
        const std::size_t segment = static_cast<std::size_t>(BigEndian(m_data + at + 2));
        // The length counts its own two bytes, so less than 2 cannot be valid.
        if (segment < 2 || at + 2 + segment > m_length) return true;  // runs out of the data
        if (code == kJpegAPP0) m_app0 = true;
        if (code == kJpegSOF0 && segment >= 8) {
            JpegSof0Segment sof{};
            // Bounded by the segment, so a short one leaves the rest of the structure zero.
            std::memcpy(&sof, m_data + at, std::min(sizeof sof, segment + 2));
            m_frame = true;
            m_height = BigEndian(sof.Height);
            m_width = BigEndian(sof.Width);
        }
        if (code == kJpegDRI && segment >= 4) {
            JpegDriSegment dri{};
            std::memcpy(&dri, m_data + at, sizeof dri);
            m_restart = BigEndian(dri.RestartInterval);
        }
        at += 2 + segment;
    }
    return true;
}

// Opens an 18-byte gap right behind SOI, where JFIF wants its APP0. The buffer must be writable up
// to the capacity; too little room throws before anything moves.
void JpegMarkerWalker::InsertApp0(int xDensity, int yDensity) {
    if (!JpegFindMarker(m_data, static_cast<std::int64_t>(m_length), kJpegSOI))
        QX_FILTER_THROW(kErrSoftware);
    constexpr std::size_t kSize = 18;
    if (m_capacity - m_length < kSize) QX_FILTER_THROW(kErrNoMemory);
    const std::uint8_t app0[kSize] = {0xFF,
                                      0xE0,
                                      0x00,
                                      0x10,
                                      'J',
                                      'F',
                                      'I',
                                      'F',
                                      0x00,
                                      1,
                                      1,
                                      1,
                                      static_cast<std::uint8_t>(xDensity >> 8),
                                      static_cast<std::uint8_t>(xDensity),
                                      static_cast<std::uint8_t>(yDensity >> 8),
                                      static_cast<std::uint8_t>(yDensity),
                                      0,
                                      0};
    const std::size_t behind = m_soi + 2;
    // Source and target overlap, which memcpy does not allow.
    std::memmove(m_data + behind + kSize, m_data + behind, m_length - behind);
    std::memcpy(m_data + behind, &app0, kSize);
    m_length += kSize;
    m_app0 = true;
}

void JpegMarkerWalker::Append(std::uint8_t a, std::uint8_t b) {
    if (m_capacity - m_length < 2) QX_FILTER_THROW(kErrNoMemory);
    m_data[m_length++] = a;
    m_data[m_length++] = b;
}

// Searches backwards for the last marker of this code, turns it into EOI and drops all that
// follows. With EOI as the code this just trims trailing bytes; when nothing matches, an EOI is
// appended.
void JpegMarkerWalker::TerminateAt(std::uint8_t code) {
    for (std::size_t i = m_length >= 2 ? m_length - 2 : 0; m_length >= 2; --i) {
        if (m_data[i] == 0xFF && m_data[i + 1] == code) {
            m_data[i + 1] = kJpegEOI;
            m_length = i + 2;
            return;
        }
        // The index is unsigned, so the loop must leave before it is decremented below 0.
        if (i == 0) break;
    }
    Append(0xFF, kJpegEOI);
}

void JpegMarkerWalker::FixEnd() {
    if (m_restart == 0) {
        TerminateAt(kJpegEOI);
        return;
    }
    const long long cols = (m_width + 7) / 8, rows = (m_height + 7) / 8;
    // The height in 8-line rows, rounded up to a multiple of 32 lines. When it equals the real row
    // count, nothing beyond the image needs cutting.
    const long long rows32 = 4 * ((m_height + 31) / 32);
    if (rows == rows32) {
        TerminateAt(kJpegEOI);
        return;
    }
    const long long intervals = (cols * rows + m_restart - 1) / m_restart;
    // Restart markers count modulo 8, the first interval ending in RST0. For 80 by 40 pixels and
    // an interval of 10 there are 10 columns and 5 rows against 8 rounded, so 5 intervals: the
    // last RST4 becomes EOI and the surplus rows go.
    TerminateAt(static_cast<std::uint8_t>(kJpegRST0 + ((intervals - 1) & 7)));
}

}  // namespace vlm::filter
