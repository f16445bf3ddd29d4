// The scanner's TWAIN data source: TWAIN states 4 to 7 over the driver module's ISIS messages.
// Every call runs on the calling thread; one open source per process.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DriverTags.h"
#include "SourceCaps.h"
#include "common/Boundary.h"
#include "host/IsisHost.h"
#include "twain/Twain.h"

namespace velmo {
namespace {

constexpr const char* kProductName = "Velmo QX-410 TWAIN";
constexpr const wchar_t* kDriverModule = L"QX410.pxn";
constexpr UINT kWakeMessage = WM_APP + 0x2A6;
constexpr std::int32_t kNoPaper = -4401;
constexpr std::int32_t kNotAvailable = -4523;
constexpr std::int32_t kRequestBytes = 65535;
constexpr std::int32_t kPageWaiting = 2;
constexpr std::uint32_t kMsgExtendedDialog = 293;
constexpr std::uint32_t kMsgSaveSettings = 840;
constexpr std::uint32_t kMsgRestoreSettings = 841;

/// The record that the driver's modeless settings sheet shares with its host: the sheet window
/// (written by the driver), the settings-only flag, the dialog flags, and the functions run
/// after OK and after Cancel.
struct SheetRecord {
    std::int32_t window = 0;
    std::int32_t settingsOnly = 1;
    std::int32_t flags = 0;
    std::int32_t onOk = 0;
    std::int32_t onCancel = 0;
};
static_assert(sizeof(SheetRecord) == 20);

std::int32_t Address(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// The driver module beside this source, else in the ISIS run time's driver folder (the Windows
/// folder's "ridirad"); empty when it is in neither. Never a bare name: the system would search
/// the host's current folder for it, and whatever lies there under the driver's name would run
/// inside the host.
std::wstring DriverPath() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&DriverPath), &self);
    wchar_t path[MAX_PATH] = {};
    if (self && ::GetModuleFileNameW(self, path, MAX_PATH)) {
        std::wstring beside(path);
        beside = beside.substr(0, beside.find_last_of(L'\\') + 1) + kDriverModule;
        if (Exists(beside)) return beside;
    }
    wchar_t windows[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        const std::wstring isis = std::wstring(windows) + L"\\ridirad\\" + kDriverModule;
        if (Exists(isis)) return isis;
    }
    return {};
}

/// The driver's settings while the source is closed: the key and value pairs of its settings
/// text. A close ends the driver and the next open starts it from its defaults, so the client's
/// settings would not outlive a batch (the client closes and opens the source after each one).
class KeptSettings {
public:
    void Save(host::IsisHost& driver) {
        m_pairs.clear();
        if (driver.Send(kMsgSaveSettings, Address(reinterpret_cast<const void*>(&Write)),
                        Address(this)) < 0)
            m_pairs.clear();  // a part of them would restore a mixture
    }
    void Restore(host::IsisHost& driver) {
        if (m_pairs.empty()) return;
        driver.Send(kMsgRestoreSettings, Address(reinterpret_cast<const void*>(&Read)),
                    Address(this));
    }

private:
    static std::int32_t __stdcall Write(const char*, const char* key, const char* value,
                                        void* data) {
        if (key && value) static_cast<KeptSettings*>(data)->m_pairs[key] = value;
        return 0;
    }
    /// Answers like a private-profile read: the characters copied, at most size - 1.
    static std::int32_t __stdcall Read(const char*, const char* key, const char* def, char* buffer,
                                       std::int32_t size, void* data) {
        if (!buffer || size <= 0 || !key) return 0;
        const auto& pairs = static_cast<KeptSettings*>(data)->m_pairs;
        const auto hit = pairs.find(key);
        const std::string text = hit != pairs.end() ? hit->second : std::string(def ? def : "");
        const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
        return static_cast<std::int32_t>(copied);
    }

    std::map<std::string, std::string> m_pairs;
};

/// Copies `n` bytes inverted, eight at a time where it can.
void CopyInverted(const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, from + i, sizeof word);
        word = ~word;
        std::memcpy(to + i, &word, sizeof word);
    }
    for (; i < n; ++i) to[i] = static_cast<std::uint8_t>(~from[i]);
}

