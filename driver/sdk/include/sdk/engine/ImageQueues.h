#pragma once
// The driver's page queue is one object made of layers, each a class derived from the one below.
// A put goes straight down to the list (with the byte and scan-ahead throttles of the base layers);
// a get pulls the message up through every layer, and each layer may hold it back, replace it,
// split it or add messages in front of it, so that what the consumer reads is already corrected
// for the scanner's oddities.
//
// The common contract of an own layer: what it produced or held back comes out first; an error
// -4464 (batch separator) passes untouched; any other error and the scan's end first delete what
// the layer holds; kinds the layer does not handle pass untouched. A layer decides at each window's
// first data message whether it acts on that window; one that does not act hands the messages on
// without copying them. Only the consuming thread runs the get path.

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sdk/Queues.h"

namespace sdk {

/// Internal tag ids that switch the layers; they belong to no tag of the driver.
inline constexpr std::uint16_t kTagHoldWindow = 0x7837;
inline constexpr std::uint16_t kTagConvert8to4 = 0x783B;
inline constexpr std::uint16_t kTagDiscardPage = 0x783D;
inline constexpr std::uint16_t kTagDumpRaw = 0x783E;
inline constexpr std::uint16_t kTagMirror = 0x783F;
inline constexpr std::uint16_t kTagOutputWidth = 0x7840;
inline constexpr std::uint16_t kTagEmptyWindow = 0x7841;
inline constexpr std::uint16_t kTagDumpTiff = 0x7842;
inline constexpr std::uint16_t kTagFixJpeg = 0x7843;
inline constexpr std::uint16_t kTagUncompressed = 0x7844;
inline constexpr std::uint16_t kTagLineAlignment = 0xA05F;

/// PlanarConfiguration of the scanner's colour that comes one plane line at a time.
inline constexpr std::int32_t kPlanarPlanePerLine = 5000;
/// PlanarConfiguration of pixel-interleaved colour.
inline constexpr std::int32_t TAG_PLANARCONFIG_LINE_PACK = 1;

/// Messages that a layer produced or held back, in order. It owns them: what is still in it when
/// it is cleared or destroyed is deleted.
class SDKMsgListC {
public:
    void Append(SDKMsgC* message) { m_items.emplace_back(message); }
    /// The first message, now the caller's; null when empty.
    SDKMsgC* TakeFirst();
    bool Empty() const { return m_items.empty(); }
    void Clear() { m_items.clear(); }

private:
    std::deque<std::unique_ptr<SDKMsgC>> m_items;
};

/// Whether a message ends the scan for a layer: the scan's end or an error other than -4464.
bool IsFlushingMessage(const SDKMsgC* message);

/// Holds a window's opening messages until its first data, so that a window that fails before
/// any data shows the consumer only the error; discards pages that the model skips.
class SDKDeferErrorQueueC : public SDKScanQueueC {
public:
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;

private:
    // Each of these takes the message over: it returns it to be handed out now, or nullptr
    // when it is held or dropped.
    SDKMsgC* Route(SDKMsgC* message);
    SDKMsgC* HoldOrPass(SDKMsgC* message);
    SDKMsgC* TakeError(SDKMsgC* message);
    SDKMsgC* TakeNextPage(SDKMsgC* message);
    /// The model's skip switch (kTagDiscardPage): on, it drops what is held and what follows.
    void TakeDiscardSwitch(SDKMsgC* message);
    /// Data and window ends end the holding: they go out after what was held, or are dropped
    /// while discarding.
    void KeepWindowPart(SDKMsgC* message);

    SDKMsgListC m_Held;
    bool m_bHolding = false;
    bool m_bDiscarding = false;
};

/// Traces every put.
class SDKThresholdQueueC : public SDKDeferErrorQueueC {
public:
    void PutBuffer(SDKMsgC* message) override;
};

/// Regroups line-sequential colour planes (data messages with plane codes 1, 2, 3) into complete
/// red, green, blue triples, and moves data that belongs after the window or to the next window
/// of the sheet to its place.
class SDKFixLineOrderQueueC : public SDKThresholdQueueC {
public:
    ~SDKFixLineOrderQueueC() override;
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;

private:
    using Triple = std::array<SDKMsgC*, 3>;
    SDKMsgC* NextSource(std::int32_t timeout, SDKYieldFn yield, std::int32_t category);
    void StorePlane(SDKMsgC* message, std::int32_t plane);
    void DiscardRing();

