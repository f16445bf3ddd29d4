/*
 * Collects scanned pages from the message queue and hands them to the driver as bytes, together
 * with the auto-size, margin and colour results. The read calls run ProcessOneMessage in a loop
 * until the handlers have stored what they wait for, or until m_bError or m_bEnd is set. In a
 * normal scan the pieces go straight into m_ImageRaster, from which the driver reads. In a
 * resampling scan the raw pieces are kept per side, and MakeResampledImage must fill m_ImageRaster
 * before ReadImage will deliver anything. m_Side, set by the scan side message, decides which side
 * the pieces and results that follow belong to.
 */
#include <algorithm>
#include <cstring>

#include "Dumps.h"
#include "Host.h"
#include "Pipeline.h"
#include "Trace.h"
#include "common/Format.h"
#include "Results.h"

namespace vscan {

CVlmDriverProcess::CVlmDriverProcess(CVlmSetting& setting, CVlmRequestSenseData& sense,
                                     CVlmMsgQueue* input,
                                     std::unique_ptr<CVlmFilter> resamplingFilter, NotifyFn notify)
    : CVlmProcess(input, nullptr),
      m_ScanSetting(setting),
      m_SenseData(sense),
      m_ResamplingFilter(std::move(resamplingFilter)),
      m_notify(std::move(notify)) {
    // This points into the object itself, so a copied or moved object would need the pointer set
    // again.
    m_PushQueue = &m_NullQueue;
}

// An error holds until the next page starts: clearing it here lets the read loops wait for
// messages again.
void CVlmDriverProcess::OnImageStart(MsgPtr m) {
    m_bError = false;
    m_lastKind = VLM_MSG_IMAGE_START;
    PassOn(m);
}

void CVlmDriverProcess::SetMemoryError() {
    // The flag is what ends the wait loops; the sense data tells the driver why.
    m_bError = true;
    m_SenseData.SetSense(5, 0x55, 0x00);
}

void CVlmDriverProcess::OnImageData(MsgPtr m) {
    Trace("CVlmDriverProcess::OnImageData start");
    // A piece that the page cannot take is lost: the page fails, rather than reach the driver
    // short as if it had ended there.
    auto keepFailed = [this] {
        Trace("CVlmDriverProcess::OnImageData memory error");
        SetMemoryError();
    };
    auto* image = As<CVlmImgMsg>(m);
    if (image != nullptr && image->m_raster) {
        if (m_ScanSetting.IsResampling()) {
            // Kept whole per side: the driver asks for it again under new windows (RESCAN).
            Trace("Resampling Scan");
            CVlmImageRaster& store = m_ImageBuffer[m_Side & 1];
            Trace(m_Side == FRONT ? "m_ImageBuffer[FRONT].Put(image)"
                                  : "m_ImageBuffer[BACK].Put(image)");
            if (!store.PutContent(*image->m_raster)) keepFailed();
            Trace("resampling trace : side = %s, length = %d",
                  m_ScanSetting.ResamplingSide == FRONT ? "front" : "back", store.GetHeight());
            Trace("CVlmDriverProcess::OnImageData end");
            return;
        }
        Trace("Normal Scan");
        // The flag is put back after PutContent, so that in a normal scan a piece cannot change it
        // and OnImageDone alone marks the page finished. raw_ReadImage takes the flag as the end
        // of the page.
        const bool complete = m_ImageRaster.m_complete;
        if (!m_ImageRaster.PutContent(*image->m_raster)) keepFailed();
        m_ImageRaster.m_complete = complete;
    }
    Trace("CVlmDriverProcess::OnImageData end");
}

void CVlmDriverProcess::OnImageDone(MsgPtr) {
    if (m_ScanSetting.IsResampling()) {
        CVlmStoreImage& raw = m_ResamplingImageRaster[m_Side & 1];
        // Whatever has not yet been moved by ResampleFrontPiece joins the raw image before it is
        // marked complete, since MakeResampledImage treats a complete side as ready to re-sample
        // whole.
        if (!m_ImageBuffer[m_Side & 1].Empty()) raw.PutContent(m_ImageBuffer[m_Side & 1]);
        raw.m_complete = true;
    } else {
        m_ImageRaster.m_complete = true;
    }
    // These results belong to the page just finished. Left in place, they would satisfy the wait
    // in ReadAutoSizeResult for the following page. The colour results stay until the next front
    // side is announced.
    m_AutoSize[m_Side & 1].reset();
    m_Margin.reset();
}

void CVlmDriverProcess::OnBatchDone(MsgPtr m) {
    m_ImageRaster.Clear();
    for (auto& r : m_ResamplingImageRaster) r.Clear();
    m_bEnd = true;
    PassOn(m);
}

void CVlmDriverProcess::OnError(MsgPtr m) {
    if (auto* error = As<CVlmErrorMsg>(m)) m_SenseData.Assign(error->m_sense);
    PassOn(m);
}

void CVlmDriverProcess::OnPointer(MsgPtr m) {
    auto* tag = As<CVlmTagPtrMsg<CVlmReadData>>(m);
    if (tag != nullptr) {
        // The result object moves out of the message into this class, so the message given to
        // PassOn no longer carries it. Auto-size and colour results are filed under the current
        // side; the margin has one slot for both.
        switch (tag->GetTagId()) {
        case VLM_AUTO_SIZE_RESULT:
            m_AutoSize[m_Side & 1] = std::move(tag->m_object);
            break;
        case VLM_MARGIN_RESULT:
            m_Margin = std::move(tag->m_object);
            break;
        case VLM_DETECT_COLOR_OR_GRAY_RESULT:
            m_ColorOrGray[m_Side & 1] = std::move(tag->m_object);
            break;
        default:
            break;
        }
    }
    PassOn(m);
}

void CVlmDriverProcess::OnTagLong(MsgPtr m) {
    Trace("CVlmDriverProcess::OnPointer(CVlmMsg *pMsg) start");
    auto* tag = As<CVlmTagLongMsg>(m);
    if (tag != nullptr && tag->GetTagId() == VLM_TAG_SCAN_SIDE) {
        // The front opens a new sheet, so both sides' colour results are dropped here. The back
        // must not drop them, because ReadColorOrGrayResult can report the two sides in one
        // answer. Side messages are used up here and not passed on.
        if (tag->m_value == 0) {
            m_Side = FRONT;
            m_ColorOrGray[FRONT].reset();
            m_ColorOrGray[BACK].reset();
        } else if (tag->m_value == 1) {
            m_Side = BACK;
        }
    } else {
        PassOn(m);
    }
    Trace("CVlmEditImageProcess::OnTagLong(CVlmMsg *pMsg) end");
}

int CVlmDriverProcess::ReadImage(std::uint8_t* destination, std::uint32_t length) {
    if (m_ScanSetting.IsResampling()) {
        const int side = m_ScanSetting.ResamplingSide & 1;
        // Both flags are needed: the raw side must be there in full and a re-sampled result must
        // be waiting. This path does not wait for messages; a read that comes too early is a
        // sequence error.
        if (!(m_ResamplingImageRaster[side].m_complete && m_ImageRaster.m_complete)) {
            m_SenseData.SetSequenceError();
            return kCheckCondition;
        }
    }
    return raw_ReadImage(destination, length);
}

int CVlmDriverProcess::raw_ReadImage(std::uint8_t* destination, std::uint32_t length) {
    // A complete page stops the loop even when it holds fewer bytes than asked for, so messages of
    // the next page are not pulled in to fill the request.
    while (m_ImageRaster.GetSize() < length && !m_bError && !m_bEnd && !m_ImageRaster.m_complete) {
        ProcessOneMessage();
    }
    if (m_bError) return kCheckCondition;
    if (m_bEnd) {
        Trace("CVlmDriverProcess::raw_ReadImage ---> IsEnd() error");
        m_SenseData.SetSequenceError();
        return kCheckCondition;
    }
    // A short read is how the driver learns that the page has ended. Asked for 1000 bytes with 600
    // left, it gets 600, a shortfall of 400 in the sense data and kCheckCondition. If the last
    // bytes fill a request exactly, that call returns 0 and the next one reads nothing and reports
    // its whole length as the shortfall.
    const std::size_t read = m_ImageRaster.ReadAndRelease(destination, length);
    if (read == length) return 0;
    // The image ran out inside this request: the next request starts the next image.
    m_ImageRaster.m_complete = false;
    if (!m_SenseData.SetInformationBytes(static_cast<std::uint32_t>(length - read))) {
        Trace(
            "CVlmDriverProcess::raw_ReadImage !m_SenseData.SetInformationBytes(dwDataLen - "
            "dwReadSize)");
        return kNotHandled;
    }
    if (m_notify) m_notify(kCheckCondition);
    return kCheckCondition;
}

int CVlmDriverProcess::SideForResults() const {
    // While re-sampling, the driver chooses the side and the side of the latest message does not
    // matter.
    return m_ScanSetting.IsResampling() ? (m_ScanSetting.ResamplingSide & 1) : (m_Side & 1);
}

int CVlmDriverProcess::ReadAutoSizeResult(std::uint8_t* destination, std::uint32_t length) {
    const int side = SideForResults();
    // Without auto size no result is waited for; the driver gets zeros and success.
    if (!m_ScanSetting.IsAutoSize(DRIVER)) {
        std::memset(destination, 0, length);
        return 0;
    }
    while (!(m_AutoSize[side] && m_Margin) && !m_bError && !m_bEnd) ProcessOneMessage();
    // Both results are needed because the margin corrects the auto-size position. An end of batch
    // without them reads as no paper, while an earlier error keeps its own sense data.
    if (m_bError || !m_AutoSize[side] || !m_Margin) {
        if (!m_bError) m_SenseData.SetNoPaperError();
        if (m_notify) m_notify(kCheckCondition);
        return kCheckCondition;
    }
    using R = CVlmReadData;
    const int top = std::abs(m_Margin->Signed(R::Top));
    m_ScanSetting.TopMargin = top;
    AdjustAutoSizeByMargin(*m_AutoSize[side], top);
    std::memcpy(destination, m_AutoSize[side]->GetBuffer(),
                std::min<std::size_t>(length, m_AutoSize[side]->GetSize()));
    return 0;
}

void CVlmDriverProcess::AdjustAutoSizeByMargin(CVlmReadData& autoSize, int top) {
    using R = CVlmReadData;
    // The stored result is changed in place and may be read twice. With Uly 120 and top 20 the
    // first read gives 100; without this mark a second would give 80.
    if (autoSize.m_adjusted != 0) return;  // once per result
    autoSize.SetField(R::Uly, static_cast<std::int64_t>(autoSize.Signed(R::Uly)) - top);
    autoSize.m_adjusted = 1;
}

int CVlmDriverProcess::ReadMarginResult(std::uint32_t length, std::uint8_t* destination) {
    while (!m_Margin && !m_bError && !m_bEnd) ProcessOneMessage();
    // A margin already received is delivered even when an error has been flagged since, unlike the
    // auto-size and colour reads, which fail on m_bError first.
    if (m_Margin) {
        std::memcpy(destination, m_Margin->GetBuffer(),
                    std::min<std::size_t>(length, m_Margin->GetSize()));
        return 0;
    }
    if (!m_bError) m_SenseData.SetNoPaperError();
    if (m_notify) m_notify(kCheckCondition);
    return kCheckCondition;
}

int CVlmDriverProcess::ReadColorOrGrayResult(std::uint8_t* destination, std::uint32_t length) {
    // The wait covers the requested side only; the other side's fields are filled in if its result
    // happens to be there. If the batch ends first, the call still succeeds and the answer goes
    // out without the missing fields.
    const int side = SideForResults();
    while (!m_ColorOrGray[side] && !m_bError && !m_bEnd) ProcessOneMessage();
    if (m_bError) {
        // The error's own sense stays: a jam must not read as an empty feeder.
        if (m_notify) m_notify(kCheckCondition);
        return kCheckCondition;
    }
    CVlmReadData answer;
    answer.SetSize(length);
    using R = CVlmReadData;
    // Each field that the answer has room for, from the side's result when it holds one.
    auto copy = [&](R::Field f, const std::unique_ptr<R>& from) {
        if (from && from->Holds(f) && answer.Holds(f)) answer.SetField(f, from->GetField(f));
    };
    copy(R::DCGResultFront, m_ColorOrGray[FRONT]);
    copy(R::DCGColorLinesFront, m_ColorOrGray[FRONT]);
    copy(R::DCGResultBack, m_ColorOrGray[BACK]);
    copy(R::DCGColorLinesBack, m_ColorOrGray[BACK]);
    if (length > 0) std::memcpy(destination, answer.GetBuffer(), length);
    return 0;
}

int CVlmDriverProcess::WaitForNextPage() {
    // A finished page is still waiting to be read. Processing more messages could reach the end of
    // the batch, where OnBatchDone would clear it.
    if (m_ImageRaster.m_complete) return 0;
    while (!m_bError && !m_bEnd) {
        const int kind = ProcessOneMessage();
        if (kind == VLM_MSG_IMAGE_START || !m_ImageRaster.Empty() ||
            !m_ResamplingImageRaster[0].Empty() || !m_ResamplingImageRaster[1].Empty()) {
            return 0;
        }
    }
    const int result = m_bError ? kCheckCondition : kNoFurtherPage;
    if (m_notify) m_notify(result);
    return result;
}

void CVlmDriverProcess::DropResults() {
    m_AutoSize[0].reset();
    m_AutoSize[1].reset();
    m_Margin.reset();
    m_ColorOrGray[0].reset();
    m_ColorOrGray[1].reset();
}

void CVlmDriverProcess::Abort() {
    Trace("--abort start--");
    // The stages behind have been stopped and their queues discarded by the caller: nothing more
    // will arrive for this batch.
    m_bEnd = true;
    DropResults();
    m_Side = FRONT;
    for (auto& r : m_ResamplingImageRaster) r.Clear();
    m_ImageRaster.Clear();
    Trace("--abort end--");
}

int CVlmDriverProcess::Discard(const std::uint8_t* data, std::uint32_t length) {
    CVlmDiscardData discard;
    const bool taken = data != nullptr && discard.Copy(data, length);
    // Null or unusable data selects the front, as does a side value of 0.
    const int side = taken && discard.GetField(CVlmDiscardData::Side) != 0 ? BACK : FRONT;
    Trace("CVlmDriverProcess::Discard(%s) start", side == FRONT ? "FRONT" : "BACK");
    if (m_ResamplingImageRaster[side].Empty()) {
        Trace("CVlmDriverProcess::Discard m_ResamplingImageRaster[side].GetSize()==0");
        return kNotHandled;
    }
    m_ResamplingImageRaster[side].Clear();
    // The re-sampled copy goes along with the raw side, so the driver cannot go on reading a page
    // it has discarded.
    m_ImageRaster.Clear();
    Trace("CVlmDriverProcess::Discard end");
    return 0;
}

void CVlmDriverProcess::DumpResampling(const char* format, int side, std::uint32_t counter,
                                       const CVlmImageRaster& image) {
    char name[64];
    // For the front and counter 3, the first format gives beforeResamplingFront[03].bmp.
    qx::FormatInto(name, format, side == FRONT ? "Front" : "Back", static_cast<int>(counter));
    WriteBmp(image, name);
}

int CVlmDriverProcess::MakeResampledImage() {
    const int side = m_ScanSetting.ResamplingSide & 1;
    if (!m_ResamplingFilter) return kNotHandled;
    m_ResamplingFilter->m_ResamplingSide = side;
    // While the "Resampling" counter is not 0, each re-sample leaves a picture before and after.
    const std::uint32_t c = GetHost().ReadSwitch(Key::Filter, "Resampling", 0);
    if (m_ResamplingImageRaster[side].m_complete) return ResampleWholeSide(side, c);
    const int r = ReceiveResamplingImage(side, c);
    if (r != 0) Trace("error :ReceiveResamplingImage Failed(%s)", side == FRONT ? "FRONT" : "BACK");
    return r;
}

int CVlmDriverProcess::ResampleWholeSide(int side, std::uint32_t c) {
    CVlmStoreImage& raw = m_ResamplingImageRaster[side];
    if (c != 0) DumpResampling("beforeResampling%s[%02d].bmp", side, c, raw);
    CVlmImageRaster result;
    const bool complete = raw.m_complete;
    const int r = m_ResamplingFilter->Resample(result, raw);
    raw.m_complete = complete;  // the raw image is kept whole for the next RESCAN
    if (r != 0) {
        Trace("error :m_ResamplingFilter->Resample Failed");
        if (m_notify) m_notify(r);
        return r;
    }
    if (c != 0) {
        DumpResampling("afterResampling%s[%02d].bmp", side, c, result);
        GetHost().WriteSwitch(Key::Filter, "Resampling", c + 1);
    }
    // The old result is cleared first, so a RESCAN replaces the picture instead of adding to it.
    // The complete flag then lets ReadImage accept the page.
    m_ImageRaster.Clear();
    m_ImageRaster.PutContent(result);
    m_ImageRaster.m_complete = true;
    return 0;
}

// Works on a side that is still arriving. Front pieces are re-sampled one by one and appended; for
// the back, everything received so far is re-sampled again and replaces the previous result.
// Returns 0 once OnImageDone has marked the raw side complete.
int CVlmDriverProcess::ReceiveResamplingImage(int side, std::uint32_t c) {
    CVlmStoreImage& raw = m_ResamplingImageRaster[side];
    // The front goes piece by piece only from its first line on: after an earlier RESCAN that
    // failed in mid-page, part of it is kept already, and it is re-sampled whole once all there.
    const bool piecewise = side == BACK || raw.Empty();
    bool started = false;  // a piece of this side has been re-sampled in this RESCAN
    for (;;) {
        // Completion is tested before waiting, because a finished side may have no further message
        // to come.
        if (raw.m_complete) {
            // Nothing arrived while waiting (the pieces came in before): the page is all there.
            if (!started) return ResampleWholeSide(side, c);
            if (side == FRONT) {
                if (const int r = FinishFrontPieces(c); r != 0) return r;
            }
            m_ImageRaster.m_complete = true;
            return 0;
        }
        if (m_bError || m_bEnd) {
            if (m_bEnd && !m_bError) m_SenseData.SetSequenceError();
            if (m_notify) m_notify(kCheckCondition);
            return kCheckCondition;
        }
        // Messages of other kinds and pieces of the other side have already been stored by their
        // handlers, so the loop simply goes round. When not piecewise, started stays false and the
        // side is re-sampled whole at the end.
        if (ProcessOneMessage() != VLM_MSG_IMAGE || (m_Side & 1) != side || !piecewise) continue;
        const int r = side == FRONT ? ResampleFrontPiece(!started) : ResampleBackSoFar(c);
        if (r != 0) return r;
        started = true;
    }
}

int CVlmDriverProcess::ResampleFrontPiece(bool first) {
    CVlmImageRaster piece;
    // The filter changes the copy in place, while the untouched lines go to the raw image for a
    // later RESCAN. The raw lines are stored only after the filter succeeds; until then they stay
    // in m_ImageBuffer, which OnImageDone also collects.
    if (!Copy(piece, m_ImageBuffer[FRONT])) {
        Trace("error :CVlmImageRaster::Copy Failed");
        if (m_notify) m_notify(kInternalError);
        return kInternalError;
    }
    if (m_ResamplingFilter->Resample(piece, first ? FIRST_IMAGE : MIDLE_IMAGE) != 0) {
        Trace("error :m_ResamplingFilter->Resample Failed");
        return kNotHandled;
    }
    if (!m_ResamplingImageRaster[FRONT].PutContent(m_ImageBuffer[FRONT])) {
        Trace(
            "CVlmDriverProcess::ReceiveResamplingImage "
            "m_ResamplingImageRaster[FRONT].PutContent(m_ImageBuffer[FRONT]) Failed");
        return kNotHandled;
    }
    // The filter may give back no lines for a piece; what it still holds comes out with LAST_IMAGE
    // in FinishFrontPieces.
    if (!piece.Empty() && !m_ImageRaster.PutContent(piece)) {
        Trace("CVlmDriverProcess::ReceiveResamplingImage m_ImageRaster.PutContent(tmp) Failed");
        return kNotHandled;
    }
    return 0;
}

int CVlmDriverProcess::FinishFrontPieces(std::uint32_t c) {
    CVlmImageRaster rest;
    if (const int r = m_ResamplingFilter->Resample(rest, LAST_IMAGE); r != 0) {
        Trace("error :m_ResamplingFilter->Resample Failed");
        return r;
    }
    if (!rest.Empty() && !m_ImageRaster.PutContent(rest)) {
        Trace(
            "CVlmDriverProcess::ReceiveResamplingImage m_ImageRaster.PutContent(tmp) in second "
            "time Failed");
        return kNotHandled;
    }
    // The front's pictures can only be written here, where both the raw and the re-sampled page
    // are whole.
    if (c != 0) {
        DumpResampling("beforeResampling%s[%02d].bmp", FRONT, c, m_ResamplingImageRaster[FRONT]);
        DumpResampling("afterResampling%s[%02d].bmp", FRONT, c, m_ImageRaster);
        GetHost().WriteSwitch(Key::Filter, "Resampling", c + 1);  // as every other re-sample
    }
    return 0;
}

// With three pieces of 100 lines, it re-samples 100, then 200, then 300 lines, so the last call
// leaves the full page and no closing step is needed. The counter c stays the same throughout one
// RESCAN: at 5, each call uses the names with [05] and sets the switch to 6.
int CVlmDriverProcess::ResampleBackSoFar(std::uint32_t c) {
    CVlmImageRaster& received = m_ImageBuffer[BACK];
    if (c != 0) DumpResampling("beforeResampling%s[%02d].bmp", BACK, c, received);
    CVlmImageRaster result;
    if (!result.SetType(rst::LISTBUFFER)) {
        Trace("CVlmDriverProcess::ReceiveResamplingImage tmp.SetType(LISTBUFFER) Failed");
        return kNotHandled;
    }
    if (const int r = m_ResamplingFilter->Resample(result, received); r != 0) {
        Trace("error :m_ResamplingFilter->Resample Failed");
        if (m_notify) m_notify(r);
        return r;
    }
    if (c != 0) {
        DumpResampling("afterResampling%s[%02d].bmp", BACK, c, result);
        GetHost().WriteSwitch(Key::Filter, "Resampling", c + 1);
    }
    // The earlier, shorter result must go first, or its lines would stand in front of the new one.
    m_ImageRaster.Clear();
    MoveTo(result, m_ImageRaster);
    return 0;
}

}  // namespace vscan
