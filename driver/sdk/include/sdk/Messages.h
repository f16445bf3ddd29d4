#pragma once
// Queue messages: everything about a page that passes between the scan thread, the filter threads
// and the host thread. A message belongs to whoever holds it: the producer until PutBuffer, the
// queue until GetBuffer, then the taker, who passes it on or deletes it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace sdk {

enum SDKMsgType : std::int32_t {
    SDK_MSG_WINDOW_START = 0,
    SDK_MSG_WINDOW_DONE = 1,
    SDK_MSG_TAG_LONG = 2,
    SDK_MSG_DATA = 3,
    SDK_MSG_ERROR = 4,
    SDK_MSG_SCAN_DONE = 5,
    SDK_MSG_TAG_ASCII = 6,
    SDK_MSG_TAG_RAT = 7,
    SDK_MSG_BARDATAREADY = 8,
    SDK_MSG_NEXTPAGE = 9,
};

/// The text the traces print for a type, "SDK_MSG_WINDOW_START, // 0" and so on.
const char* MessageTypeText(std::int32_t type);

/// Reports a misuse that must not stop the driver (a message box in the Windows build).
using FaultReportFn = void (*)(const char* text, const char* caption);
void SetFaultReport(FaultReportFn report);
void ReportFault(const char* text, const char* caption);

/// The clock of an empty feeder's time stamp, in milliseconds: the system tick counter in the
/// Windows build (set when the first driver loads), which the host side compares the stamp with;
/// a steady clock until then. The count wraps after 49.7 days: compare differences, not values.
using MessageClockFn = std::uint32_t (*)();
void SetMessageClock(MessageClockFn clock);

/// Replaces each of `count` bytes by its complement (all bits inverted).
void ComplementBytes(unsigned char* bytes, std::int32_t count);

class SDKMsgC {
public:
    SDKMsgC() = default;
    SDKMsgC(const SDKMsgC&) = delete;
    SDKMsgC& operator=(const SDKMsgC&) = delete;
    virtual ~SDKMsgC() = default;
    virtual std::int32_t GetType() const = 0;

    SDKMsgC* m_pNext = nullptr;  // the queue's link; only a queue touches it
};

template <std::int32_t kType>
class SDKMsgPlainC : public SDKMsgC {
public:
    std::int32_t GetType() const override { return kType; }
};

class SDKMsgWindowStartC : public SDKMsgC {
public:
    explicit SDKMsgWindowStartC(std::int32_t window) : m_iWindow(window) {}
    std::int32_t GetType() const override { return SDK_MSG_WINDOW_START; }
    std::int32_t m_iWindow;
};

using SDKMsgWindowDoneC = SDKMsgPlainC<SDK_MSG_WINDOW_DONE>;
using SDKMsgScanDoneC = SDKMsgPlainC<SDK_MSG_SCAN_DONE>;
using SDKMsgBardataReadyC = SDKMsgPlainC<SDK_MSG_BARDATAREADY>;
using SDKMsgNextPageC = SDKMsgPlainC<SDK_MSG_NEXTPAGE>;

class SDKMsgErrorC : public SDKMsgC {
public:
    /// The time stamp is taken for the empty-feeder code only.
    explicit SDKMsgErrorC(std::int32_t code, bool simulateNopage = false);
    std::int32_t GetType() const override { return SDK_MSG_ERROR; }
    std::int32_t m_lError;
    std::uint32_t m_dwTime = 0;
    bool bSimulateNopage;
};

class SDKMsgTagC : public SDKMsgC {
public:
    explicit SDKMsgTagC(std::uint16_t tag) : wTag(tag) {}
    std::uint16_t wTag;
};

class SDKMsgTagLongC : public SDKMsgTagC {
public:
    SDKMsgTagLongC(std::uint16_t tag, std::int32_t value) : SDKMsgTagC(tag), lValue(value) {}
    std::int32_t GetType() const override { return SDK_MSG_TAG_LONG; }
    std::int32_t lValue;
};

class SDKMsgTagRatC : public SDKMsgTagC {
public:
    SDKMsgTagRatC(std::uint16_t tag, std::int32_t numerator, std::int32_t denominator)
        : SDKMsgTagC(tag), lNumerator(numerator), lDenominator(denominator) {}
    std::int32_t GetType() const override { return SDK_MSG_TAG_RAT; }
    std::int32_t lNumerator;
    std::int32_t lDenominator;
};

