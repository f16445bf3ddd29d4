// The scripted data source: TWAIN states 4 to 7, buffered memory and native transfers of the
// script's pages, the settings window's close messages, the driver pass-through with a small tag
// store and settings file, and a log of every triplet.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ScriptedSource.h"
#include "common/Boundary.h"

namespace scripted {
namespace {

// Lies in the range that Windows leaves to applications, so it can't be mistaken for a system
// message. It carries no data; the pending flags in Source hold the meaning.
constexpr UINT kWakeMessage = WM_APP + 0x2A5;
constexpr int kNoPaper = -4401;
constexpr int kJam = -4426;
constexpr int kCancelled = -4526;
// This and kNoSuchTag go into the result of a pass-through record, while the codes above are kept
// for DAT_DRIVERERROR.
constexpr int kRefused = -4523;
constexpr int kExtImageInfoTag = 1691;
constexpr int kNoSuchTag = -4502;
// The driver messages that the scripted driver answers through the pass-through triplet.
constexpr TW_UINT16 kMsgGetString = 544, kMsgGetLong = 784, kMsgSetLong = 801;
constexpr TW_UINT16 kMsgSetDefault = 832, kMsgSaveFile = 838, kMsgRestoreFile = 839;

// Rounds a row up to whole 32-bit words, as Windows bitmaps need: 100 pixels of 1 bit give 131 /
// 32 = 4 words, so 16 bytes.
std::uint32_t PaddedRow(std::int32_t bitsPerPixel, std::int32_t width) {
    return static_cast<std::uint32_t>((bitsPerPixel * width + 31) / 32 * 4);
}

// Plays one data source as a state machine: 3 closed, 4 open, 5 enabled, 6 page ready, 7
// transferring. Entry logs each call around Dispatch, which picks the handler. Enabling sets a
// flag, the next event turns it into state 6, a transfer leads to 7, and MSG_ENDXFER leads back to
// 6 or, after the last page, to 5. The handlers share m_page and m_lastPage, which bound the pages
// still to come.
class Source {
public:
    // Gives the identity a product name even before a script is loaded.
    Source() { std::strcpy(m_script.productName, "Velmo QX-410 TWAIN"); }

    // Replaces the script, the capabilities and the log. The TWAIN state, the tags and the last
    // driver error carry over from before.
    void Setup(const ScriptedScript& script) {
        m_script = script;
        m_caps.Load(script);
        m_events.clear();
    }

    // Returns the number logged, not the number copied: with 10 events and room for 4 it copies 4
    // and returns 10. A null out therefore asks just for the count.
    std::uint32_t Events(ScriptedEvent* out, std::uint32_t most) const {
        const std::uint32_t n =
            std::min<std::uint32_t>(most, static_cast<std::uint32_t>(m_events.size()));
        if (out) std::copy_n(m_events.begin(), n, out);
        return static_cast<std::uint32_t>(m_events.size());
    }

    TW_UINT16 Entry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        ScriptedEvent event{static_cast<std::uint16_t>(group), dat, msg, 0, 0, 0, 0};
        // Noted before the dispatch, so the log names the capability even when the call fails.
        if (dat == DAT_CAPABILITY && data) event.cap = static_cast<TW_CAPABILITY*>(data)->Cap;
        const TW_UINT16 code = Dispatch(group, dat, msg, data, event.value);
        event.result = code;
        // Event calls are left out because a message loop makes one for each window message, which
        // would soon fill the log. Once it is full, calls are still answered but no longer
        // recorded.
        if (m_events.size() < kScriptedMostEvents && dat != DAT_EVENT) m_events.push_back(event);
        return code;
    }

private:
    // The condition stays until DAT_STATUS fetches it; a later success does not clear it.
    TW_UINT16 Fail(TW_UINT16 condition) {
        m_condition = condition;
        return TWRC_FAILURE;
    }
    // The caller finds the cause in two steps: DAT_STATUS gives TWCC_DRIVERERROR, then
    // DAT_DRIVERERROR gives this code.
    TW_UINT16 DriverFailure(int code) {
        m_driverError = code;
        return Fail(TWCC_DRIVERERROR);
    }

