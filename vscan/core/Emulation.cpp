/*
 * Answers a driver's scanner commands on the host: some go to the device unchanged, some are
 * altered first, and image and detection reads are served by the reader object. Settings are kept
 * in up to three copies: DRIVER as asked for, SCANNER as exchanged with the device, RESAMPLING for
 * work on the host alone. PrepareDevice comes first, then windows and scan modes, then OnScan,
 * which starts a scan and an edit thread that feed the reader through queues. StopScanThreads ends
 * both before a new batch, a discharge or destruction.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Trace.h"
#include "VirtualScan.h"
#include "Results.h"

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

namespace {
// The sense the device answers for a field of a parameter list that it cannot take.
constexpr int kIllegalRequest = 5;
constexpr int kInvalidFieldInParameters = 0x26;
}  // namespace

CVlmVSDessa::CVlmVSDessa() { m_bComplexedImage = true; }

// The threads use members of this object, so they have to be joined before any member is
// destroyed.
CVlmVSDessa::~CVlmVSDessa() { StopScanThreads(); }

// The reader holds a reference to this object, the address of its queue and a callback that
// captures this, so it must not outlive the object.
std::unique_ptr<CVlmDriverProcess> CVlmVSDessa::MakeReader(std::unique_ptr<CVlmFilter> filter) {
    return std::make_unique<CVlmDriverProcess>(*this, m_RequestSense[kSenseDriver], &m_qDriver,
                                               std::move(filter), [this](int e) { Notify(e); });
}

bool CVlmVSDessa::PrepareDevice() {
    CVlmInquiryCDB inquiry;
    inquiry.SetField(CVlmInquiryCDB::AllocationLength, 36);
    m_Inquiry[SCANNER].SetSize(36);
    // The DRIVER copy is replaced only after a good read, and the test below looks at that copy: a
    // failed read still passes when an earlier call has filled it.
    if (ExecDeviceRead(inquiry.GetBuffer(), m_Inquiry[SCANNER].GetBuffer(), 36) == 0)
        m_Inquiry[DRIVER].CopyBuffer(m_Inquiry[SCANNER]);
    if (m_Inquiry[DRIVER].Empty()) return false;
    if (!ReadInquiryEx()) return false;
    if (!ReadScanModes()) {
        bool reset;
        {
            std::lock_guard lock(m_senseLock);
            reset = m_RequestSense[kSenseScanner].IsPowerOnReset();
        }
        // A device that has just been switched on or reset answers a first command with that
        // condition instead of data, so exactly one more try is made then. Any other failure is
        // final.
        if (!reset || !ReadScanModes()) return false;
    }
    auto filter = CreateReaderFilterObject();
    if (!filter) return false;
    m_reader = MakeReader(std::move(filter));
    return true;
}

bool CVlmVSDessa::ReadInquiryEx() {
    CVlmInquiryCDB cdb;
    cdb.MakeCDBEx(30);
    m_InquiryEx[SCANNER].SetSize(30);
    if (ExecDeviceRead(cdb.GetBuffer(), m_InquiryEx[SCANNER].GetBuffer(), 30) == 0)
        m_InquiryEx[DRIVER].CopyWithValues(m_InquiryEx[SCANNER]);
    return !m_InquiryEx[DRIVER].Empty();
}

bool CVlmVSDessa::ReadScanModes() {
    struct {
        int code;
        CVlmDefineScanModeData* pages;
    } const kPages[] = {{0x32, m_ReadControl}, {0x36, m_FilterControl}, {0x30, m_Addon}};
    for (const auto& p : kPages) {
        CVlmGetScanModeCDB cdb;
        cdb.SetField(CVlmGetScanModeCDB::PageCode, p.code);
        cdb.SetField(CVlmGetScanModeCDB::AllocationLength, 20);
        p.pages[SCANNER].SetSize(20);
        if (ExecDeviceRead(cdb.GetBuffer(), p.pages[SCANNER].GetBuffer(), 20) == 0)
            p.pages[DRIVER].CopyBuffer(p.pages[SCANNER]);
        // A page that cannot be read and has no earlier copy ends the loop; a second call starts
        // again from the first page.
        if (p.pages[DRIVER].Empty()) return false;
    }
    return true;
}

std::unique_ptr<CVlmFilter> CVlmVSDessa::CreateFilterObject() {
    return std::make_unique<CVlmDessaFilter>(*this);
}
std::unique_ptr<CVlmFilter> CVlmVSDessa::CreateReaderFilterObject() {
    return std::make_unique<CVlmDessaFilter>(*this);
}

int CVlmVSDessa::PrepareScanSettings() { return CheckScanSettings(); }

int CVlmVSDessa::PrepareReaderProcess() {
    auto filter = CreateReaderFilterObject();
    if (!filter) return kInternalError;
    m_reader = MakeReader(std::move(filter));
    return 0;
}

// Widens the window to the full width of the device and sets 8 bits, whatever was asked for; the
// request itself survives in the DRIVER copy. With a divisor of 1200, a WindowWidth of 5100 and a
// basic resolution of 600 the result is 1200 * 5100 / 600 = 10200. Multiplying first, in 64 bits,
// avoids overflow and early rounding. A short page or a zero resolution is refused before the
// division.
bool CVlmVSDessa::ChangeSetWindow(CVlmWindowData& window) {
    const int divisor = GetMeasurementDivisor();
    const CVlmInquiryExData& page = m_InquiryEx[SCANNER];
    if (page.GetSize() < 24 || page.GetField(CVlmInquiryExData::Basic_X_Resolution) == 0)
        return false;
    const std::int64_t maxWidth = std::int64_t{divisor} *
                                  page.GetField(CVlmInquiryExData::WindowWidth) /
                                  page.GetField(CVlmInquiryExData::Basic_X_Resolution);
    if (maxWidth < static_cast<std::uint32_t>(window.GetField(W::WindowWidth))) {
        Trace("ChangeSetWindow(CVlmWindowData &setWindow) error : MaxWindowSize < SetWindow.Width");
        return false;
    }
    return window.SetField(W::WindowWidth, maxWidth) && window.SetBitsPerPixelKeepColor(8);
}

bool CVlmVSDessa::ChangeAddon(CVlmDefineScanModeData& page) {
    if (page.GetSize() < 10) return false;
    return page.SetField(P::ReSampling, 0);
}

int CVlmVSDessa::OnInquiry(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    CVlmInquiryCDB copy;
    if (!copy.Copy(cdb, copy.GetSize())) {
        Trace("CVlmVSDessa::OnInquiry tmpInquiryCdb.Copy(lpCDB,tmpInquiryCdb.GetCDBLen() failed");
        return kNotHandled;
    }
    return ExecDeviceRead(copy.GetBuffer(), data, length);
}

// The data is kept before it is sent, so a block that cannot be copied does not reach the device.
int CVlmVSDessa::OnModeSelect(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    if (!m_ModeSelect.Copy(data, length)) {
        Trace("CVlmVSDessa::OnModeSelect m_ModeSelect.Copy(lpData, dwDataLen) failed");
        return kNotHandled;
    }
    return ExecDeviceWrite(cdb, data, length);
}

bool CVlmVSDessa::WithinDevice(const CVlmWindowData& window) const {
    // Until the device has told its maximum there is nothing to hold the window against.
    std::uint64_t width = static_cast<std::uint32_t>(GetMaxWidthUnits(SCANNER));
    std::uint64_t length = static_cast<std::uint32_t>(GetMaxLengthUnits());
    // The sheet travels on past the longest window: the driver asks for a margin above and below
    // a page of the longest size, which an inch holds.
    if (length != 0) length += static_cast<std::uint32_t>(std::max(GetMeasurementDivisor(), 0));
    // A re-sampling window only crops the kept image on the host, and may reach past it into the
    // background: it is held to twice the device's reach.
    const int id = window.GetField(W::WindowIdentifier);
    // With a divisor of 1200 a longest window of 16800 units has become 18000 above, and a
    // re-sampling window may then reach 36000. An unknown maximum stays 0 when doubled and so
    // still means no check.
    if (id == 2 || id == 3) width *= 2, length *= 2;
    if (width != 0 && static_cast<std::uint32_t>(window.GetField(W::WindowWidth)) > width)
        return false;
    return length == 0 || static_cast<std::uint32_t>(window.GetField(W::WindowLength)) <= length;
}

// Identifiers 2 and 3 are stored for the host as re-sampling windows 0 and 1, and nothing is sent.
// For the others, the DRIVER copy has to be taken before ChangeSetWindow, which alters the window
// in place, and the SCANNER copy after it. The device gets the altered window, not the caller's
// data.
int CVlmVSDessa::OnSetWindow(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    CVlmWindowData window;
    if (!window.Copy(data, length) || window.GetSize() < 42) {
        Trace("CVlmVSDessa::OnSetWindow tmpSetWindow.Copy(lpData,dwDataLen) failed");
        return kNotHandled;
    }
    if (!WithinDevice(window)) {
        Trace("CVlmVSDessa::OnSetWindow window beyond the device's maximum");
        // A check condition tells the caller to fetch the sense, so the sense has to be in place
        // before the return.
        std::lock_guard lock(m_senseLock);
        m_RequestSense[kSenseDriver].SetSense(kIllegalRequest, kInvalidFieldInParameters, 0);
        return kCheckCondition;
    }
    const int id = window.GetField(W::WindowIdentifier);
    if (id == 2 || id == 3) {
        m_WindowData[RESAMPLING][id - 2].CopyBuffer(window);
        return 0;
    }
    const int side = id == 0 ? FRONT : BACK;
    m_WindowData[DRIVER][side].CopyBuffer(window);
    // Compressed windows are never served: every image step works on uncompressed lines.
    if (window.GetField(W::CompressionType) != 0 || !ChangeSetWindow(window)) {
        Trace("CVlmVSDessa::OnSetWindow ChangeSetWindow(tmpSetWindow) failed");
        return kNotHandled;
    }
    m_WindowData[SCANNER][side].CopyBuffer(window);
    return ExecDeviceWrite(cdb, window.GetBuffer(), static_cast<std::uint32_t>(window.GetSize()));
}

// A page with Renewal 1 concerns re-sampling on the host and is only stored. Otherwise the page is
// stored as asked, changed in place, stored again as sent, and sent in its changed form.
int CVlmVSDessa::OnDefineReadControl(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                                     std::uint32_t) {
    if (page.Get(P::Renewal) == 1) {
        m_ReadControl[RESAMPLING].CopyBuffer(page);
        return 0;
    }
    m_ReadControl[DRIVER].CopyBuffer(page);
    if (!ChangeReadControlData(page)) {
        Trace("CVlmVSDessa::OnDefineReadControl ChangeReadControlData(readControlData) failed");
        return kNotHandled;
    }
    m_ReadControl[SCANNER].CopyBuffer(page);
    return ExecDeviceWrite(cdb, page.GetBuffer(), static_cast<std::uint32_t>(page.GetSize()));
}

int CVlmVSDessa::OnDefineFilterControl(const std::uint8_t* cdb, CVlmDefineScanModeData& page,
                                       std::uint32_t) {
    if (page.Get(P::Renewal) == 1) {
        m_FilterControl[RESAMPLING].CopyBuffer(page);
        return 0;
    }
    m_FilterControl[DRIVER].CopyBuffer(page);
    if (!ChangeFilterControlData(page)) {
        Trace(
            "CVlmVSDessa::OnDefineFilterControl ChangeFilterControlData(filterControlData) failed");
        return kNotHandled;
    }
    m_FilterControl[SCANNER].CopyBuffer(page);
    return ExecDeviceWrite(cdb, page.GetBuffer(), static_cast<std::uint32_t>(page.GetSize()));
}

// Only recorded: this handler sends nothing to the device.
int CVlmVSDessa::OnDefineAddon(const std::uint8_t*, CVlmDefineScanModeData& page, std::uint32_t) {
    m_Addon[DRIVER].CopyBuffer(page);
    return 0;
}

int CVlmVSDessa::OnSendGammaData(const std::uint8_t* cdb, std::uint8_t* data,
                                 std::uint32_t length) {
    CVlmSendCDB send;
    if (!send.Copy(cdb, 10)) {
        Trace("CVlmVSDessa::OnSendGammaData SendCdb.Copy(lpCDB,SendCdb.GetCDBLen()) failed");
        return kNotHandled;
    }
    // One byte carries both numbers, the low six bits the kind and bit 6 the member: 0x41 gives
    // kind 1, member 1. The table stays on the host, and a pair without a table is ignored with
    // result 0.
    const int kind = cdb[4] & 0x3F;
    const int member = (cdb[4] >> 6) & 1;
    if (CVlmSendData* table = SendTable(kind, member); table != nullptr && length > 0)
        table->Copy(data, length);
    return 0;
}

int CVlmVSDessa::OnReadImage(const std::uint8_t*, std::uint8_t* data, std::uint32_t length) {
    return m_reader ? m_reader->ReadImage(data, length) : -1;
}

int CVlmVSDessa::OnReadAutoSizeResult(const std::uint8_t*, std::uint8_t* data,
                                      std::uint32_t length) {
    return m_reader ? m_reader->ReadAutoSizeResult(data, length) : -1;
}

int CVlmVSDessa::OnReadMarginResult(const std::uint8_t*, std::uint8_t* data, std::uint32_t length) {
    // ReadMarginResult takes the length first, unlike the other reads of the reader.
    return m_reader ? m_reader->ReadMarginResult(length, data) : -1;
}

int CVlmVSDessa::OnReadColorOrGrayResult(const std::uint8_t*, std::uint8_t* data,
                                         std::uint32_t length) {
    return m_reader ? m_reader->ReadColorOrGrayResult(data, length) : -1;
}

int CVlmVSDessa::OnReadServiceData(const std::uint8_t* cdb, std::uint8_t* data,
                                   std::uint32_t length) {
    const int result = ExecDeviceRead(cdb, data, length);
    if (result != 0) return result;
    // Keeping the answer spares CheckScanSettings its own read at the next scan.
    if (!m_ReadServiceData.Copy(data, length)) {
        Trace("CVlmVSDessa::OnReadServiceData m_ReadServiceData.Copy(lpData, dwDataLen) failed");
        return kNotHandled;
    }
    return 0;
}

void CVlmVSDessa::StopScanThreads() {
    if (!ThreadsRunning()) return;
    m_bDischarging = true;
    // Everything the stages still send is discarded until both have ended, whatever the reader's
    // flags. The edit stage ends on the batch end that the scan stage always sends; once it has
    // gone, nothing takes from the scan queue, so that one discards too.
    m_qDriver.SetDiscarding(true);
    // Joining a thread that was never started would throw, hence the joinable tests. Both queues
    // stop discarding only after the second join, ready for the next batch.
    if (m_editThread.joinable()) m_editThread.join();
    m_qScanImage.SetDiscarding(true);
    if (m_scanThread.joinable()) m_scanThread.join();
    m_qScanImage.SetDiscarding(false);
    m_qDriver.SetDiscarding(false);
    m_bDischarging = false;
}

int CVlmVSDessa::OnDischarge(const std::uint8_t* cdb, std::uint32_t cdbLength) {
    if (!m_reader) return -1;
    m_bDischarging = true;
    // The threads have to be gone before the reader is aborted and the command is sent, or they
    // would still work with both.
    StopScanThreads();
    m_reader->Abort();
    const int result = ExecDeviceNone(cdb, cdbLength);
    m_bDischarging = false;
    return result;
}

// Moves the device only when the running batch has no page left to give. A page already complete
// for the current side returns 0 at once. Otherwise the call waits for the next page and returns
// that outcome, and just kNoFurtherPage, an earlier error or the end lets the feed command
// through.
int CVlmVSDessa::OnFeed(const std::uint8_t* cdb, std::uint32_t cdbLength) {
    if (!m_reader) return -1;
    if (m_reader->IsImageComplete(ResamplingSide)) return 0;
    if (!m_reader->IsError() && !m_reader->IsEnd()) {
        const int result = m_reader->WaitForNextPage();
        if (result != kNoFurtherPage) {
            Notify(result);
            return result;
        }
    }
    return ExecDeviceNone(cdb, cdbLength);
}

int CVlmVSDessa::OnRescan(const std::uint8_t*, std::uint8_t* data, std::uint32_t length) {
    if (!m_reader) return -1;
    CVlmRescanData rescan;
    if (data == nullptr || !rescan.Copy(data, length)) return kNotHandled;
    if (rescan.GetField(CVlmRescanData::Side) == 0) {
        ResamplingSide = FRONT;
    } else {
        ResamplingSide = BACK;
        const int scanSide = m_ReadControl[DRIVER].Get(P::ScanSide);
        if (scanSide != 1 && scanSide != 2 && scanSide != 3) {
            std::lock_guard lock(m_senseLock);
            m_RequestSense[kSenseDriver].SetSequenceError();
            return kCheckCondition;
        }
    }
    // The image made for the earlier request has to go before a new one is made for the side
    // chosen above.
    m_reader->ClearImage();
    return m_reader->MakeResampledImage();
}

int CVlmVSDessa::OnDiscard(const std::uint8_t*, std::uint8_t* data, std::uint32_t length) {
    if (!m_reader) return -1;
    // With both sides selected each discard moves to the other side; the exclusive or relies on
    // FRONT and BACK being 0 and 1.
    ResamplingSide = SelectsBothSides(DRIVER) ? (ResamplingSide ^ 1) : FRONT;
    return m_reader->Discard(data, length);
}

// The order matters. Settings and a fresh reader are prepared before the scan command, so a
// failure there leaves the device idle. The reader's state, the side and the top margin are set
// before StartThread, because the threads may use them from their first moment. Each step returns
// its own error and skips the rest.
int CVlmVSDessa::OnScan(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t length) {
    if (!m_reader) return -1;
    // Threads of an earlier batch must not use the device, settings or queues during this one.
    StopScanThreads();
    if (const int r = PrepareScanSettings(); r != 0) return r;
    if (const int r = PrepareReaderProcess(); r != 0) return r;
    if (const int r = ExecDeviceWrite(cdb, data, length); r != 0) return r;
    if (!m_ScanData.Copy(data, length)) return -1;
    m_reader->Abort();
    m_reader->ResetState();
    ResamplingSide = IsBackScanSide() ? BACK : FRONT;
    // The size test makes sure the window reaches as far as the offset field; without a window the
    // margin is 0. An offset of -120 gives 120.
    TopMargin = m_WindowData[SCANNER][FRONT].GetSize() >= 22
                    ? std::abs(m_WindowData[SCANNER][FRONT].Signed(W::YAxisUpperLeft))
                    : 0;
    if (!StartThread()) {
        // One of the two threads may already be running when the start fails, so it is ended here.
        StopScanThreads();
        Trace("CVlmVSDessa::OnScan CVlmVS::StartThread() failed");
        return kNotHandled;
    }
    return 0;
}

int CVlmVSDessa::CheckScanSettings() {
    if (m_InquiryEx[SCANNER].Empty()) {
        // Ask for the page's own length; a zero allocation could never be read.
        if (!ReadInquiryEx()) return kNotHandled;
    }
    // Service data is read once and then reused by later scans.
    if (!m_ReadServiceData.Empty()) return 0;
    CVlmReadCDB read;
    read.MakeReadCDB(kReadServiceData, 0);
    if (!m_ReadServiceData.SetSize(read.GetTransferLength())) {
        Trace(
            "CVlmVSDessa::CheckScanSettings m_ReadServiceData.SetSize(readCDB.GetTransferLength()) "
            "failed");
        return kNotHandled;
    }
    const int result =
        ExecDeviceRead(read.GetBuffer(), m_ReadServiceData.GetBuffer(), read.GetTransferLength());
    // The buffer was given its size before the read. Without this reset a failed read would look
    // like stored data to the test above, and the next scan would not ask again.
    if (result != 0) m_ReadServiceData.SetSize(0);
    return result;
}

}  // namespace vscan