/// One side, fetched whole from the driver, in its rows as they came (top row first, `packed`
/// bytes each). The client gets them padded to 4 bytes and, where white is zero, inverted: both
/// are done as each row is copied out, so the side is never copied within the source.
struct Side {
    std::int32_t width = 0, length = 0, samples = 1, bits = 8, xdpi = 0, ydpi = 0;
    std::uint32_t rowBytes = 0;  // padded
    std::size_t packed = 0;
    std::size_t came = 0;  // rows that came whole; the rest are given as zero
    bool invert = false;
    std::vector<std::uint8_t> rows;
    std::int32_t endOfJob = 0;
    std::int32_t side = 0;

    /// Whether rows can be handed on as a block, being already as the client wants them.
    bool AsTheyCame() const {
        return packed == rowBytes && !invert && came == static_cast<std::size_t>(length);
    }

    /// Writes the `rowBytes` bytes of row `r` to `to`.
    void CopyRow(std::size_t r, std::uint8_t* to) const {
        if (r >= came) {
            std::memset(to, 0, rowBytes);
            return;
        }
        const std::uint8_t* from = rows.data() + r * packed;
        if (invert) {
            CopyInverted(from, to, packed);
        } else {
            std::memcpy(to, from, packed);
        }
        std::memset(to + packed, 0, rowBytes - packed);
    }
};

class Source {
public:
    /// The sheet's OK and Cancel: the next PROCESSEVENT tells the client, once per sheet.
    static std::int32_t __stdcall SheetOk(std::int32_t* record);
    static std::int32_t __stdcall SheetCancel(std::int32_t* record);

