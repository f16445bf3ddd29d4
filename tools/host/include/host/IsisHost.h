#pragma once
// A host of an ISIS driver module: loads it, opens an instance, starts it, negotiates tags and
// reads pages in the order the driver expects (new stack, page and zone; data until the end of the
// page; end zone, page and stack). All calls on one thread.

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "isis/Qd1.h"

namespace host {

/// One page as the host received it: the bytes and the tags the driver sent on (the last wins).
struct Page {
    std::vector<std::uint8_t> bytes;
    std::map<std::uint16_t, std::int32_t> longs;
    std::map<std::uint16_t, std::pair<std::int32_t, std::int32_t>> rationals;
    std::map<std::uint16_t, std::string> texts;
    std::int32_t Long(std::uint16_t tag, std::int32_t def = 0) const;
};

/// The outcome of reading a page.
enum class PageEnd {
    kPage,            // a whole page
    kBatchSeparator,  // -4464: the scan goes on
    kNoPage,          // the feeder is empty
    kError,           // any other error: the scan has ended
};

class IsisHost {
public:
    /// Loads the module by its full path and binds VidOdez; -4523 when it cannot. A name without a
    /// folder is looked for as the system looks for a library, in the host program's folder, the
    /// system and Windows folders and the absolute folders of PATH, but never in the current
    /// folder, where a file of the driver's name would otherwise run inside the host; it is not
    /// loaded when it is in none of them.
    explicit IsisHost(const std::wstring& module);
    /// Drives an entry of this process (a driver linked in).
    explicit IsisHost(isis::DriverProc entry) : m_vidOdez(entry) {}
    /// Ends the instance if one is open and unloads the module.
    ~IsisHost();
    IsisHost(const IsisHost&) = delete;
    IsisHost& operator=(const IsisHost&) = delete;

    bool Loaded() const { return m_vidOdez != nullptr; }
    /// The raw entry: V(message, l1, l2) on the open instance.
    std::int32_t Send(std::uint32_t message, std::int32_t l1, std::int32_t l2);

    /// 0x510, then 512 with `extendedCode` so that thrown errors come packed.
    std::int32_t Open(std::uint16_t extendedCode = 1);
    std::int32_t Start();  // 0x520
    std::int32_t End();    // 0x530; also run by the destructor
    bool IsOpen() const { return m_block != nullptr; }
    void* Block() const { return m_block; }

    std::int32_t GetLong(std::uint16_t tag, std::int32_t& value, std::uint16_t index = 0);
    std::int32_t SetLong(std::uint16_t tag, std::int32_t value, std::uint16_t index = 0);
    std::int32_t GetRational(std::uint16_t tag, std::int32_t& numerator, std::int32_t& denominator,
                             std::uint16_t index = 0);
    std::int32_t SetRational(std::uint16_t tag, std::int32_t numerator, std::int32_t denominator,
                             std::uint16_t index = 0);
    std::int32_t GetText(std::uint16_t tag, std::string& text, std::uint16_t size = 256);
    std::int32_t SetText(std::uint16_t tag, const char* text);

    /// Connects the host's sink (272), which hears the driver's page tags and data.
    std::int32_t ConnectSink();
    /// 1540: 2 page, 1 none, 0 unknown.
    std::int32_t PageWaiting(std::int32_t& answer);
    /// Reads one side: new stack, page and zone, the data in requests of `requestSize` bytes, then
    /// the ends. `result` is the failing message's result, 0 for a page.
    PageEnd ReadPage(Page& page, std::int32_t requestSize, std::int32_t& result);
    /// 1542: abandons the batch.
    std::int32_t AbandonBatch();

    /// The driver's text for a message result (through 544, or the run time's) and its code.
    std::string ErrorText(std::int32_t result);
    /// The PIX error of a result: its high word, or its low word when the high word is 0xFFFF.
    static std::int32_t Code(std::int32_t result);

private:
    static std::int32_t __stdcall Sink(void* context, std::uint32_t message, std::int32_t l1,
                                       std::int32_t l2);
    std::int32_t EndPage();

    HMODULE m_module = nullptr;
    isis::DriverProc m_vidOdez = nullptr;
    void* m_block = nullptr;
    isis::StackRecord m_record{};
    isis::StackRecord m_sink{};
    Page* m_page = nullptr;  // the page being read, for the sink
};

}  // namespace host
