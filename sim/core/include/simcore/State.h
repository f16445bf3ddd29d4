#pragma once
// Everything the simulated scanner remembers, as one plain record. On Windows it lives in a file
// mapping that every process of the machine opens (tests, the 32-bit driver, the 64-bit event
// library), so they all see one device; the layout is therefore fixed and the same for both word
// sizes. Numbers inside are native little-endian; the pages are kept as the wire carries them.

#include <cstddef>
#include <cstdint>

namespace simcore {

constexpr std::uint32_t kStateMagic = 0x4D535851;  // "QXSM"
constexpr std::uint32_t kStateVersion = 5;

constexpr std::size_t kPathBytes = 260;       // UTF-8 path of a sheet image, terminated
constexpr std::size_t kFeederCapacity = 100;  // sheets the tray holds
constexpr std::size_t kLogCapacity = 4096;    // commands kept in the log ring
constexpr std::size_t kFaultSlots = 8;
constexpr int kWindowCount = 4;               // window identifiers 0 to 3
constexpr std::uint16_t kAnyOpcode = 0xFFFF;  // a fault that any command may fire
constexpr std::uint32_t kLightCurveAddress = 0x10080000;
constexpr std::uint32_t kLightCurveBytes = 0x80000;
constexpr std::uint32_t kDefaultMaxTransfer = 1 << 20;

/// What a face of a sheet shows.
enum class FaceKind : std::uint8_t {
    Empty = 0,      // white paper
    File = 1,       // an image file, read through the platform's codecs
    Sample = 2,     // one of the built-in sample pages
    Generated = 3,  // a test pattern made by the core (see Sheet.h)
};

/// Built-in sample pages, drawn with real text by the Windows layer.
enum class SampleId : std::uint8_t {
    Letter = 0,
    ColourForm = 1,
    Receipt = 2,
    PunchedSheet = 3,
    BlankBack = 4,
};

/// Test patterns of the core; `colour` is 0xRRGGBB where a pattern uses one.
enum class PatternId : std::uint8_t {
    Plain = 0,     // the whole face in `colour`
    Bars = 1,      // vertical bars: black, grey, white, red, green, blue, repeating
    Checker = 2,   // 1/4-inch black and white squares
    Gradient = 3,  // black at the top to white at the bottom
};

struct FaceSpec {
    FaceKind kind;
    std::uint8_t id;  // SampleId or PatternId
    std::uint8_t reserved[2];
    std::uint32_t colour;   // 0xRRGGBB for patterns
    std::int32_t dpi;       // of the image file; 0 = 300
    char path[kPathBytes];  // for FaceKind::File
};
static_assert(sizeof(FaceSpec) == 272);

/// One sheet in the feeder. Sizes are in 1/1200 inch; 0 takes the size of the front image (a
/// generated or empty face then gives letter size).
struct SheetSpec {
    FaceSpec front;
    FaceSpec back;
    std::int32_t width;
    std::int32_t length;
    std::int32_t skewMilliDegrees;  // clockwise positive, about the sheet's centre
    std::uint32_t reserved;
};
static_assert(sizeof(SheetSpec) == 560);

enum class FaultKind : std::uint8_t {
    Sense = 1,      // the command ends in a check condition with the given sense
    LostReply = 2,  // the command runs, but its reply never reaches the host
    Unplug = 3,     // the device is gone from this command on
};

enum class FaultWhen : std::uint8_t {
    Free = 0,
    AtCommand = 1,  // at the command with sequence number `command` (matching `opcode`)
    InSheet = 2,    // in the READ that reaches `permille` of the page of sheet number `sheet`
};

struct FaultSlot {
    FaultWhen when;
    FaultKind kind;
    std::uint8_t key, asc, ascq;
    std::uint8_t reserved;
    std::uint16_t opcode;     // kAnyOpcode: any command; else only commands of this opcode count
    std::uint32_t countdown;  // AtCommand: matching commands still to pass before it fires
    std::uint32_t sheet;      // InSheet: 1-based number of sheets fed since power-on
    std::uint32_t permille;   // InSheet: position inside the page, 0..1000
};
static_assert(sizeof(FaultSlot) == 20);

enum class Outcome : std::uint8_t {
    Good = 1,
    CheckCondition = 4,
    LostReply = 0x10,
    NoDevice = 0x82,
};

/// One line of the command log.
struct LogEntry {
    std::uint32_t sequence;  // 1-based, counts every command since power-on
    std::uint8_t cdb[12];
    std::uint8_t cdbLength;
    std::uint8_t direction;  // 0 none, 1 in, 2 out
    Outcome outcome;
    std::uint8_t front;  // which front carried it: 'S' still image 32-bit, 's' 64-bit, 'A' ASPI
    std::uint8_t key, asc, ascq;
    std::uint8_t reserved;
    std::uint32_t dataLength;   // asked for
    std::uint32_t transferred;  // moved
};
static_assert(sizeof(LogEntry) == 32);

enum class ScanKind : std::uint8_t { None = 0, Real = 1, Dark = 2, Lit = 3 };

/// The scan in progress. A real scan takes a sheet from the feeder at its first image READ.
struct ScanState {
    ScanKind kind;
    std::uint8_t sides;           // bit 0 front, bit 1 back
    std::uint8_t pageActive;      // a sheet is in the paper path and its page is being read
    std::uint8_t pageDelivered;   // the last READ reached the page's end exactly
    std::uint8_t pagesDone;       // pages of this scan whose end has been answered (saturates)
    std::uint8_t stopAfterSheet;  // STOP BATCH: act as an empty feeder after this sheet
    std::uint8_t lengthKnown;     // the sheet in work has passed the sensor: its length is known
    std::uint8_t backSizeNext;    // duplex: the next size result read answers for the back
    std::uint32_t sheetNumber;    // 1-based since power-on, of the sheet in work
    std::uint32_t reserved2;
    std::uint64_t position;  // bytes of the page delivered
    std::uint64_t pageBytes;
    SheetSpec sheet;  // the sheet in work
    // Results of the page in work, in window units, big-endian as the wire wants them. The size
    // differs by side when a sensor offset delays one of them.
    std::uint8_t sizeResult[2][16];  // front, back
    std::uint8_t marginResult[16];
    std::uint8_t lengthResult[16];
    // The render settings of the page or calibration stream in work, fixed when it began, so that a
    // command between two READs cannot change the bytes of a page half read.
    std::uint8_t settings[68];
    std::uint8_t reserved3[4];
};
static_assert(sizeof(ScanState) == 728);

struct Window {
    std::uint8_t present;
    std::uint8_t reserved[3];
    std::uint8_t descriptor[44];  // as SET WINDOW sent it, from the window identifier on
};
static_assert(sizeof(Window) == 48);

struct DeviceState {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t size;
    std::uint32_t commandCount;  // sequence number of the last command