    SDKMsgListC m_Ready;
    SDKMsgListC m_Pending;
    SDKMsgListC m_Side[2];
    std::unique_ptr<SDKMsgC> m_pHeldA;
    std::unique_ptr<SDKMsgC> m_pHeldB;
    std::int32_t m_iHeldB = 0;
    bool m_bWindowOpen = false;
    std::vector<Triple> m_anRGBMsgs;  // the ring, of capacity m_anRGBMsgs.size()
    std::int32_t m_iHead = 0;
    std::int32_t m_anCount[3] = {};
};

/// Inverts data and rewrites PhotoMetric, so that the host gets 0 for one-sample and 2 for RGB
/// uncompressed data. Compressed data is never inverted.
class SDKFixPhotometricQueueC : public SDKFixLineOrderQueueC {
public:
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;

private:
    SDKMsgListC m_Private;
    bool m_bFirstData = true;
    bool m_bInvert = false;
    std::int32_t m_lCompression = 1;
    std::int32_t m_lPhotoMetric = 0;
    std::int32_t m_lSamplesPerPixel = 1;
};

/// The page parameters that the reshaping layers read from each window's tag messages.
struct SDKWindowFormat {
    std::int32_t m_lWidth = 1728;
    std::int32_t m_lBitsPerSample = 1;
    std::int32_t m_lCompression = 1;
    std::int32_t m_lSamplesPerPixel = 1;
    std::int32_t m_lPlanar = 1;
    /// Notes the width, depth, compression, samples and planar tags; others are ignored.
    void Note(const SDKMsgC* message);
};

/// Moves the samples of one colour plane line into their component of pixel-interleaved lines.
/// Lines of the input are `InputLineBytes` long (padded to the input alignment); each output line
/// collects three planes, red first.
class SDKSampleMoverC {
public:
    void Configure(std::int32_t width, std::int32_t bits, std::int32_t inputAlignment);
    std::int32_t InputLineBytes() const { return m_lInLine; }
    std::int32_t OutputLineBytes() const { return m_lOutLine; }
    /// Copies the plane line `line` into component `plane` of the pixels of `out`, which holds
    /// OutputLineBytes bytes (zeroed by the caller when samples are under 8 bits).
    void Scatter(const std::uint8_t* line, std::int32_t plane, std::uint8_t* out) const;

private:
    std::int32_t m_lWidth = 0;
    std::int32_t m_lBits = 8;
    std::int32_t m_lInLine = 0;
    std::int32_t m_lOutLine = 0;
};

/// Strips the scanner's line padding and turns plane-per-line colour into pixel-interleaved colour.
class SDKFixPackQueueC : public SDKFixPhotometricQueueC {
public:
    ~SDKFixPackQueueC() override;
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;

private:
    // kRefused: an uncompressed window whose lines hold no bytes (or more than any line can);
    // the consumer gets one error in place of its data.
    enum class Mode { kPass, kStrip, kInterleave, kRefused };
    void ChooseMode();
    void Strip(SDKMsgDataBaseC& data);
    void Interleave(SDKMsgDataBaseC& data);
    void FlushOutput();

    SDKMsgListC m_Private;
    SDKWindowFormat m_Format;
    std::int32_t m_lAlignment = 1;
    bool m_bFirstData = true;
    Mode m_Mode = Mode::kPass;
    // Strip padding: bytes kept per line, bytes dropped after each, and where the walk stands.
    std::int32_t m_lKeep = 0;
    std::int32_t m_lDrop = 0;
    std::int32_t m_lLinePos = 0;
    // Plane lines to pixels.
    SDKSampleMoverC m_Mover;
    std::vector<std::uint8_t> m_PlaneLine;
    std::int32_t m_lPlaneFill = 0;
    std::int32_t m_iPlane = 0;
    std::vector<std::uint8_t> m_OutLine;
    SDKMsgDataBaseC* m_pOut = nullptr;  // being filled; owned
    std::int32_t m_lOutUsed = 0;
};

/// Mirrors lines and changes the line width on request (tags 0x783F and 0x7840).
class SDKFixMirrorQueueC : public SDKFixPackQueueC {
public:
    ~SDKFixMirrorQueueC() override;
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;

private:
    void Start();
    void Feed(const SDKMsgDataBaseC& data);
    void EmitLine();
    void FlushOutput(bool deleteEmpty);

