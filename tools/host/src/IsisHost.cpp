/*
 * Finds and loads a driver module, then drives it through one entry procedure, passing each
 * request as a message number and two 32-bit values. Open must come first, since it obtains the
 * instance block that Send hands to the driver with later messages. While ReadPage runs, the
 * driver may call back into Sink, which files tags and data in the page that m_page points to.
 * Results stay in the driver's raw form until Code unpacks them.
 */
#include "host/IsisHost.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// The next three are compared with Code(result), not with the raw result, because the driver may
// pack the error into the high word.
constexpr std::int32_t kNoPage = -4401;
constexpr std::int32_t kEndZone = -4522;
constexpr std::int32_t kBatchSeparator = -4464;
constexpr std::int32_t kUnknown = -4523;

constexpr std::uint16_t kTagImageWidth = 256, kTagImageLength = 257, kTagBitsPerSample = 258,
                        kTagSamplesPerPixel = 277;
// An announced size above this, 1 GiB, reserves nothing; the page then grows as its bytes arrive.
constexpr std::uint64_t kMostReserved = std::uint64_t{1} << 30;

/// Makes room once for the page the tags announce, so that the bytes arrive without the store
/// being moved as it grows; a page longer than announced still grows the store.
void ReserveAnnounced(Page& page) {
    // A store with any capacity has been reserved or filled already, so calling this before every
    // block costs nothing after the first.
    if (page.bytes.capacity() != 0) return;
    const std::int64_t width = page.Long(kTagImageWidth), length = page.Long(kTagImageLength);
    const std::int64_t bits = page.Long(kTagBitsPerSample, 1);
    const std::int64_t samples = page.Long(kTagSamplesPerPixel, 1);
    if (width <= 0 || length <= 0 || bits <= 0 || samples <= 0) return;
    // Each row is rounded up to whole bytes before the length is applied: 2550 one-bit pixels give
    // 2557 / 8 = 319 bytes, and 3300 such rows 1052700.
    const auto bytes = static_cast<std::uint64_t>((width * bits * samples + 7) / 8 * length);
    if (bytes <= kMostReserved) page.bytes.reserve(static_cast<std::size_t>(bytes));
}