    std::uint8_t sense[14];  // the last sense, as REQUEST SENSE answers it
    std::uint8_t unplugged;
    std::uint8_t reserved0;
    std::uint16_t unitDivisor;  // MODE SELECT units per inch
    std::uint16_t reserved1;
    std::uint32_t maxTransfer;
    std::uint32_t timeoutMs;
    std::uint32_t hardwareError;  // RECEIVE DIAGNOSTIC RESULTS

    Window windows[kWindowCount];   // by window identifier
    std::uint8_t addOnPage[20];     // scan-mode page 0x30
    std::uint8_t scanModePage[20];  // scan-mode page 0x32
    std::uint8_t dropOutPage[20];   // scan-mode page 0x36
    std::uint8_t adjust[32];        // SET ADJUST DATA
    std::uint8_t panel[8];          // job buttons, keys, lamp, counter as READ 0x84 answers
    std::uint8_t service[2][128];   // service pages 0 and 1 (data type 0x8C)

    std::uint32_t feederCount;
    std::uint32_t sheetsFed;
    std::uint32_t sheetsPerMinute;      // 0: as fast as the host reads
    std::uint32_t commandsInFlight;     // commands that have reached the device and not yet ended
    std::uint64_t lastSheetMs;          // clock of the last sheet's start, for pacing
    SheetSpec feeder[kFeederCapacity];  // feeder[0] is the next sheet

    ScanState scan;
    FaultSlot faults[kFaultSlots];

    std::uint32_t logNext;               // index of the next log entry to write
    std::uint32_t mostCommandsInFlight;  // the most at one moment since power-on or ClearLog
    LogEntry log[kLogCapacity];

    std::uint8_t lightCurve[kLightCurveBytes];  // device memory from kLightCurveAddress
};

/// Puts the record into its power-on state: empty feeder, default pages, no faults, empty log.
void PowerOn(DeviceState& state);

/// True when the record was laid out by this build (magic, version and size match).
bool IsCurrent(const DeviceState& state);

}  // namespace simcore