    SDKMsgListC m_Private;
    SDKWindowFormat m_Format;
    bool m_bMirror = false;
    std::int32_t m_lOutWidth = 0;
    bool m_bFirstData = true;
    bool m_bActive = false;
    std::int32_t m_lDepth = 0;
    std::int32_t m_lInLine = 0;
    std::int32_t m_lOutLine = 0;
    std::int32_t m_lInWidth = 0;
    std::int32_t m_lLinesPerMessage = 0;
    std::vector<std::uint8_t> m_Line;
    std::vector<std::uint8_t> m_Mirrored;  // one mirrored line, reused
    std::int32_t m_lLineFill = 0;
    SDKMsgDataBaseC* m_pOut = nullptr;
    std::int32_t m_lOutUsed = 0;
    std::int32_t m_lOutLines = 0;
};

/// Turns 8-bit grey into 4-bit grey on request (tag 0x783B).
class SDKConvert8to4C : public SDKFixMirrorQueueC {
public:
    ~SDKConvert8to4C() override;
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;

private:
    void Convert(const SDKMsgDataBaseC& data);
    void Emit(std::uint8_t byte);
    void FlushOutput();

    SDKMsgListC m_Private;
    SDKWindowFormat m_Format;
    bool m_bSwitch = false;
    bool m_bFirstData = true;
    bool m_bActive = false;
    std::int32_t m_lSample = 0;  // position in the line
    std::uint8_t m_bHigh = 0;    // the output byte waiting for its low nibble
    SDKMsgDataBaseC* m_pOut = nullptr;
    std::int32_t m_lOutUsed = 0;
};

/// Reduces RGB to palette indices when the page asks for colour reduction (a ColorReductMethod
/// above 1).
class SDKFixPaletteQueueC : public SDKConvert8to4C {
public:
    ~SDKFixPaletteQueueC() override;
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;

    /// The palette index of an 8-bit RGB pixel: 36 q(R) + 6 q(G) + q(B), q(v) = 6v / 256.
    static std::uint8_t Index8(std::uint8_t r, std::uint8_t g, std::uint8_t b);

private:
    void Start();
    void Reduce(const SDKMsgDataBaseC& data);
    void Put(std::uint8_t index);
    void PutNibble(std::uint8_t index);
    void EndLine();
    void FlushOutput();

    SDKMsgListC m_Private;
    SDKWindowFormat m_Format;
    std::int32_t m_lMethod = 0;
    bool m_bFirstData = true;
    bool m_bActive = false;
    std::int32_t m_lPixel = 0;   // pixels written in this line
    std::uint32_t m_lAccum = 0;  // input bits not yet used, in the low m_lBits bits
    std::int32_t m_lBits = 0;
    std::uint8_t m_Carried[3] = {};  // an 8-bit pixel split across two messages
    std::int32_t m_lCarried = 0;
    std::int32_t m_lWeight = 16;  // nibble weight of the 4-bit output
    std::array<std::uint8_t, 4096> m_Table{};
    std::int32_t m_lTableBits = 0;
    SDKMsgDataBaseC* m_pOut = nullptr;
    std::int32_t m_lOutUsed = 0;
};

/// Corrects the header of JPEG page data (SOF size, JFIF density) when switched on (tag 0x7843).
class SDKFixJPEGQueueC : public SDKFixPaletteQueueC {
public:
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;

private:
    /// Where a marker segment lies in the walked bytes: from `start` (fill bytes included), its
    /// marker at `at`, up to `end`.
    struct Segment {
        std::size_t start = 0;
        std::size_t at = 0;
        std::uint8_t marker = 0;
        std::size_t end = 0;
    };