    TW_UINT16 Entry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        if (group == DG_CONTROL) return Control(dat, msg, data);
        switch (dat) {
        case DAT_IMAGEINFO:
            return ImageInfo(*static_cast<TW_IMAGEINFO*>(data));
        case DAT_IMAGEMEMXFER:
            return MemoryChunk(*static_cast<TW_IMAGEMEMXFER*>(data));
        case DAT_IMAGENATIVEXFER:
            return NativeImage(*static_cast<HANDLE*>(data));
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

private:
    TW_UINT16 Fail(TW_UINT16 condition) {
        m_condition = condition;
        return TWRC_FAILURE;
    }
    TW_UINT16 DriverFailure(std::int32_t result) {
        m_driverError = host::IsisHost::Code(result);
        return Fail(TWCC_DRIVERERROR);
    }

    TW_UINT16 Control(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        switch (dat) {
        case DAT_IDENTITY:
            return Identity(msg, static_cast<TW_IDENTITY*>(data));
        case DAT_STATUS:
            static_cast<TW_STATUS*>(data)->ConditionCode = m_condition;
            m_condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        case DAT_DRIVERERROR:
            *static_cast<std::int32_t*>(data) = m_driverError;
            return TWRC_SUCCESS;
        default:
            break;
        }
        if (!m_driver) return Fail(TWCC_SEQERROR);
        switch (dat) {
        case DAT_CAPABILITY:
            return m_caps->Handle(msg, *static_cast<TW_CAPABILITY*>(data), m_condition);
        case DAT_USERINTERFACE:
            return UserInterface(msg, *static_cast<TW_USERINTERFACE*>(data));
        case DAT_EVENT:
            return ProcessEvent(*static_cast<TW_EVENT*>(data));
        case DAT_PENDINGXFERS:
            return PendingTransfers(msg, *static_cast<TW_PENDINGXFERS*>(data));
        case DAT_SETUPMEMXFER: {
            auto& setup = *static_cast<TW_SETUPMEMXFER*>(data);
            const TW_UINT16 fetched = FetchSide();
            if (fetched != TWRC_SUCCESS) return fetched;
            setup.MinBufSize = m_side->rowBytes;
            setup.Preferred = std::max<std::uint32_t>(m_side->rowBytes * 64, 65536);
            setup.MaxBufSize = setup.Preferred * 4;
            return TWRC_SUCCESS;
        }
        case DAT_DRIVERPASSTHROUGH: {
            // The driver's answer, error or not, goes in the record: the client reads a tag
            // that may be missing after every page.
            auto& record = *static_cast<DriverPassThroughRecord*>(data);
            record.result = m_driver->Send(record.message, static_cast<std::int32_t>(record.param1),
                                           static_cast<std::int32_t>(record.param2));
            return TWRC_SUCCESS;
        }
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

    TW_UINT16 Identity(TW_UINT16 msg, TW_IDENTITY* identity) {
        switch (msg) {
        case MSG_GET:
            std::memset(identity, 0, sizeof *identity);
            identity->Version.MajorNum = 1;
            identity->Version.Language = TWLG_USA;
            identity->Version.Country = TWCY_USA;
            std::strcpy(identity->Version.Info, "1.0");
            identity->ProtocolMajor = 1;
            identity->ProtocolMinor = 9;
            identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
            std::strcpy(identity->Manufacturer, "Velmo Electronics Inc.");
            std::strcpy(identity->ProductFamily, "QX-410");
            std::strcpy(identity->ProductName, kProductName);
            return TWRC_SUCCESS;
        case MSG_OPENDS:
            return Open();
        case MSG_CLOSEDS:
            if (!m_driver || m_state > 5) return Fail(TWCC_SEQERROR);
            CloseSheet();
            Close();
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

    TW_UINT16 Open() {
        if (m_driver) return Fail(TWCC_MAXCONNECTIONS);
        const std::wstring path = DriverPath();
        if (path.empty()) return DriverFailure(kNotAvailable);
        // The driver stays loaded once it was: threads of an ended instance may still be winding
        // down, and its code must not go from under them.
        if (!m_pinned) m_pinned = ::LoadLibraryW(path.c_str());
        auto driver = std::make_unique<host::IsisHost>(path);
        if (!driver->Loaded()) return DriverFailure(kNotAvailable);
        std::int32_t result = driver->Open(1);
        if (result >= 0) result = driver->Start();
        if (result >= 0) result = driver->ConnectSink();
        if (result < 0) return DriverFailure(result);
        m_driver = std::move(driver);
        m_caps = std::make_unique<SourceCaps>(*m_driver);
        m_kept.Restore(*m_driver);
        m_state = 4;
        return TWRC_SUCCESS;
    }

    void Close() {
        if (m_driver) m_kept.Save(*m_driver);
        m_caps.reset();
        m_driver.reset();  // 0x530
        m_side.reset();
        m_state = 3;
    }

    void Wake() { ::PostThreadMessageA(::GetCurrentThreadId(), kWakeMessage, 0, 0); }

    TW_UINT16 UserInterface(TW_UINT16 msg, const TW_USERINTERFACE& ui) {
        switch (msg) {
        case MSG_ENABLEDS: {
            if (m_state != 4) return Fail(TWCC_SEQERROR);
            std::int32_t waiting = 0;
            m_driver->PageWaiting(waiting);
            if (waiting == 1) return DriverFailure(kNoPaper);
            m_state = 5;
            m_transfers = 0;
            m_stopping = false;
            m_xferPending = true;
            Wake();
            return TWRC_SUCCESS;
        }
        case MSG_ENABLEDSUIONLY:
            return ShowSettings(ui);
        case MSG_DISABLEDS:
            if (m_sheetShown) {
                CloseSheet();
                return TWRC_SUCCESS;
            }
            if (m_state != 5) return Fail(TWCC_SEQERROR);
            m_state = 4;
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

    /// The driver's settings sheet alone, modeless on this thread; the source stays in state 4
    /// while it is shown.
    TW_UINT16 ShowSettings(const TW_USERINTERFACE& ui) {
        if (m_state != 4 || m_sheetShown) return Fail(TWCC_SEQERROR);
        m_sheet = SheetRecord{};
        m_sheet.onOk = Address(reinterpret_cast<const void*>(&Source::SheetOk));
        m_sheet.onCancel = Address(reinterpret_cast<const void*>(&Source::SheetCancel));
        m_closePending = MSG_NULL;
        m_closeReported = false;
        const std::int32_t result =
            m_driver->Send(kMsgExtendedDialog, Address(ui.hParent), Address(&m_sheet));
        if (result < 0) return DriverFailure(result);
        // The driver clears the record's window word when the sheet ends; keep it to make sure.
        m_sheetWindow = reinterpret_cast<HWND>(static_cast<std::intptr_t>(m_sheet.window));
        m_sheetShown = true;
        return TWRC_SUCCESS;
    }

    void SheetEnded(TW_UINT16 message) {
        if (!m_sheetShown || m_closeReported || m_closePending != MSG_NULL) return;
        m_closePending = message;
        Wake();
    }

    /// Closes a sheet that is still open. One that was not ended with OK goes through its own
    /// Cancel first, so that the driver puts the settings back.
    void CloseSheet() {
        if (!m_sheetShown) return;
        m_sheetShown = false;
        const bool endedWithOk = m_closeReported && m_lastClose == MSG_CLOSEDSOK;
        if (m_sheetWindow && ::IsWindow(m_sheetWindow)) {
            if (!endedWithOk) ::SendMessageA(m_sheetWindow, WM_COMMAND, IDCANCEL, 0);
            if (::IsWindow(m_sheetWindow)) ::DestroyWindow(m_sheetWindow);
        }
        m_sheetWindow = nullptr;
        m_sheet.window = 0;
        m_closePending = MSG_NULL;
    }

    TW_UINT16 ProcessEvent(TW_EVENT& event) {
        event.TWMessage = MSG_NULL;
        if (m_closePending != MSG_NULL) {
            event.TWMessage = m_closePending;
            m_lastClose = m_closePending;
            m_closePending = MSG_NULL;
            m_closeReported = true;
            return TWRC_DSEVENT;
        }
        const auto* message = static_cast<const MSG*>(event.pEvent);
        if (m_sheetShown && message && message->message >= WM_KEYFIRST &&
            message->message <= WM_KEYLAST) {
            // The sheet's keyboard: tabbing, access keys, Enter and Escape.
            HWND sheet = m_sheetWindow;
            if (sheet && ::IsWindow(sheet) &&
                ::SendMessageA(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(message)))
                return TWRC_DSEVENT;
        }
        if (m_xferPending && m_state == 5) {
            m_xferPending = false;
            m_state = 6;
            m_side.reset();
            event.TWMessage = MSG_XFERREADY;
            return TWRC_DSEVENT;
        }
        return message && message->message == kWakeMessage ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
    }

    /// Reads the current side whole at its first use; a failed fetch answers with its code from
    /// then on, and is not repeated.
    TW_UINT16 FetchSide() {
        if (m_state < 6) return Fail(TWCC_SEQERROR);
        if (m_fetchError) return DriverFailure(m_fetchError);
        if (m_side) return TWRC_SUCCESS;
        host::Page page;
        std::int32_t result = 0;
        const host::PageEnd end = m_driver->ReadPage(page, kRequestBytes, result);
        if (end == host::PageEnd::kNoPage || end == host::PageEnd::kError) {
            m_fetchError = result < 0 ? result : kNoPaper;
            return DriverFailure(m_fetchError);
        }
        auto side = std::make_unique<Side>();
        side->width = page.Long(kTagWidth);
        side->length = page.Long(kTagLength);
        side->samples = std::max(page.Long(kTagSamples, 1), 1);
        side->bits = std::max(page.Long(kTagBits, 8), 1);
        auto dpi = [&](std::uint16_t tag) {
            const auto it = page.rationals.find(tag);
            return it != page.rationals.end() && it->second.second
                       ? it->second.first / it->second.second
                       : 0;
        };
        side->xdpi = dpi(kTagXResolution);
        side->ydpi = dpi(kTagYResolution);
        const std::int64_t bits = static_cast<std::int64_t>(side->samples) * side->bits;
        const std::int64_t packed = (side->width * bits + 7) / 8;
        side->rowBytes = static_cast<std::uint32_t>((side->width * bits + 31) / 32 * 4);
        if (side->width <= 0 || side->length <= 0 ||
            packed * side->length > static_cast<std::int64_t>(page.bytes.size()) + packed) {
            // The bytes that came decide the length when the tags do not match them.
            side->length = packed > 0 ? static_cast<std::int32_t>(page.bytes.size() / packed) : 0;
        }
        side->invert = page.Long(kTagPhotometric, 1) == 0;  // white is zero
        side->packed = static_cast<std::size_t>(std::max<std::int64_t>(packed, 0));
        side->rows = std::move(page.bytes);
        side->came = side->packed ? std::min(static_cast<std::size_t>(side->length),
                                             side->rows.size() / side->packed)
                                  : 0;
        // The client asks for these before ENDXFER, and the next 1540 clears the end of job.
        m_caps->ReadTag(kTagEndOfJob, side->endOfJob);
        std::int32_t lastSide = 0;
        if (m_caps->ReadTag(vlmcap::kLastPageSide, lastSide)) side->side = lastSide;
        m_side = std::move(side);
        m_sent = 0;
        return TWRC_SUCCESS;
    }

    TW_UINT16 ImageInfo(TW_IMAGEINFO& info) {
        const TW_UINT16 fetched = FetchSide();
        if (fetched != TWRC_SUCCESS) return fetched;
        std::memset(&info, 0, sizeof info);
        info.XResolution = TW_FIX32{static_cast<TW_INT16>(m_side->xdpi), 0};
        info.YResolution = TW_FIX32{static_cast<TW_INT16>(m_side->ydpi), 0};
        info.ImageWidth = m_side->width;
        info.ImageLength = m_side->length;
        info.SamplesPerPixel = static_cast<TW_INT16>(m_side->samples);
        for (int i = 0; i < m_side->samples && i < 8; ++i)
            info.BitsPerSample[i] = static_cast<TW_INT16>(m_side->bits);
        info.BitsPerPixel = static_cast<TW_INT16>(m_side->samples * m_side->bits);
        info.PixelType = m_side->samples >= 3 ? TWPT_RGB : m_side->bits == 1 ? TWPT_BW : TWPT_GRAY;
        info.Compression = TWCP_NONE;
        return TWRC_SUCCESS;
    }

    TW_UINT16 MemoryChunk(TW_IMAGEMEMXFER& xfer) {
        const TW_UINT16 fetched = FetchSide();
        if (fetched != TWRC_SUCCESS) return fetched;
        if (!xfer.Memory.TheMem || m_side->rowBytes == 0) return Fail(TWCC_BADVALUE);
        m_state = 7;
        const std::uint32_t fit = xfer.Memory.Length / m_side->rowBytes;
        const std::uint32_t rows =
            std::min<std::uint32_t>(fit, static_cast<std::uint32_t>(m_side->length) - m_sent);
        auto* to = static_cast<std::uint8_t*>(xfer.Memory.TheMem);
        if (m_side->AsTheyCame()) {
            std::memcpy(to,
                        m_side->rows.data() + static_cast<std::size_t>(m_sent) * m_side->rowBytes,
                        static_cast<std::size_t>(rows) * m_side->rowBytes);
        } else {
            for (std::uint32_t r = 0; r < rows; ++r)
                m_side->CopyRow(m_sent + r, to + static_cast<std::size_t>(r) * m_side->rowBytes);
        }
        xfer.Compression = TWCP_NONE;
        xfer.BytesPerRow = m_side->rowBytes;
        xfer.Columns = static_cast<TW_UINT32>(m_side->width);
        xfer.Rows = rows;
        xfer.XOffset = 0;
        xfer.YOffset = m_sent;
        xfer.BytesWritten = rows * m_side->rowBytes;
        m_sent += rows;
        return m_sent >= static_cast<std::uint32_t>(m_side->length) ? TWRC_XFERDONE : TWRC_SUCCESS;
    }

    TW_UINT16 NativeImage(HANDLE& image) {
        const TW_UINT16 fetched = FetchSide();
        if (fetched != TWRC_SUCCESS) return fetched;
        const Side& s = *m_side;
        const int bitCount = s.samples * s.bits;
        const std::uint32_t colours = bitCount <= 8 ? (1u << bitCount) : 0;
        const std::size_t header = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
        const std::size_t imageBytes = static_cast<std::size_t>(s.rowBytes) * s.length;
        image = ::GlobalAlloc(GHND, header + imageBytes);
        if (!image) return Fail(TWCC_LOWMEMORY);
        auto* bytes = static_cast<std::uint8_t*>(::GlobalLock(image));
        auto* info = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
        info->biSize = sizeof(BITMAPINFOHEADER);
        info->biWidth = s.width;
        info->biHeight = s.length;
        info->biPlanes = 1;
        info->biBitCount = static_cast<WORD>(bitCount);
        info->biSizeImage = static_cast<DWORD>(imageBytes);
        auto* palette = reinterpret_cast<RGBQUAD*>(bytes + sizeof(BITMAPINFOHEADER));
        for (std::uint32_t i = 0; i < colours; ++i) {
            const auto level = static_cast<BYTE>(colours > 1 ? i * 255 / (colours - 1) : 0);
            palette[i] = RGBQUAD{level, level, level, 0};
        }
        for (std::int32_t r = 0; r < s.length; ++r) {
            std::uint8_t* to =
                bytes + header + static_cast<std::size_t>(s.length - 1 - r) * s.rowBytes;
            s.CopyRow(static_cast<std::size_t>(r), to);
            if (s.samples >= 3)
                for (std::int32_t x = 0; x < s.width; ++x) std::swap(to[x * 3], to[x * 3 + 2]);
        }
        ::GlobalUnlock(image);
        m_state = 7;
        return TWRC_XFERDONE;
    }

    TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS& pending) {
        switch (msg) {
        case MSG_GET:
            pending.Count = m_state >= 6 ? 0xFFFF : 0;
            pending.EOJ = m_side ? static_cast<TW_UINT32>(m_side->endOfJob) : 0;
            return TWRC_SUCCESS;
        case MSG_ENDXFER: {
            if (m_state != 7 && m_state != 6) return Fail(TWCC_SEQERROR);
            pending.EOJ = m_side ? static_cast<TW_UINT32>(m_side->endOfJob) : 0;
            const bool sideEnded = m_side != nullptr || m_fetchError != 0;
            m_side.reset();
            m_fetchError = 0;
            if (sideEnded) ++m_transfers;
            std::int32_t waiting = 0;
            m_driver->PageWaiting(waiting);
            bool more = waiting != 1;
            // After a stop the sheet already announced is finished, then the batch ends.
            std::int32_t duplex = 0;
            m_driver->GetLong(kTagScanType, duplex);
            if (m_stopping && (duplex != kScanTypeDuplex || m_transfers % 2 == 0)) more = false;
            const std::int32_t count = m_caps ? StoredCount() : -1;
            if (count > 0 && m_transfers >= count) more = false;
            if (!more) m_driver->AbandonBatch();
            m_state = more ? 6 : 5;
            pending.Count = more ? 0xFFFF : 0;
            return TWRC_SUCCESS;
        }
        case MSG_RESET:
            m_driver->AbandonBatch();
            m_side.reset();
            m_fetchError = 0;
            m_state = 5;
            pending.Count = 0;
            return TWRC_SUCCESS;
        case MSG_STOPFEEDER:
            m_stopping = true;
            pending.Count = 0xFFFF;
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

    std::int32_t StoredCount() {
        TW_CAPABILITY capability{CAP_XFERCOUNT, TWON_ONEVALUE, nullptr};
        TW_UINT16 condition = 0;
        if (m_caps->Handle(MSG_GETCURRENT, capability, condition) != TWRC_SUCCESS) return -1;
        std::int32_t value = -1;
        if (const auto* one =
                static_cast<const TW_ONEVALUE*>(::GlobalLock(capability.hContainer))) {
            value = static_cast<std::int16_t>(one->Item & 0xFFFF);
            ::GlobalUnlock(capability.hContainer);
        }
        ::GlobalFree(capability.hContainer);
        return value;
    }

    HMODULE m_pinned = nullptr;
    KeptSettings m_kept;
    std::unique_ptr<host::IsisHost> m_driver;
    std::unique_ptr<SourceCaps> m_caps;
    std::unique_ptr<Side> m_side;
    std::int32_t m_fetchError = 0;
    std::uint32_t m_sent = 0;
    int m_state = 3;
    int m_transfers = 0;
    bool m_xferPending = false;
    bool m_stopping = false;
    SheetRecord m_sheet;
    HWND m_sheetWindow = nullptr;
    bool m_sheetShown = false;
    TW_UINT16 m_lastClose = MSG_NULL;
    bool m_closeReported = false;
    TW_UINT16 m_closePending = MSG_NULL;
    TW_UINT16 m_condition = TWCC_SUCCESS;
    std::int32_t m_driverError = 0;
};

Source& Instance() {
    static Source source;
    return source;
}

std::int32_t __stdcall Source::SheetOk(std::int32_t*) {
    Instance().SheetEnded(MSG_CLOSEDSOK);
    return 0;
}

std::int32_t __stdcall Source::SheetCancel(std::int32_t*) {
    Instance().SheetEnded(MSG_CLOSEDSREQ);
    return 0;
}

}  // namespace
}  // namespace velmo

extern "C" TW_UINT16 __stdcall DS_Entry(TW_IDENTITY* /*origin*/, TW_UINT32 group, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF data) {
    if (!data) return TWRC_FAILURE;
    return qx::AtBoundary<TW_UINT16>(
        TWRC_FAILURE, [&] { return velmo::Instance().Entry(group, dat, msg, data); });
}