    // Does not check its index, so callers first make sure that m_page is a valid page, mostly by
    // comparing it with m_lastPage.
    const ScriptedPage& Page() const { return m_script.pages[m_page]; }
    // Lets a page deliver other than it announced: with length 100 and rowsSent 90, ImageInfo
    // reports 100 rows but the strips end after 90. Zero means as announced.
    std::int32_t RowsToSend() const { return Page().rowsSent ? Page().rowsSent : Page().length; }
    std::int32_t Columns() const { return Page().columnsSent ? Page().columnsSent : Page().width; }
    // A positive scripted value is used as it is. Zero and negative both give the padded size, and
    // a negative one also makes MemoryChunk report 0.
    std::uint32_t BytesPerRow() const {
        return Page().bytesPerRow > 0 ? static_cast<std::uint32_t>(Page().bytesPerRow)
                                      : PaddedRow(Page().bitsPerPixel, Columns());
    }
    // The comparison keeps the unsigned subtraction from wrapping when m_page has gone past
    // m_lastPage.
    std::uint32_t Remaining() const { return m_lastPage > m_page ? m_lastPage - m_page : 0; }

    TW_UINT16 Dispatch(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                       std::int32_t& value) {
        if (group == DG_CONTROL) {
            switch (dat) {
            case DAT_IDENTITY:
                return Identity(msg, static_cast<TW_IDENTITY*>(data));
            case DAT_STATUS:
                static_cast<TW_STATUS*>(data)->ConditionCode = m_condition;
                // Reading clears the condition, so a second DAT_STATUS reports success.
                m_condition = TWCC_SUCCESS;
                return TWRC_SUCCESS;
            case DAT_USERINTERFACE:
                return UserInterface(msg);
            case DAT_EVENT:
                return ProcessEvent(*static_cast<TW_EVENT*>(data));
            case DAT_CAPABILITY:
                // m_condition goes in by reference, so a failing capability call leaves its reason
                // where DAT_STATUS looks; value ends up in the log entry.
                return m_caps.Handle(msg, *static_cast<TW_CAPABILITY*>(data), m_condition, value);
            case DAT_PENDINGXFERS:
                return PendingTransfers(msg, *static_cast<TW_PENDINGXFERS*>(data));
            case DAT_SETUPMEMXFER:
                return SetupMemory(*static_cast<TW_SETUPMEMXFER*>(data));
            case DAT_DRIVERPASSTHROUGH:
                return PassThrough(*static_cast<DriverPassThroughRecord*>(data), value);
            case DAT_DRIVERERROR:
                *static_cast<std::int32_t*>(data) = m_driverError;
                return TWRC_SUCCESS;
            default:
                return Fail(TWCC_BADPROTOCOL);
            }
        }
        // Any group other than DG_CONTROL arrives here and is matched by data type alone.
        switch (dat) {
        case DAT_IMAGEINFO:
            return ImageInfo(*static_cast<TW_IMAGEINFO*>(data));
        case DAT_IMAGEMEMXFER:
            return MemoryChunk(*static_cast<TW_IMAGEMEMXFER*>(data));
        case DAT_IMAGENATIVEXFER:
            return NativeImage(*static_cast<HANDLE*>(data));
        case DAT_EXTIMAGEINFO:
            return ExtImageInfo(*static_cast<TW_EXTIMAGEINFO*>(data));
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

    TW_UINT16 Identity(TW_UINT16 msg, TW_IDENTITY* identity) {
        switch (msg) {
        case MSG_GET:
            // Clearing first leaves the strings zero-padded and the fields not set below at 0.
            std::memset(identity, 0, sizeof *identity);
            identity->Version.MajorNum = 1;
            identity->ProtocolMajor = 1;
            identity->ProtocolMinor = 9;
            identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
            std::strcpy(identity->Manufacturer, "Velmo Electronics Inc.");
            std::strcpy(identity->ProductFamily, "Scripted");
            // Copies 33 of the 34 bytes, so the last one stays zero as the terminator.
            std::memcpy(identity->ProductName, m_script.productName, 33);
            return TWRC_SUCCESS;
        case MSG_OPENDS:
            m_state = 4;
            return TWRC_SUCCESS;
        case MSG_CLOSEDS:
            // Closing is allowed from 4 and 5, but not while a page is ready or being transferred.
            if (m_state < 4 || m_state > 5) return Fail(TWCC_SEQERROR);
            m_state = 3;
            // Otherwise a close message left over from this session would be delivered after the
            // next open.
            m_closePending = 0;
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

    // Posts to the calling thread's own queue, so that its message loop wakes and hands over an
    // event. Any other message would deliver the pending flag just as well.
    void Wake() { ::PostThreadMessageA(::GetCurrentThreadId(), kWakeMessage, 0, 0); }

    TW_UINT16 UserInterface(TW_UINT16 msg) {
        switch (msg) {
        case MSG_ENABLEDS:
            // The scripted error and the lack of paper are checked before anything changes, so a
            // failed enable leaves the source open in state 4.
            if (m_state != 4) return Fail(TWCC_SEQERROR);
            if (m_script.enableErrorCode) return DriverFailure(m_script.enableErrorCode);
            if (m_script.pageCount == 0) return DriverFailure(kNoPaper);
            m_state = 5;
            m_page = 0;
            // One past the last page to send. For three scripted pages, a transfer count of 2
            // lowers it to 2, while a count of 5 leaves it at 3.
            m_lastPage = std::min<std::uint32_t>(m_script.pageCount, kScriptedMostPages);
            // A transfer count above 0 limits the batch; -1 takes every page.
            if (const auto count = static_cast<std::int16_t>(m_caps.Current(CAP_XFERCOUNT, -1));
                count > 0)
                m_lastPage = std::min<std::uint32_t>(m_lastPage, static_cast<std::uint32_t>(count));
            // The page is not announced here: the state stays 5 until ProcessEvent sees this flag.
            m_xferPending = true;
            Wake();
            // Both codes leave the source enabled, so the caller must go on to the event loop
            // after either.
            return m_script.enableCheckStatus ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
        case MSG_ENABLEDSUIONLY:
            if (m_state != 4) return Fail(TWCC_SEQERROR);
            if (m_script.refuseUIOnly) return Fail(TWCC_BADPROTOCOL);
            // uiClose 0 ends the window with a close request, 2 sends nothing, and any other value
            // reports that the settings were accepted. The state remains 4 throughout.
            m_closePending = m_script.uiClose == 2 ? 0
                             : m_script.uiClose    ? MSG_CLOSEDSOK
                                                   : MSG_CLOSEDSREQ;
            Wake();
            return TWRC_SUCCESS;
        case MSG_DISABLEDS:
            if (m_state != 5) return Fail(TWCC_SEQERROR);
            m_state = 4;
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
    }

    TW_UINT16 ProcessEvent(TW_EVENT& event) {
        event.TWMessage = MSG_NULL;
        // A ready page goes before a close message, and each call delivers at most one of them.
        // The flag is cleared so that an enable announces one page; later pages are known from the
        // pending count.
        if (m_xferPending && m_state == 5) {
            m_xferPending = false;
            m_state = 6;
            StartPage();
            event.TWMessage = MSG_XFERREADY;
            return TWRC_DSEVENT;
        }
        if (m_closePending) {
            event.TWMessage = m_closePending;
            m_closePending = 0;
            return TWRC_DSEVENT;
        }
        // The source's own wake message is claimed so that the application doesn't dispatch it;
        // other messages go back as not its own.
        const auto* message = static_cast<const MSG*>(event.pEvent);
        return message && message->message == kWakeMessage ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
    }

    // Each page starts with its counters at zero, so failAtChunk and cancelAtChunk count strips
    // within one page.
    void StartPage() {
        m_rowsSent = 0;
        m_bytesSent = 0;
        m_chunk = 0;
    }

    TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS& pending) {
        switch (msg) {
        case MSG_GET:
            break;
        case MSG_ENDXFER:
            // State 6 is accepted too, which lets an application skip a page without transferring
            // it.
            if (m_state != 7 && m_state != 6) return Fail(TWCC_SEQERROR);
            // Read before m_page moves on, because the marker belongs to the page just finished.
            pending.EOJ = m_page < kScriptedMostPages ? Page().endOfJob : 0;
            ++m_page;
            StartPage();
            // With closeRequestAfter 2, the second MSG_ENDXFER makes m_page 2 and cuts m_lastPage
            // to 2. Nothing remains, the state returns to 5, and the close request comes with the
            // next event.
            if (m_script.closeRequestAfter &&
                m_page == static_cast<std::uint32_t>(m_script.closeRequestAfter)) {
                m_closePending = MSG_CLOSEDSREQ;
                m_lastPage = m_page;
                Wake();
            }
            m_state = Remaining() ? 6 : 5;
            pending.Count = static_cast<TW_UINT16>(Remaining());
            return TWRC_SUCCESS;
        case MSG_RESET:
            // Discards the remaining pages by ending the batch at the current one.
            m_lastPage = m_page;
            m_state = 5;
            pending.Count = 0;
            return TWRC_SUCCESS;
        // Pages pair up as sheets, 0 with 1 and 2 with 3. At page 2, (2 | 1) + 1 = 4 keeps pages 2
        // and 3; at page 3 it is also 4. The minimum keeps a shorter batch from being extended.
        case MSG_STOPFEEDER:
            // The sheet already announced is finished: its other side comes too.
            m_lastPage = std::min(m_lastPage, (m_page | 1) + 1);
            break;
        default:
            return Fail(TWCC_BADPROTOCOL);
        }
        // Reached by MSG_GET and MSG_STOPFEEDER, which report the count without changing the
        // state.
        pending.Count = static_cast<TW_UINT16>(Remaining());
        pending.EOJ = m_page < m_lastPage ? Page().endOfJob : 0;
        return TWRC_SUCCESS;
    }

    TW_UINT16 SetupMemory(TW_SETUPMEMXFER& setup) {
        if (m_page >= m_lastPage) return Fail(TWCC_SEQERROR);
        const std::uint32_t rows =
            Page().rowsPerChunk ? static_cast<std::uint32_t>(Page().rowsPerChunk) : 16;
        // At least 1, so that the sizes below don't come out as zero.
        const std::uint32_t row = std::max<std::uint32_t>(BytesPerRow(), 1);
        setup.MinBufSize = row;
        // A 16-byte row with the usual 16 rows prefers 256 bytes and allows 1024. JPEG data has no
        // rows to count, so its size is fixed.
        setup.Preferred = Page().compression == TWCP_JPEG ? 4096 : row * rows;
        setup.MaxBufSize = setup.Preferred * 4;
        return TWRC_SUCCESS;
    }

    TW_UINT16 ImageInfo(TW_IMAGEINFO& info) {
        if (m_state < 6 || m_page >= m_lastPage) return Fail(TWCC_SEQERROR);
        // The state stays as it is, so the application can still end this page with MSG_ENDXFER.
        if (Page().failInfoCode) return DriverFailure(Page().failInfoCode);
        std::memset(&info, 0, sizeof info);
        info.XResolution = TW_FIX32{static_cast<TW_INT16>(Page().resolution), 0};
        info.YResolution = info.XResolution;
        // These are the announced sizes, not Columns() and RowsToSend(), so a script can make the
        // strips differ from them.
        info.ImageWidth = Page().width;
        info.ImageLength = Page().length;
        info.SamplesPerPixel = Page().pixelType == TWPT_RGB ? 3 : 1;
        info.BitsPerPixel = Page().bitsPerPixel;
        // Splits the depth evenly: 24-bit colour gives 8 for each of three samples.
        for (int i = 0; i < info.SamplesPerPixel; ++i)
            info.BitsPerSample[i] =
                static_cast<TW_INT16>(Page().bitsPerPixel / info.SamplesPerPixel);
        info.PixelType = Page().pixelType;
        info.Compression = Page().compression;
        return TWRC_SUCCESS;
    }

    TW_UINT16 MemoryChunk(TW_IMAGEMEMXFER& xfer) {
        if ((m_state != 6 && m_state != 7) || m_page >= m_lastPage) return Fail(TWCC_SEQERROR);
        // Counted before the checks, so the first call is strip 1, and a scripted 0 means that no
        // strip fails.
        ++m_chunk;
        // Returns before the state changes: a jam on the first strip leaves 6, a later one 7.
        // MSG_ENDXFER accepts both.
        if (Page().failAtChunk == m_chunk) return DriverFailure(kJam);
        m_state = 7;
        if (Page().cancelAtChunk == m_chunk) {
            // The driver cancelled: the transfer ends, and the driver keeps its code for the
            // error triplet while the condition says nothing of it.
            m_driverError = kCancelled;
            m_condition = TWCC_SUCCESS;
            return TWRC_CANCEL;
        }
        auto* target = static_cast<std::uint8_t*>(xfer.Memory.TheMem);
        xfer.Compression = Page().compression;
        xfer.Columns = static_cast<TW_UINT32>(Columns());
        xfer.XOffset = 0;
        if (Page().compression == TWCP_JPEG) {
            const std::uint32_t left = Page().jpegBytes - m_bytesSent;
            const std::uint32_t bytes = std::min(left, xfer.Memory.Length);
            // Bytes are requested by their offset in the stream, so a smaller buffer continues
            // where the last strip ended.
            for (std::uint32_t i = 0; i < bytes; ++i)
                target[i] = ScriptedPixel(static_cast<int>(m_page), 0, m_bytesSent + i);
            xfer.BytesPerRow = 0;
            xfer.Rows = 0;
            xfer.YOffset = 0;
            xfer.BytesWritten = bytes;
            m_bytesSent += bytes;
            // The closing strip carries data along with TWRC_XFERDONE, so the caller must store it
            // before stopping.
            return m_bytesSent >= Page().jpegBytes ? TWRC_XFERDONE : TWRC_SUCCESS;
        }
        const std::uint32_t row = BytesPerRow();
        const std::uint32_t perChunk =
            Page().rowsPerChunk ? static_cast<std::uint32_t>(Page().rowsPerChunk) : 16;
        // A row size of zero gives no rows instead of a division by zero.
        const std::uint32_t fit = row ? xfer.Memory.Length / row : 0;
        const std::uint32_t left =
            static_cast<std::uint32_t>(std::max(RowsToSend() - m_rowsSent, 0));
        // With 16 rows per strip, a 1000-byte buffer, 300-byte rows and 5 rows left, the smallest
        // is 3, so 3 rows are sent. Whole rows are sent, not parts.
        const std::uint32_t rows = std::min({perChunk, fit, left});
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t i = 0; i < row; ++i)
                target[r * row + i] =
                    ScriptedPixel(static_cast<int>(m_page), m_rowsSent + static_cast<int>(r), i);
        // A negative scripted size reports 0 here although the rows in the buffer are still row
        // bytes apart.
        xfer.BytesPerRow = Page().bytesPerRow < 0 ? 0 : row;
        xfer.Rows = rows;
        // Taken before m_rowsSent grows, so it is the page row at which this strip starts.
        xfer.YOffset = static_cast<TW_UINT32>(m_rowsSent);
        xfer.BytesWritten = rows * row;
        m_rowsSent += static_cast<std::int32_t>(rows);
        const bool last = m_rowsSent >= RowsToSend();
        if (!last) return TWRC_SUCCESS;
        // Puts off the end by one call: the strip with the last rows reports plain success, and
        // the next finds none left and returns TWRC_XFERDONE with zero rows.
        if (Page().emptyLastChunk && rows != 0) return TWRC_SUCCESS;
        return TWRC_XFERDONE;
    }

    TW_UINT16 NativeImage(HANDLE& image) {
        // Needs state 6 because the whole image goes out in one call; a page already begun in
        // strips can't switch over.
        if (m_state != 6 || m_page >= m_lastPage) return Fail(TWCC_SEQERROR);
        const std::int32_t width = Page().width;
        const std::int32_t height = Page().length;
        const std::uint32_t row = PaddedRow(Page().bitsPerPixel, width);
        // A depth of 1 gives 2 palette entries and 8 gives 256; deeper images have no palette.
        const std::uint32_t colours = Page().bitsPerPixel <= 8 ? (1u << Page().bitsPerPixel) : 0;
        const std::size_t header = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
        // The handle passes to the caller, who must free it.
        image = ::GlobalAlloc(GHND, header + std::size_t(row) * height);
        if (!image) return Fail(TWCC_LOWMEMORY);
        auto* bytes = static_cast<std::uint8_t*>(::GlobalLock(image));
        auto* info = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
        info->biSize = sizeof(BITMAPINFOHEADER);
        info->biWidth = width;
        info->biHeight = height;
        info->biPlanes = 1;
        info->biBitCount = static_cast<WORD>(Page().bitsPerPixel);
        info->biSizeImage = row * height;
        auto* palette = reinterpret_cast<RGBQUAD*>(bytes + sizeof(BITMAPINFOHEADER));
        for (std::uint32_t i = 0; i < colours; ++i) {
            // Makes an even grey ramp: two entries become 0 and 255, and entry 1 of 16 becomes 17.
            // The test avoids dividing by zero for a single entry.
            const auto level = static_cast<BYTE>(colours > 1 ? i * 255 / (colours - 1) : 0);
            palette[i] = RGBQUAD{level, level, level, 0};
        }
        // Bottom-up rows; colour pixels in the bitmap's blue-green-red order.
        const std::uint32_t memoryRow = PaddedRow(Page().bitsPerPixel, width);
        for (std::int32_t r = 0; r < height; ++r) {
            // In a 3-row image, page row 0 is written to the third row in memory.
            std::uint8_t* target = bytes + header + std::size_t(height - 1 - r) * row;
            for (std::uint32_t i = 0; i < memoryRow; ++i)
                target[i] = ScriptedPixel(static_cast<int>(m_page), r, i);
            // The exchange of first and third byte assumes three bytes per pixel.
            if (Page().pixelType == TWPT_RGB)
                for (std::int32_t x = 0; x < width; ++x)
                    std::swap(target[x * 3], target[x * 3 + 2]);
        }
        ::GlobalUnlock(image);
        // The page now counts as transferred, and MSG_ENDXFER is needed before the next one.
        m_state = 7;
        return TWRC_XFERDONE;
    }

    TW_UINT16 ExtImageInfo(TW_EXTIMAGEINFO& request) {
        const std::uint32_t n = m_script.barcodeCount;
        // Answers at most eight items; any beyond that keep what the caller put in them.
        for (std::uint32_t i = 0; i < request.NumInfos && i < 8; ++i) {
            // Steps past the declared single element, relying on the caller to have allocated
            // NumInfos records.
            TW_INFO& info = (&request.Info[0])[i];
            info.CondCode = TWRC_SUCCESS;
            switch (info.InfoID) {
            case TWEI_BARCODECOUNT:
                info.NumItems = 1;
                info.ItemType = TWTY_UINT32;
                info.Item = n;
                break;
            case TWEI_BARCODETYPE:
            case TWEI_BARCODETEXTLENGTH: {
                info.ItemType = TWTY_UINT32;
                info.NumItems = static_cast<TW_UINT16>(n);
                // Types count up from 100. Each length is 6, which is "CODE1" with its terminating
                // zero.
                std::vector<std::uint32_t> values(n);
                for (std::uint32_t k = 0; k < n; ++k)
                    values[k] = info.InfoID == TWEI_BARCODETYPE ? 100 + k : 6;
                // One value fits in Item itself; from two on, Item holds a handle that the caller
                // frees.
                if (n <= 1) {
                    info.Item = n ? values[0] : 0;
                } else {
                    HGLOBAL handle = ::GlobalAlloc(GHND, n * 4);
                    std::memcpy(::GlobalLock(handle), values.data(), n * 4);
                    ::GlobalUnlock(handle);
                    // Item is 32 bits wide, so this narrowing keeps the whole handle only in a
                    // 32-bit process.
                    info.Item = static_cast<TW_UINT32>(reinterpret_cast<std::uintptr_t>(handle));
                }
                break;
            }
            case TWEI_BARCODETEXT: {
                info.ItemType = TWTY_STR255;
                info.NumItems = static_cast<TW_UINT16>(n);
                // Allocates a slot even without barcodes, so that Item gets a real memory block.
                // Text k starts at k * 256.
                HGLOBAL handle = ::GlobalAlloc(GHND, std::max<std::uint32_t>(n, 1) * 256);
                auto* texts = static_cast<char*>(::GlobalLock(handle));
                for (std::uint32_t k = 0; k < n; ++k) wsprintfA(texts + k * 256, "CODE%u", k + 1);
                ::GlobalUnlock(handle);
                info.Item = static_cast<TW_UINT32>(reinterpret_cast<std::uintptr_t>(handle));
                break;
            }
            default:
                // Marks this item alone; the others are still answered and the call succeeds.
                info.CondCode = TWRC_INFONOTSUPPORTED_CODE;
                break;
            }
        }
        return TWRC_SUCCESS;
    }
    static constexpr TW_UINT16 TWRC_INFONOTSUPPORTED_CODE = 8;

    TW_UINT16 PassThrough(DriverPassThroughRecord& record, std::int32_t& value) {
        // Puts the driver message number in the log, since the triplet is the same for all of
        // them.
        value = record.message;
        // The high half of param1 is ignored: 0x0001069B names tag 1691.
        const std::uint32_t tag = record.param1 & 0xFFFF;
        switch (record.message) {
        case kMsgGetLong: {
            auto* out = reinterpret_cast<std::int32_t*>(static_cast<std::uintptr_t>(record.param2));
            // A nonzero scripted value takes precedence over one stored by kMsgSetLong.
            if (tag == kExtImageInfoTag && m_script.extImageInfoTag) {
                *out = m_script.extImageInfoTag;
                record.result = 0;
            } else if (m_tags.count(tag)) {
                *out = m_tags[tag];
                record.result = 0;
            } else {
                record.result = kNoSuchTag;  // the value is left as it came
            }
            break;
        }
        case kMsgSetLong:
            m_tags[tag] = static_cast<std::int32_t>(record.param2);
            record.result = 0;
            break;
        case kMsgSetDefault:
            // Defaults are the absence of tags: reads then fail with kNoSuchTag until a tag is set
            // or restored, apart from the scripted one.
            m_tags.clear();
            record.result = 0;
            break;
        case kMsgSaveFile:
        case kMsgRestoreFile:
            record.result = SettingsFile(record);
            break;
        case kMsgGetString: {
            auto* out = reinterpret_cast<char*>(static_cast<std::uintptr_t>(record.param2));
            // The caller's buffer must hold up to 34 bytes: 22 characters of text, 11 for the
            // longest number and the terminator.
            wsprintfA(out, "Scripted driver error %d",
                      static_cast<int>(static_cast<std::int32_t>(record.param1)));
            record.result = 0;
            break;
        }
        default:
            record.result = kRefused;
            break;
        }
        // Refused messages also return success here; the refusal is in record.result.
        return TWRC_SUCCESS;
    }

    // Saves or restores the tags as an INI section, with param1 as the section name and param2 as
    // the file name.
    int SettingsFile(const DriverPassThroughRecord& record) {
        const auto* section =
            reinterpret_cast<const char*>(static_cast<std::uintptr_t>(record.param1));
        const auto* file =
            reinterpret_cast<const char*>(static_cast<std::uintptr_t>(record.param2));
        if (!section || !file || !*file) return -4501;
        // The section is deleted first, so tags that have since been cleared don't stay in the
        // file.
        if (record.message == kMsgSaveFile) {
            ::WritePrivateProfileStringA(section, nullptr, nullptr, file);
            for (const auto& [tag, v] : m_tags) {
                char name[16], text[16];
                wsprintfA(name, "Tag%u", tag);
                wsprintfA(text, "%d", v);
                ::WritePrivateProfileStringA(section, name, text, file);
            }
            return 0;
        }
        // Without a key name, Windows returns all key names of the section, each ending in a zero
        // and the list in one more. Names that don't fit in the buffer are cut off.
        char names[4096] = {};
        ::GetPrivateProfileStringA(section, nullptr, "", names, sizeof names, file);
        for (const char* name = names; *name; name += std::strlen(name) + 1) {
            if (std::strncmp(name, "Tag", 3) != 0) continue;
            // "Tag1691" sets tag 1691. Restoring merges: tags that the file doesn't name keep
            // their values.
            m_tags[static_cast<std::uint32_t>(std::atoi(name + 3))] =
                static_cast<std::int32_t>(::GetPrivateProfileIntA(section, name, 0, file));
        }
        return 0;
    }

    ScriptedScript m_script{};
    CapStore m_caps;
    std::vector<ScriptedEvent> m_events;
    std::map<std::uint32_t, std::int32_t> m_tags;
    int m_state = 3;
    std::uint32_t m_page = 0;
    // Exclusive bound: page m_page is available while it is below this.
    std::uint32_t m_lastPage = 0;
    std::int32_t m_rowsSent = 0;
    std::uint32_t m_bytesSent = 0;
    int m_chunk = 0;
    bool m_xferPending = false;
    // The close message to deliver with the next event, or 0 for none.
    TW_UINT16 m_closePending = 0;
    TW_UINT16 m_condition = TWCC_SUCCESS;
    // Keeps the latest driver code even after it has been read, and later successes don't reset
    // it.
    std::int32_t m_driverError = 0;
};

// Created on first use and shared by the three exported functions, so a script loaded through one
// governs the calls to the others.
Source& Instance() {
    static Source source;
    return source;
}

}  // namespace
}  // namespace scripted

extern "C" TW_UINT16 __stdcall DS_Entry(TW_IDENTITY* /*origin*/, TW_UINT32 group, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF data) {
    // The handlers use data without checking it, so null stops here, without setting a condition.
    // File transfer is let through because it carries no record, and Dispatch answers it with
    // TWCC_BADPROTOCOL.
    if (!data && !(group == DG_IMAGE && dat == DAT_IMAGEFILEXFER)) return TWRC_FAILURE;
    return qx::AtBoundary<TW_UINT16>(
        TWRC_FAILURE, [&] { return scripted::Instance().Entry(group, dat, msg, data); });
}

extern "C" void __stdcall ScriptedSetup(const ScriptedScript* script) {
    // A null script leaves the current one in place.
    if (script) scripted::Instance().Setup(*script);
}

extern "C" std::uint32_t __stdcall ScriptedEvents(ScriptedEvent* out, std::uint32_t most) {
    return scripted::Instance().Events(out, most);
}