    void NoteTag(const SDKMsgC* message);
    /// Walks the collected data segment by segment, fixing the headers, into m_FixedQ.
    void ProcessData();
    /// Finds the next whole segment at the read position; false where the walk ends.
    bool NextSegment(Segment& segment);
    /// Fixes a segment in place (or puts a missing APP0 in front); where its kept bytes end.
    std::size_t FixSegment(const Segment& segment, bool& app0Seen);
    /// Passes on the bytes after the last segment walked, unchanged.
    void AddLeftover();
    /// Draws collected data into the buffer until `needed` bytes lie past the read position;
    /// false when the data runs out. Outside a segment the bytes already read are dropped.
    bool FillBuffer(std::size_t needed, bool inSegment);
    void FixFrameHeader(std::uint8_t* segment) const;
    void AddSegment(std::size_t from, std::size_t to);
    void AddBytes(const std::uint8_t* bytes, std::size_t count);
    void FillInApp0(std::uint8_t* app0) const;

    SDKMsgListC m_FixedQ;
    SDKMsgListC m_Collected;
    SDKMsgListC m_After;
    bool m_bStarted = false;
    bool m_bCollecting = false;
    bool m_bSwitch = false;
    std::int32_t m_lCompression = 1;
    std::int32_t m_lWidth = 0;
    std::int32_t m_lLength = 0;
    std::int32_t m_lXResolution = 0;
    std::vector<std::uint8_t> m_Data;  // the collected bytes being walked
    std::size_t m_lCurDataSize = 0;
    std::size_t m_lCurDataPosition = 0;
};

/// Optionally dumps each window's data to a file (raw, or as a TIFF with a 520-byte header) when
/// a name message (0x783E raw, 0x7842 TIFF) asked for it. The class of the driver's page queue.
class SDKWriteDataQueueC : public SDKFixJPEGQueueC {
public:
    static constexpr std::size_t kHeaderBytes = 520;
    static constexpr std::size_t kMaxNameLength = 258;
    static constexpr std::size_t kSoftwareLength = 54;

    ~SDKWriteDataQueueC() override;
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;
    void PutBuffer(SDKMsgC* message) override;
    /// The Software text of the TIFF header; blank-padded or cut to 54 characters.
    void SetSoftware(const std::string& text);
    bool HasSoftware() const { return m_bSoftwareSet; }

private:
#pragma pack(push, 1)
    /// One entry of a TIFF directory: a value of up to four bytes stands in it (a short one in
    /// its first two), a longer one lies at the offset it holds.
    struct TiffEntry {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::uint32_t value;
    };
    struct TiffRational {
        std::uint32_t numerator;
        std::uint32_t denominator;
    };
    /// The start of a TIFF dump's header as the file holds it, little-endian: one directory and
    /// the values too long for it. Zeros fill the rest of the header up to the page's bytes.
    struct TiffHeader {
        char byteOrder[2];
        std::uint16_t version;
        std::uint32_t directoryAt;
        std::uint16_t entryCount;
        struct Directory {
            TiffEntry subfileType, imageWidth, imageLength, bitsPerSample, compression, photometric,
                fillOrder, stripOffsets, orientation, samplesPerPixel, rowsPerStrip,
                stripByteCounts, xResolution, yResolution, t6Options, resolutionUnit, software;
        } directory;
        std::uint32_t nextDirectoryAt;
        TiffRational xResolution;
        TiffRational yResolution;
        char software[kSoftwareLength + 1];
    };
#pragma pack(pop)
    /// The header of a window before its tags arrive: a bitonal page at 200 dpi.
    TiffHeader FreshHeader() const;
    void Look(SDKMsgC* message);
    /// Takes the name of the next window's dump (0x783E raw, 0x7842 TIFF); others are ignored.
    void TakeDumpName(const SDKMsgTagAsciiC& tag);
    /// Closes the last window's dump and begins a fresh header; the file opens at the first data.
    void StartWindow();
    void TakeLongTag(std::uint16_t tag, std::int32_t value);
    void TakeResolution(const SDKMsgTagRatC& tag);
    /// Opens the dump asked for, writing the TIFF header first; a failure leaves no dump.
    void OpenDump();
    void WriteData(SDKMsgDataBaseC& data);
    void WriteHeader();
    void CloseDump();

    bool m_bDumpPending = false;
    bool m_bRaw = false;
    std::string m_szFileName;
    std::FILE* m_pFile = nullptr;
    std::uint32_t m_lBytes = 0;
    std::int32_t m_lBitsPerSample = 1;
    std::int32_t m_lSamplesPerPixel = 1;
    TiffHeader m_Header{};
    std::string m_szSoftware = std::string(kSoftwareLength, ' ');
    bool m_bSoftwareSet = false;
};

}  // namespace sdk
