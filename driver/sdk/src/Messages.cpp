/*
 * Provides the data and error messages of the driver and the memory behind them. A data message
 * keeps its bytes either inline, right in its own allocation, or as an offset into a
 * reference-counted block that several messages can share. Inverting the bytes is put off:
 * OweComplement only notes a count, and GetData does the work on the first read, while PeekData
 * hands out the bytes with the count still owed. An offset of -1 marks a destroyed message, and
 * later use of it is reported through ReportFault.
 */
#include "sdk/Messages.h"

#include "common/KeptBlocks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sdk {
namespace {

FaultReportFn g_faultReport = nullptr;

// A steady clock isn't moved by changes of the system time. The 32-bit value wraps after about
// 49.7 days, so compare two times by unsigned subtraction.
std::uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<MessageClockFn> g_messageClock{SteadyMilliseconds};

}  // namespace

// The three loops share `i`, each taking over where the last stopped. With SSE2 and 37 bytes, two
// steps of 16 reach 32, the 8-byte loop has no room, and the last 5 go singly. A count of 0 or
// less does nothing.
void ComplementBytes(unsigned char* bytes, std::int32_t count) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time: the 32-bit build would otherwise take them four at a time, slower than
    // copying the page.
    const __m128i ones = _mm_set1_epi8(-1);
    for (; i + 16 <= count; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(bytes + i);
        _mm_storeu_si128(at, _mm_xor_si128(_mm_loadu_si128(at), ones));
    }
#endif
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        // Copying through memcpy allows any alignment of `bytes`.
        std::memcpy(&word, bytes + i, sizeof word);
        word = ~word;
        std::memcpy(bytes + i, &word, sizeof word);
    }
    for (; i < count; ++i) bytes[i] = static_cast<unsigned char>(~bytes[i]);
}

const char* MessageTypeText(std::int32_t type) {
    static const char* const kTexts[] = {
        "SDK_MSG_WINDOW_START, // 0", "SDK_MSG_WINDOW_DONE,  // 1", "SDK_MSG_TAG_LONG,     // 2",
        "SDK_MSG_DATA,         // 3", "SDK_MSG_ERROR,        // 4", "SDK_MSG_SCAN_DONE,    // 5",
        "SDK_MSG_TAG_ASCII,    // 6", "SDK_MSG_TAG_RAT,      // 7", "SDK_MSG_BARDATAREADY, // 8",
        "SDK_MSG_NEXTPAGE,     // 9"};
    return type >= 0 && type <= 9 ? kTexts[type] : "unknown";
}

void SetFaultReport(FaultReportFn report) { g_faultReport = report; }

// Null restores the default, so the stored pointer is never null and can be called unchecked.
void SetMessageClock(MessageClockFn clock) { g_messageClock = clock ? clock : SteadyMilliseconds; }

void ReportFault(const char* text, const char* caption) {
    if (g_faultReport) {
        g_faultReport(text, caption);
    } else {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
}

SDKMsgErrorC::SDKMsgErrorC(std::int32_t code, bool simulateNopage)
    : m_lError(code), bSimulateNopage(simulateNopage) {
    if (code == -4401) m_dwTime = g_messageClock.load()();
}

SDKSharedBufferC* SDKSharedBufferC::Create(std::size_t bytes) {
    auto* block = new SDKSharedBufferC;
    block->m_pData = new unsigned char[bytes];
    block->m_nSize = bytes;
    return block;
}

void SDKSharedBufferC::Release() {
    // fetch_sub returns the count before the decrement, so exactly one caller sees 1 and frees the
    // block.
    if (m_lRefs.fetch_sub(1) == 1) {
        delete[] m_pData;
        m_pData = nullptr;
        m_nSize = 0;
        delete this;
    }
}

SDKMsgDataBaseC::~SDKMsgDataBaseC() {
    if (m_lOffset == -1) ReportFault("bad; freeing buffer twice", "SDKMsgDataC");
    if (m_pShared) m_pShared->Release();
    m_pShared = nullptr;
    m_lOffset = -1;
}

unsigned char* SDKMsgDataBaseC::Bytes() {
    if (m_lOffset == -1) ReportFault("bad; using freed buffer", "SDKMsgDataC");
    if (m_pShared) return m_pShared->Data() + m_lOffset;
    return Inline();
}

unsigned char* SDKMsgDataBaseC::GetData() {
    unsigned char* bytes = Bytes();
    // The count is set to 0 as it is read; a second GetData would otherwise invert the bytes back.
    if (m_lOwedComplement > 0) ComplementBytes(bytes, std::exchange(m_lOwedComplement, 0));
    return bytes;
}

void SDKMsgDataBaseC::OweComplement() {
    // Owing twice would not cancel out unless the counts agree: what is owed is settled first.
    if (m_lOwedComplement > 0) GetData();
    m_lOwedComplement = std::max(m_lBytes, 0);
}

const unsigned char* SDKMsgDataBaseC::PeekData(std::int32_t& owedBytes) {
    owedBytes = m_lOwedComplement;
    return Bytes();
}

void SDKMsgDataBaseC::Share(SDKSharedBufferC* block, std::int32_t offset) {
    // The new block is referenced before the old one is released: sharing the same block again
    // could otherwise free it in between.
    if (block) block->AddRef();
    if (m_pShared) m_pShared->Release();
    m_pShared = block;
    m_lOffset = offset;
}

namespace {

// Data messages of a read round or a held block (1 MB) come and go many times a page: their
// memory is kept for the next one instead of fresh pages each time.
qx::KeptBlocks& DataBlocks() {
    static constinit qx::KeptBlocks blocks(0x80000, 0x1000000);
    return blocks;
}

}  // namespace

SDKMsgDataVarC* SDKMsgDataVarC::Create(std::int32_t bytes) {
    // A negative count would turn into a huge size in the cast below.
    if (bytes < 0) throw std::bad_alloc();
    void* memory = DataBlocks().Take(sizeof(SDKMsgDataVarC) + static_cast<std::size_t>(bytes) + 1);
    return new (memory) SDKMsgDataVarC(bytes);
}

void SDKMsgDataVarC::operator delete(void* p) { qx::KeptBlocks::GiveBack(p); }

void ReleaseKeptDataMessages() noexcept { DataBlocks().Release(); }

std::size_t KeptDataMessageBytes() noexcept { return DataBlocks().Bytes(); }

}  // namespace sdk
