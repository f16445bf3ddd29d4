#pragma once
// The ISIS run time, QD1.dll, as the driver and every host see it. The driver imports it by
// ordinal only; the names below are ours. Results are 32-bit: 0 for success unless stated,
// negative for an error. Every entry is __stdcall.
//
// Also here: the driver procedure convention that hosts, the run time and the driver share.

#include <windows.h>

#include <cstdint>

namespace isis {

/// An ISIS driver procedure: (instance block, message, two parameters). A level of a stack is
/// called with the block of its StackRecord.
using DriverProc = std::int32_t(__stdcall*)(void* block, std::uint32_t message, std::int32_t l1,
                                            std::int32_t l2);

/// One level of a driver stack, 16 bytes: the procedure, an unused word, its first argument
/// (the instance block; 0 = empty) and an unused word.
struct StackRecord {
    DriverProc proc;
    std::uint32_t reserved1;
    void* block;
    std::uint32_t reserved2;
};
#if !defined(_WIN64)
static_assert(sizeof(StackRecord) == 16);
#endif

/// Messages of the driver procedure convention used by hosts and the run time.
enum Message : std::uint32_t {
    kMsgSetSink = 272,      // l1: StackRecord* of the next level (null disconnects)
    kMsgGetLong = 784,      // l1: tag | index << 16, l2: long*
    kMsgGetRational = 785,  // l1: tag | index << 16, l2: {numerator, denominator}*
    kMsgGetText = 786,      // l1: tag | size << 16, l2: char buffer
    kMsgSetText = 800,      // l1: tag, l2: const char*
    kMsgSetLong = 801,      // l1: tag | index << 16, l2: value
    kMsgSetRational = 802,  // l1: tag | index << 16, l2: {numerator, denominator}*
    kMsgNewStack = 1297,
    kMsgNewPage = 1298,
    kMsgNewZone = 1299,
    kMsgStartPage = 1314,
    kMsgEndStack = 1329,
    kMsgEndPage = 1330,
    kMsgEndZone = 1331,
    kMsgData = 1538,  // l1: byte count, l2: buffer
    kMsgFormatTags = 1539,
    kMsgPageWaiting = 1540,  // l1: 1, l2: long* (2 page, 1 none, 0 unknown)
    kMsgAbandonBatch = 1542,
    kMsgLoad = 0x510,  // l2: StackRecord* whose block is filled in
    kMsgStart = 0x520,
    kMsgEnd = 0x530,
};

/// Page handle of the run time's tag-and-byte store.
using PageHandle = void*;

/// The detail form of an error code in QdErrorText: kDetailCode | word.
constexpr std::uint32_t kDetailCode = 0xFF800000u;

}  // namespace isis

extern "C" {

/// Memory: a block of `size` bytes (flags as GlobalAlloc's; GMEM_ZEROINIT zeroes), or null.
void* __stdcall QdAlloc(std::uint32_t size, std::uint32_t flags);
std::int32_t __stdcall QdFree(void* memory);

/// Passes a message down the stack below `block`. This run time answers 0 and calls no driver.
std::int32_t __stdcall QdPassDown(void* block, std::uint32_t message, std::int32_t l1,
                                  std::int32_t l2);

/// Writes the run time's general text for an error `code` (plain, or packed with the code in the
/// high word) into `buffer`, terminated. The detail form (isis::kDetailCode | word) has no text
/// here and answers negative.
std::int32_t __stdcall QdErrorText(std::uint32_t zero, void* block, std::int32_t code, char* buffer,
                                   std::int32_t size);

/// Instance set-up and tear-down, around a driver instance's life.
std::int32_t __stdcall QdInstanceBegin();
std::int32_t __stdcall QdInstanceEnd();

/// Translations. QdLoadTranslations reads a translation file (a missing file means none); its
/// base name becomes a context, which QdSelectContext selects (null clears). QdFindTranslation
/// answers a handle and the translation's size with terminator, or null and the length of `key`
/// up to its "~" suffix (the part the caller shows untranslated).
std::int32_t __stdcall QdLoadTranslations(const char* file);
std::int32_t __stdcall QdSelectContext(const char* name);
void* __stdcall QdFindTranslation(const char* key, std::int32_t* size);
/// Copies a found translation; answers the characters copied, without the terminator.
std::int32_t __stdcall QdCopyTranslation(void* handle, char* buffer, std::int32_t size);
/// Puts a window's caption and its children's texts through the lookup, setting those that change.
std::int32_t __stdcall QdTranslateWindow(HWND window);

/// The process's language id, at first 1033.
std::int32_t __stdcall QdGetLanguage();
std::int32_t __stdcall QdSetLanguage(std::int32_t id);

/// Complements `count` bytes in place.
std::int32_t __stdcall QdComplement(std::uint8_t* bytes, std::int32_t count);

/// Files: open for reading (the other four arguments are 0) answers a handle or negative; read
/// answers the bytes read, 0 at the end, negative on error.
std::int32_t __stdcall QdFileOpen(const char* path, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t);
std::int32_t __stdcall QdFileRead(std::int32_t handle, void* buffer, std::int32_t count);
std::int32_t __stdcall QdFileClose(std::int32_t handle);

/// Filter passes; only the ISIS filter thread and a filter sub-stack use these.
std::int32_t __stdcall QdPassBegin();
std::int32_t __stdcall QdPassEnd();
std::int32_t __stdcall QdPageOpen(isis::PageHandle* page);
std::int32_t __stdcall QdPageSetTag(isis::PageHandle page, std::int32_t tag, std::int32_t value);
std::int32_t __stdcall QdPageAddData(isis::PageHandle page, const void* data, std::int32_t count);
std::int32_t __stdcall QdPageEndInput(isis::PageHandle page);
std::int32_t __stdcall QdPageGetTag(isis::PageHandle page, std::int32_t tag, std::int32_t* value);
std::int32_t __stdcall QdPageEndPass(isis::PageHandle page);
std::int32_t __stdcall QdReleaseHandle(isis::PageHandle page);

/// Sub-stacks. QdFilterOpen opens a run-time filter by name (only "FROMPIXM": it sends a source
/// page down to the record connected by message 272); QdStackOnProc stacks a driver procedure.
/// Both fill a stack record. QdStackStart sends it 0x520 with `data` as l2: the instance record,
/// or the source page. QdFilterRun runs "FROMPIXM" with a transfer buffer. QdFilterClose closes a
/// filter; QdStackEnd sends 0x530 and ends a procedure's stack.
std::int32_t __stdcall QdFilterOpen(const char* name, isis::StackRecord* record);
std::int32_t __stdcall QdStackOnProc(isis::DriverProc proc, isis::StackRecord* record);
std::int32_t __stdcall QdStackStart(isis::StackRecord* record, void* data);
std::int32_t __stdcall QdFilterRun(isis::StackRecord* record, void* buffer, std::int32_t size);
std::int32_t __stdcall QdFilterClose(isis::StackRecord* record);
std::int32_t __stdcall QdStackEnd(isis::StackRecord* record);

}  // extern "C"
