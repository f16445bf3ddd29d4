// The model's reader process: the slant record (READ 0x80/100) and the paper-size answer
// (READ 0x80/101), beside the results of the shared reader.
#include <cstdlib>
#include <cstring>

#include "Pipeline.h"
#include "Trace.h"
#include "Results.h"

namespace vscan {

using R = CVlmReadData;

void CVlmMirvaDriverProcess::OnImageStart(MsgPtr m) {
    // The length counts one image only, so it restarts before the shared reader handles the start.
    m_PageLength = 0;
    CVlmDriverProcess::OnImageStart(std::move(m));
}

void CVlmMirvaDriverProcess::OnImageData(MsgPtr m) {
    if (auto* image = dynamic_cast<CVlmImgMsg*>(m.get()); image != nullptr && image->m_raster) {
        // The page length follows the lines: its unit is the Y resolution (not the X one).
        const int yres = image->m_raster->Info().yres;
        if (yres != 0) {
            // Adds this block's lines in measurement units, multiplied in 64 bits before the
            // division: with a divisor of 1200, 150 lines at 300 dpi add 600.
            m_PageLength +=
                static_cast<std::uint32_t>(std::int64_t{image->m_raster->GetHeight()} *
                                           m_ScanSetting.GetMeasurementDivisor() / yres);
        }
    }
    CVlmDriverProcess::OnImageData(std::move(m));
}

void CVlmMirvaDriverProcess::OnImageDone(MsgPtr m) {
    // A result is valid for one image; dropping it makes the next read wait for a new record
    // instead of answering with the old one.
    m_Slant[m_Side & 1].reset();
    m_PaperSize.reset();
    CVlmDriverProcess::OnImageDone(std::move(m));
}

void CVlmMirvaDriverProcess::OnPointer(MsgPtr m) {
    if (auto* tag = dynamic_cast<CVlmTagPtrMsg<CVlmReadData>*>(m.get()); tag != nullptr) {
        // Takes the record out of the message, which still goes on to the shared reader but with
        // its pointer emptied.
        if (tag->GetTagId() == VLM_DETECT_SLANT_RESULT)
            m_Slant[m_Side & 1] = std::move(tag->m_object);
        if (tag->GetTagId() == VLM_PAPER_SIZE_RESULT) m_PaperSize = std::move(tag->m_object);
    }
    CVlmDriverProcess::OnPointer(std::move(m));
}

void CVlmMirvaDriverProcess::Abort() {
    CVlmDriverProcess::Abort();
    Trace("--abort Mirva start--");
    m_Slant[0].reset();
    m_Slant[1].reset();
    m_PaperSize.reset();
    Trace("--abort Mirva end--");
}

// Runs the message loop on the caller's thread until OnPointer fills the slot. The record is a
// reference to the member itself, so its arrival is seen here. The margin is awaited too, because
// both callers compute with it.
int CVlmMirvaDriverProcess::WaitFor(const std::unique_ptr<CVlmReadData>& record) {
    while (!(record && m_Margin) && !m_bError && !m_bEnd) ProcessOneMessage();
    if (record && m_Margin) return 0;
    // The input ended without a result: report no paper. After an error the sense data stays as it
    // is.
    if (!m_bError) m_SenseData.SetNoPaperError();
    if (m_notify) m_notify(kCheckCondition);
    return kCheckCondition;
}

int CVlmMirvaDriverProcess::ReadSlantResult(std::uint8_t* destination, std::uint32_t length) {
    const int side = SideForResults();
    if (!m_ScanSetting.IsDeskewDetect()) {
        std::memset(destination, 0, length);
        return 0;
    }
    if (const int r = WaitFor(m_Slant[side]); r != 0) return r;
    const int top = std::abs(m_Margin->Signed(R::Top));
    // The magnitude of the top margin is also kept in the scan settings, so this read has a side
    // effect there.
    m_ScanSetting.TopMargin = top;
    CVlmReadData& slant = *m_Slant[side];
    RelocateSlantPoints(slant, m_Margin->Signed(R::Left), top);
    std::memcpy(destination, slant.GetBuffer(), std::min<std::size_t>(length, slant.GetSize()));
    return 0;
}

void CVlmMirvaDriverProcess::RelocateSlantPoints(CVlmReadData& slant, int left, int top) {
    // The record stays in its slot after a read, and a second read must not shift it again: x 130
    // with left 30 gives 100, not 70.
    if (slant.m_adjusted != 0) return;  // once per record
    for (int i = 0; i < 4; ++i) {
        // Relies on the X and Y fields of the four corners alternating in the enum.
        const R::Field x = static_cast<R::Field>(R::LeftTopX + 2 * i);
        const R::Field y = static_cast<R::Field>(R::LeftTopY + 2 * i);
        slant.SetField(x, std::int64_t{slant.Signed(x)} - left);
        slant.SetField(y, std::int64_t{slant.Signed(y)} - top);
    }
    slant.m_adjusted = 1;
}

int CVlmMirvaDriverProcess::ReadPaperSizeResult(std::uint8_t* destination, std::uint32_t length) {
    if (!m_ScanSetting.IsAutoSize(DRIVER)) {
        std::memset(destination, 0, length);
        return 0;
    }
    if (const int r = WaitFor(m_PaperSize); r != 0) return r;
    CVlmReadData answer;
    answer.SetSize(length);
    if (length >= 16) {
        answer.SetField(R::Ulx, 0);
        // The margin's sign is turned: a top of -12 is answered as 12.
        answer.SetField(R::Uly, -std::int64_t{m_Margin->Signed(R::Top)});
        answer.SetField(R::Width,
                        static_cast<std::uint32_t>(
                            m_ScanSetting.Window(DRIVER, 0).GetField(CVlmWindowData::WindowWidth)));
        answer.SetField(R::Length, m_PageLength);
    }
    if (length > 0) std::memcpy(destination, answer.GetBuffer(), length);
    return 0;
}

}  // namespace vscan