class SDKMsgTagAsciiC : public SDKMsgTagC {
public:
    SDKMsgTagAsciiC(std::uint16_t tag, const char* text)
        : SDKMsgTagC(tag), lpcValue(text ? text : "") {}
    std::int32_t GetType() const override { return SDK_MSG_TAG_ASCII; }
    std::string lpcValue;
};

/// A reference-counted block that data messages may share. No producer of this driver attaches one;
/// data messages carry their bytes inline.
class SDKSharedBufferC {
public:
    static SDKSharedBufferC* Create(std::size_t bytes);
    void AddRef() { m_lRefs.fetch_add(1); }
    /// The release that reaches zero frees the block.
    void Release();
    unsigned char* Data() { return m_pData; }
    std::size_t Size() const { return m_nSize; }

private:
    SDKSharedBufferC() = default;
    std::atomic<std::int32_t> m_lRefs{1};
    unsigned char* m_pData = nullptr;
    std::size_t m_nSize = 0;
};

/// Common part of the data messages of every capacity.
class SDKMsgDataBaseC : public SDKMsgC {
public:
    explicit SDKMsgDataBaseC(std::int32_t bytes) : m_lBytes(bytes) {}
    ~SDKMsgDataBaseC() override;
    std::int32_t GetType() const override { return SDK_MSG_DATA; }
    std::int32_t GetSize() const { return m_lBytes; }
    void SetSize(std::int32_t bytes) { m_lBytes = bytes; }
    /// The first data byte: inline, or inside the shared block when one is attached. A complement
    /// still owed to the bytes is made here, in place, first.
    unsigned char* GetData();
    /// Attaches one reference of `block`, starting at `offset`.
    void Share(SDKSharedBufferC* block, std::int32_t offset);
    /// Marks the message's bytes (its present byte count of them) as due to be complemented: the
    /// next GetData complements them in place, unless a consumer that copies them anyway takes
    /// them with PeekData and complements them in its copy.
    void OweComplement();
    /// The bytes as they lie, with no owed complement made; `owedBytes` receives how many of the
    /// leading bytes still owe their complement (0: the bytes are as GetData would give them).
    const unsigned char* PeekData(std::int32_t& owedBytes);

    /// The plane code of line-sequential colour: 1, 2, 3 one line of red, green or blue; 0 and 4
    /// ordinary data; negative data that belongs after the window; 5 to 8 the next window's.
    std::int32_t m_lArgument = 0;

protected:
    virtual unsigned char* Inline() = 0;

private:
    unsigned char* Bytes();

    std::int32_t m_lBytes;
    SDKSharedBufferC* m_pShared = nullptr;
    std::int32_t m_lOffset = 0;          // -1 once destroyed
    std::int32_t m_lOwedComplement = 0;  // leading bytes still to be complemented
};

/// A data message with room for N bytes inline. The buffer is not cleared: producers fill it.
template <std::int32_t N>
class SDKMsgDataC : public SDKMsgDataBaseC {
public:
    SDKMsgDataC() : SDKMsgDataBaseC(N) {}
    static constexpr std::int32_t kCapacity = N;

protected:
    unsigned char* Inline() override { return m_buffer; }

private:
    unsigned char m_buffer[N + 1];
};

/// A data message whose inline buffer is sized at run time: header and bytes are one allocation.
class SDKMsgDataVarC : public SDKMsgDataBaseC {
public:
    /// Throws std::bad_alloc when the memory cannot be had.
    static SDKMsgDataVarC* Create(std::int32_t bytes);
    static void operator delete(void* p);

protected:
    unsigned char* Inline() override { return reinterpret_cast<unsigned char*>(this + 1); }

private:
    explicit SDKMsgDataVarC(std::int32_t bytes) : SDKMsgDataBaseC(bytes) {}
};

/// Frees the memory of large data messages kept for the next one; a message still alive is freed
/// or kept when it goes. The driver's end calls it, so that a host that ends and unloads the
/// driver gets that memory back.
void ReleaseKeptDataMessages() noexcept;
/// Bytes of data-message memory kept for later at the moment.
std::size_t KeptDataMessageBytes() noexcept;

}  // namespace sdk