// The message values are 32 bits wide, so an address survives the trip only in a process whose
// pointers fit in them. Sink turns such values back into pointers.
std::int32_t Ptr(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// A folder given as a drive and path or a network share: nothing the current folder resolves.
bool IsAbsolute(const std::wstring& folder) {
    // "C:\scan" and "\\server\share" pass; "C:scan" and "\scan" do not, since both depend on the
    // current folder or drive.
    return (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/')) ||
           (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\');
}

std::wstring FolderOfProgram() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length equal to the buffer means the path was cut, so no folder is given rather than a
    // wrong one.
    if (length == 0 || length >= MAX_PATH) return {};
    const std::wstring program(path, length);
    return program.substr(0, program.find_last_of(L'\\'));
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, which fails the upper bound
    // and gives an empty string.
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::vector<std::wstring> PathFolders() {
    std::vector<std::wstring> folders;
    const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) return folders;
    std::wstring path(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"PATH", path.data(), size);
    // The first call counts the terminating null, the second does not, so a good length is below
    // size. If PATH grew between the calls, it is treated as empty.
    path.resize(length < size ? length : 0);
    for (std::size_t start = 0; start <= path.size();) {
        // The last entry has no semicolon after it; the minimum turns npos into the end of the
        // text, and the next start then lies past it and ends the loop.
        const std::size_t end = std::min(path.find(L';', start), path.size());
        std::wstring folder = path.substr(start, end - start);
        // Quotes are taken off before the test below, which would otherwise reject a quoted
        // folder.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        if (IsAbsolute(folder)) folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

/// The full path of the module to load: `module` itself when it names a folder, else the first
/// folder of the system's search that holds it, leaving out the current folder; empty when none
/// does.
std::wstring ModulePath(const std::wstring& module) {
    if (module.empty()) return {};
    // A name with a folder or drive is passed on without checking that it exists; LoadLibraryW
    // settles that.
    if (module.find_first_of(L"\\/:") != std::wstring::npos) return module;
    // The order decides which copy is loaded when several folders hold the name: the first match
    // wins.
    std::vector<std::wstring> folders = {FolderOfProgram(), SystemFolder(), WindowsFolder()};
    for (std::wstring& folder : PathFolders()) folders.push_back(std::move(folder));
    for (const std::wstring& folder : folders) {
        if (folder.empty()) continue;
        const bool separated = folder.back() == L'\\' || folder.back() == L'/';
        const std::wstring candidate = folder + (separated ? L"" : L"\\") + module;
        if (IsFile(candidate)) return candidate;
    }
    return {};
}

}  // namespace

std::int32_t Page::Long(std::uint16_t tag, std::int32_t def) const {
    auto it = longs.find(tag);
    return it == longs.end() ? def : it->second;
}

// A failure is not thrown: m_vidOdez stays null, Loaded() is false, and Send and Open answer
// -4523.
IsisHost::IsisHost(const std::wstring& module) {
    const std::wstring path = ModulePath(module);
    if (path.empty()) return;
    m_module = ::LoadLibraryW(path.c_str());
    if (!m_module) return;
    m_vidOdez = reinterpret_cast<isis::DriverProc>(
        reinterpret_cast<void*>(::GetProcAddress(m_module, "VidOdez")));
}

IsisHost::~IsisHost() {
    // The end message runs code inside the module, so it has to precede FreeLibrary.
    End();
    if (m_module) ::FreeLibrary(m_module);
}

std::int32_t IsisHost::Code(std::int32_t result) {
    if (result >= 0) return result;
    // Worked example: -4401 is 0xFFFFEECF, whose high word is -1, so the low word 0xEECF gives
    // -4401. Packed as 0xEECF0007, the high word itself gives -4401. Results of zero or more are
    // returned unchanged.
    const auto high = static_cast<std::int16_t>(static_cast<std::uint32_t>(result) >> 16);
    return high == -1 ? static_cast<std::int16_t>(result & 0xFFFF) : high;
}

std::int32_t IsisHost::Send(std::uint32_t message, std::int32_t l1, std::int32_t l2) {
    if (!m_vidOdez) return kUnknown;
    return m_vidOdez(m_block, message, l1, l2);
}

std::int32_t IsisHost::Open(std::uint16_t extendedCode) {
    if (!m_vidOdez) return kUnknown;
    // The driver reports its new instance through the block field of this record, which is why it
    // is cleared first and read back after the call.
    m_record = {m_vidOdez, 0, nullptr, 0};
    const std::int32_t result = m_vidOdez(nullptr, isis::kMsgLoad, 0, Ptr(&m_record));
    m_block = m_record.block;
    if (result < 0 || !m_block) return result;
    return Send(512, extendedCode, 0);
}

std::int32_t IsisHost::Start() { return Send(isis::kMsgStart, 0, 0); }

std::int32_t IsisHost::End() {
    if (!m_block) return 0;
    const std::int32_t result = Send(isis::kMsgEnd, 0, 0);
    // Cleared even when the driver reports an error, so a second End, such as the destructor's,
    // sends nothing and returns 0.
    m_block = nullptr;
    return result;
}

std::int32_t IsisHost::GetLong(std::uint16_t tag, std::int32_t& value, std::uint16_t index) {
    // The tag sits in the low word and the index in the high one: tag 256 with index 1 is sent as
    // 0x00010100.
    return Send(isis::kMsgGetLong, tag | index << 16, Ptr(&value));
}

std::int32_t IsisHost::SetLong(std::uint16_t tag, std::int32_t value, std::uint16_t index) {
    return Send(isis::kMsgSetLong, tag | index << 16, value);
}

std::int32_t IsisHost::GetRational(std::uint16_t tag, std::int32_t& numerator,
                                   std::int32_t& denominator, std::uint16_t index) {
    std::int32_t pair[2] = {};
    const std::int32_t result = Send(isis::kMsgGetRational, tag | index << 16, Ptr(pair));
    numerator = pair[0];
    denominator = pair[1];
    return result;
}

std::int32_t IsisHost::SetRational(std::uint16_t tag, std::int32_t numerator,
                                   std::int32_t denominator, std::uint16_t index) {
    std::int32_t pair[2] = {numerator, denominator};
    return Send(isis::kMsgSetRational, tag | index << 16, Ptr(pair));
}

std::int32_t IsisHost::GetText(std::uint16_t tag, std::string& text, std::uint16_t size) {
    // The extra zero byte keeps the text terminated even if the driver fills all of the size it
    // was told.
    std::vector<char> buffer(size + 1u, '\0');
    const std::int32_t result = Send(isis::kMsgGetText, tag | size << 16, Ptr(buffer.data()));
    text = buffer.data();
    return result;
}

std::int32_t IsisHost::SetText(std::uint16_t tag, const char* text) {
    return Send(isis::kMsgSetText, tag, Ptr(text));
}

std::int32_t IsisHost::ConnectSink() {
    // The record carries this object as its context, which Sink casts back, so the host must
    // outlive the driver's use of the sink.
    m_sink = {Sink, 0, this, 0};
    return Send(isis::kMsgSetSink, Ptr(&m_sink), 0);
}

std::int32_t IsisHost::PageWaiting(std::int32_t& answer) {
    answer = 0;
    return Send(isis::kMsgPageWaiting, 1, Ptr(&answer));
}

// Runs inside the driver's calls, on the thread that called Send. Outside ReadPage m_page is null,
// and tags and data are dropped.
std::int32_t __stdcall IsisHost::Sink(void* context, std::uint32_t message, std::int32_t l1,
                                      std::int32_t l2) {
    auto* self = static_cast<IsisHost*>(context);
    Page* page = self->m_page;
    const auto tag = static_cast<std::uint16_t>(l1 & 0xFFFF);
    switch (message) {
    case isis::kMsgNewStack:
    case isis::kMsgNewPage:
    case isis::kMsgNewZone:
        // The driver gets this same sink for the nested stack, page or zone, so what it sends
        // there also arrives here.
        if (l2)
            *reinterpret_cast<isis::StackRecord*>(static_cast<std::intptr_t>(l2)) = self->m_sink;
        return 0;
    case isis::kMsgSetLong:
        // The index in the high word is left out of the key, so values of one tag under several
        // indexes overwrite each other.
        if (page) page->longs[tag] = l2;
        return 0;
    case isis::kMsgSetRational:
        if (page && l2) {
            const auto* pair =
                reinterpret_cast<const std::int32_t*>(static_cast<std::intptr_t>(l2));
            page->rationals[tag] = {pair[0], pair[1]};
        }
        return 0;
    case isis::kMsgSetText:
        if (page && l2)
            page->texts[tag] = reinterpret_cast<const char*>(static_cast<std::intptr_t>(l2));
        return 0;
    case isis::kMsgData:
        if (page && l2 && l1 > 0) {
            const auto* bytes =
                reinterpret_cast<const std::uint8_t*>(static_cast<std::intptr_t>(l2));
            ReserveAnnounced(*page);
            page->bytes.insert(page->bytes.end(), bytes, bytes + (l1 & 0xFFFF));
        }
        return 0;
    default:
        return 0;
    }
}

// Closes in the reverse of the order in which ReadPage opens. Just the stack's result is reported.
std::int32_t IsisHost::EndPage() {
    Send(isis::kMsgEndZone, 0, 0);
    Send(isis::kMsgEndPage, 0, 0);
    return Send(isis::kMsgEndStack, 0, 0);
}

PageEnd IsisHost::ReadPage(Page& page, std::int32_t requestSize, std::int32_t& result) {
    page = Page{};
    m_page = &page;
    // Clears m_page on every return path, so a later callback cannot write into a page the caller
    // may have destroyed.
    struct Detach {
        IsisHost* host;
        ~Detach() { host->m_page = nullptr; }
    } detach{this};
    std::uint8_t record[16] = {};
    result = Send(isis::kMsgNewStack, 0, Ptr(record));
    if (result >= 0) result = Send(isis::kMsgNewPage, 0, Ptr(record));
    if (result < 0) {
        // No page started: only the stack is ended.
        Send(isis::kMsgEndStack, 0, 0);
        return Code(result) == kNoPage ? PageEnd::kNoPage : PageEnd::kError;
    }
    result = Send(isis::kMsgNewZone, 0, Ptr(record));
    // Our own copy of the bytes; the sink hears the same bytes when it is connected.
    const bool sinkHearsData = m_sink.proc != nullptr;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(requestSize));
    // The driver ends the data with a negative result, the end of the zone included. If the new
    // zone failed, the loop is skipped but the page is still closed below.
    while (result >= 0) {
        const std::int32_t n = Send(isis::kMsgData, requestSize, Ptr(buffer.data()));
        if (n < 0) {
            result = n;
            break;
        }
        // One source fills the page: with a sink connected, Sink has stored these bytes already,
        // and adding them here would double them.
        if (!sinkHearsData) {
            ReserveAnnounced(page);
            page.bytes.insert(page.bytes.end(), buffer.begin(), buffer.begin() + n);
        }
    }
    const std::int32_t code = Code(result);
    // The end of the zone is the normal finish, so it becomes 0 before the ends are sent.
    if (code == kEndZone) result = 0;
    const std::int32_t ended = EndPage();
    // An error from the ends counts only when reading went well; otherwise the earlier failure is
    // kept.
    if (result == 0 && ended < 0) result = ended;
    if (result == 0) return PageEnd::kPage;
    if (Code(result) == kBatchSeparator) return PageEnd::kBatchSeparator;
    return Code(result) == kNoPage ? PageEnd::kNoPage : PageEnd::kError;
}

std::int32_t IsisHost::AbandonBatch() { return Send(isis::kMsgAbandonBatch, 0, 0); }

std::string IsisHost::ErrorText(std::int32_t result) {
    char text[512] = {};
    // The driver is asked first, which needs an open instance. If it fails or leaves the text
    // empty, the run time's text is used, and failing that the word "Error", as in "Error
    // (-4401)".
    if (!m_block || Send(544, result, Ptr(text)) < 0 || !text[0]) {
        if (QdErrorText(0, nullptr, result, text, sizeof text) < 0) text[0] = '\0';
    }
    return std::string(text[0] ? text : "Error") + " (" + std::to_string(Code(result)) + ")";
}

}  // namespace host
