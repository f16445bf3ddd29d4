/*
 * Runs the stage that sends scanned pieces through a filter object and puts the outcome back into
 * the message stream. The filter arrives in a pointer message and is then owned here; until it
 * does, image messages pass unchanged. A page runs from image start over its pieces to image done,
 * where LAST_IMAGE fetches the lines the filter still holds. The complexed variant splits each
 * piece into two sides, sends the front at once and keeps the back until the front page is
 * finished. Some handlers process further messages while they wait, so handlers can nest.
 */
#include <new>

#include "Dumps.h"
#include "Host.h"
#include "Pipeline.h"
#include "Trace.h"
#include "common/Format.h"

namespace vscan {

void CVlmEditImageProcess::OnImageStart(MsgPtr m) {
    if (m_FilterObject) {
        m_FilterObject->ResetPage();
        m_PieceStatus = FIRST_IMAGE;
    }
    // The waiting loops of both classes stop as soon as this flag is set, so a new page has to
    // start with it cleared.
    m_bError = false;
    PassOn(m);
}

void CVlmEditImageProcess::OnImageData(MsgPtr m) {
    if (!m_FilterObject) {
        PassOn(m);
        return;
    }
    // The type is tested before release(), so a message of another type stays owned by m and is
    // freed with it; the null image then makes PushPieceImage fail and an error is sent.
    std::unique_ptr<CVlmImgMsg> image(
        As<CVlmImgMsg>(m) != nullptr ? static_cast<CVlmImgMsg*>(m.release()) : nullptr);
    if (!PushPieceImage(std::move(image))) {
        Trace("CVlmEditImageProcess::OnImageData() PushPieceImage(msg) failed.");
        SendInnerError();
    }
}

bool CVlmEditImageProcess::EditImage(CVlmImageRaster& image) {
    Trace("CVlmEditImageProcess::EditImage(CVlmImageRaster &imageRaster) start");
    // The acceptance check of a one-sided piece: the sensor arrangement into image order.
    return m_FilterObject->ArrayCollect(image) &&
           m_FilterObject->Filter(image, m_PieceStatus, m_Side);
}

bool CVlmEditImageProcess::PushPieceImage(std::unique_ptr<CVlmImgMsg> message) {
    if (!message || !message->m_raster) {
        Trace("CVlmEditImageProcess::PushPieceImage ImageRaster == NULL");
        return false;
    }
    if (!EditImage(*message->m_raster)) {
        Trace("CVlmEditImageProcess::PushPieceImage !EditImage(*ImageRaster.Ptr())");
        return false;
    }
    // Set only after a good edit: if the first piece of a page fails, the next one is still
    // filtered as FIRST_IMAGE.
    m_PieceStatus = MIDLE_IMAGE;
    // An empty result is no failure: nothing is sent for this piece, and lines still held come out
    // later. The debug copies are taken first, because the raster leaves with the message.
    if (!message->m_raster->Empty()) {
        if (DebugOn("DebugDuplexImage")) AppendDebugCopy(m_DebugFront, *message->m_raster);
        if (DebugOn("DebugImage")) AppendDebugCopy(m_DebugPage, *message->m_raster);
        MsgPtr out(message.release());
        if (!PassOn(out)) return false;
    }
    return true;
}

bool CVlmEditImageProcess::DebugOn(const char* counter) {
    return GetHost().ReadSwitch(Key::General, counter, 0) != 0;
}

void CVlmEditImageProcess::AppendDebugCopy(CVlmImageRaster& collected,
                                           const CVlmImageRaster& piece) {
    // PutContent takes its argument as non-const, so it gets a copy and the piece can still be
    // sent intact.
    CVlmImageRaster copy;
    copy.CopyFrom(piece);
    collected.PutContent(copy);
}

// The value of the switch is the number in the file name: 7 gives DebugImage007.bmp, and with
// advance 8 is stored for the next one. The two-sided variant writes the front without advance and
// the back with it, so both files of a sheet share a number. The collected raster is cleared
// afterwards, so a caller that still needs its image has to hand in a copy.
void CVlmEditImageProcess::WriteDebugImage(const char* counter, const char* format,
                                           CVlmImageRaster& collected, bool advance) {
    const std::uint32_t c = GetHost().ReadSwitch(Key::General, counter, 0);
    if (c == 0) return;
    char name[64];
    qx::FormatInto(name, format, static_cast<int>(c));
    WriteBmp(collected, name);
    if (advance) GetHost().WriteSwitch(Key::General, counter, c + 1);
    collected.Clear();
}

bool CVlmEditImageProcess::PushImage(CVlmImageRaster& image) {
    auto raster = std::make_unique<CVlmImageRaster>();
    MoveTo(image, *raster);
    MsgPtr message = std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE, std::move(raster));
    return PassOn(message);
}

void CVlmEditImageProcess::OnImageDone(MsgPtr m) {
    if (!m_FilterObject) {
        PassOn(m);
        return;
    }
    CVlmImageRaster rest;
    // The raster goes in empty and comes back with the lines held since the last piece. After a
    // failure the done message still follows the error, so the next stage sees the page end.
    if (!m_FilterObject->Filter(rest, LAST_IMAGE, m_Side)) {
        SendInnerError();
        PassOn(m);
        return;
    }
    if (!rest.Empty() && DebugOn("DebugImage")) AppendDebugCopy(m_DebugPage, rest);
    WriteDebugImage("DebugImage", "DebugImage%03d.bmp", m_DebugPage, true);
    if (!rest.Empty() && !PushImage(rest)) {
        Trace("CVlmEditImageProcess::OnImageDone() m_PushQueue.Push((CVlmMsg *)pNewMsg is failed.");
        SendInnerError();
        PassOn(m);
        return;
    }
    DropResults();
    PassOn(m);
}

void CVlmEditImageProcess::OnNextInformation(MsgPtr) {
    // The incoming message ends here and VLM_MSG_NEXT_PAGE goes on in its place. What follows
    // counts as the back until a side tag or another page says otherwise.
    m_Side = BACK;
    if (!PassOn(std::make_unique<CVlmMsg>(VLM_MSG_NEXT_PAGE))) {
        Trace("m_PushQueue.Push error (OnNextInformation)");
        return;
    }
    DropResults();
}

void CVlmEditImageProcess::OnTagLong(MsgPtr m) {
    Trace("CVlmEditImageProcess::OnPointer(CVlmMsg *pMsg) start");
    auto* tag = As<CVlmTagLongMsg>(m);
    if (tag != nullptr && tag->GetTagId() == VLM_TAG_SCAN_SIDE) {
        OnSideTag(std::move(m));
    } else {
        PassOn(m);
    }
    Trace("CVlmEditImageProcess::OnTagLong(CVlmMsg *pMsg) end");
}

void CVlmEditImageProcess::OnSideTag(MsgPtr m) {
    auto* tag = As<CVlmTagLongMsg>(m);
    // Another value leaves the side as it was, yet the message goes on. The tag needs no null
    // test, because OnTagLong calls here only after checking the type.
    if (tag->m_value == 0 || tag->m_value == 1) m_Side = tag->m_value;
    PassOn(m);
}

// Waits for the paper size and margin records by handling messages from inside the current
// handler; a nested OnPointer fills the two members. They may come in either order: a margin
// record met in the first loop leaves the second with nothing to do. Messages handled here go on
// ahead of the one whose handler is waiting. An error or the end breaks the wait, and without both
// records the filter is given neither.
void CVlmEditImageProcess::FeedSizeToFilter() {
    while (!m_PaperSizeResult && !m_bError && !m_bEnd) ProcessOneMessage();
    while (!m_MarginResult && !m_bError && !m_bEnd) ProcessOneMessage();
    if (!m_PaperSizeResult || !m_MarginResult) return;
    using R = CVlmReadData;
    m_FilterObject->SetPaperSizeResult(0, m_PaperSizeResult->GetField(R::Length), m_Side);
    m_FilterObject->SetMarginResult(
        m_MarginResult->Signed(R::Left), m_MarginResult->Signed(R::Right),
        m_MarginResult->Signed(R::Top), m_MarginResult->Signed(R::Bottom), m_Side);
}

void CVlmEditImageProcess::OnPointer(MsgPtr m) {
    Trace("CVlmEditImageProcess::OnPointer(CVlmMsg *pMsg) start");
    auto* tag = As<CVlmTagMsg>(m);
    const int id = tag != nullptr ? tag->GetTagId() : -1;
    if (id == VLM_FILTER_OBJECT) {
        auto* carrier = As<CVlmTagPtrMsg<CVlmFilter>>(m);
        // The filter stays in this stage, so its message is not passed on.
        if (carrier != nullptr) m_FilterObject = std::move(carrier->m_object);
        Trace("CVlmEditImageProcess::OnPointer(CVlmMsg *pMsg) end");
        return;
    }
    auto* data = As<CVlmTagPtrMsg<CVlmReadData>>(m);
    if (data != nullptr && data->m_object) {
        using R = CVlmReadData;
        if (id == VLM_MARGIN_RESULT) {
            // A copy, since the record itself travels on with the message. The margin is kept even
            // without a filter, unlike the paper size.
            m_MarginResult = std::make_unique<R>();
            m_MarginResult->CopyBuffer(*data->m_object);
        } else if (id == VLM_PAPER_SIZE_RESULT && m_FilterObject) {
            OnDetectPaperSize(*data->m_object);
        } else if (id == VLM_AUTO_SIZE_RESULT && m_FilterObject) {
            OnAutoSizeResult(*data->m_object);
            PassOn(m);
            Trace("CVlmEditImageProcess::OnAutoSizeResult end");
            return;
        } else if (id == VLM_DETECT_SLANT_RESULT && m_FilterObject) {
            OnDetectSlantResult(*data->m_object);
        } else if (id == VLM_DETECT_COLOR_OR_GRAY_RESULT && m_FilterObject) {
            int result = 1, lines = 0;
            if (!m_FilterObject->GetDetectColorOrGrayResult(result, lines, m_Side)) {
                SendInnerError();
            } else {
                Trace("Detect Color Or Gray [%s]result=%s,ColorLines=%d",
                      m_Side == FRONT ? "FRONT" : "BACK", result != 0 ? "Color" : "Gray", lines);
                const bool front = m_Side == FRONT;
                if (!data->m_object->SetField(front ? R::DCGResultFront : R::DCGResultBack,
                                              result != 0 ? 1 : 0) ||
                    !data->m_object->SetField(front ? R::DCGColorLinesFront : R::DCGColorLinesBack,
                                              lines)) {
                    Trace(
                        "CVlmEditImageProcess::OnDetectColorOrGrayResult() (*msg)->SetDataContent "
                        "is failed.");
                    SendInnerError();
                }
            }
        }
    }
    PassOn(m);
    Trace("CVlmEditImageProcess::OnPointer(CVlmMsg *pMsg) end");
}

void CVlmEditImageProcess::OnDetectPaperSize(const CVlmReadData& record) {
    if (!m_PaperSizeResult) {
        // The nothrow form is what makes the null test below work; plain new would throw instead.
        m_PaperSizeResult.reset(new (std::nothrow) CVlmReadData);
        if (!m_PaperSizeResult) {
            Trace(
                "CVlmEditImageProcess::OnDetectPaperSize() (m_PaperSizeResult == NULL) && "
                "(m_PaperSizeResult = new CVlmReadData) == NULL is failed.");
            SendInnerError();
            return;
        }
    }
    m_PaperSizeResult->CopyBuffer(record);
}

void CVlmEditImageProcess::OnAutoSizeResult(CVlmReadData& record) {
    using R = CVlmReadData;
    Trace("CVlmEditImageProcess::OnAutoSizeResult start");
    FeedSizeToFilter();
    int x = 0, y = 0, width = 0, length = 0;
    if (!m_FilterObject->GetAutoSizeResult(x, y, width, length, m_Side)) {
        Trace(
            "CVlmEditImageProcess::OnAutoSizeResult() m_FilterObject->GetAutoSizeResult(ulx, uly, "
            "width, length, m_Side) is failed.");
        SendInnerError();
        return;
    }
    // Having no usable size is not treated as an error: the record keeps the values it came with,
    // and OnPointer passes it on.
    if (width <= 0 || length <= 0) {
        Trace("CVlmEditImageProcess::OnAutoSizeResult invalid result");
        return;
    }
    Trace("Auto Size[%s]ulx=%d,uly=%d,width=%d,length=%d", m_Side == FRONT ? "FRONT" : "BACK", x, y,
          width, length);
    if (!record.SetField(R::Ulx, x) || !record.SetField(R::Uly, y) ||
        !record.SetField(R::Width, width) || !record.SetField(R::Length, length)) {
        Trace("CVlmEditImageProcess::OnAutoSizeResult() (*msg)->SetDataContent is failed.");
        SendInnerError();
    }
}

void CVlmEditImageProcess::OnDetectSlantResult(CVlmReadData& record) {
    FeedSizeToFilter();
    VlmPoint leftTop, rightTop, leftBottom, rightBottom, slant;
    if (!m_FilterObject->GetDetectSlantResult(leftTop, rightTop, leftBottom, rightBottom, slant,
                                              m_Side)) {
        Trace(
            "CVlmEditImageProcess::OnDetectSlantResult() "
            "m_FilterObject->GetDetectSlantResult(leftTop, rightTop, "
            "leftBottom, rightBottom, slantVector, m_Side) is failed.");
        SendInnerError();
        return;
    }
    Trace(
        "Slant Detect result[%s](GetFourPointResult(Upper side)):leftTop.x=0x%x, leftTop.y=0x%x; "
        "rightTop.x=0x%x, "
        "rightTop.y=0x%x",
        m_Side == FRONT ? "FRONT" : "BACK", leftTop.x, leftTop.y, rightTop.x, rightTop.y);
    Trace(
        "Slant Detect result[%s](GetFourPointResult(Lower side)):leftBottom.x=0x%x, "
        "leftBottom.y=0x%x; rightBottom.x=0x%x, rightBottom.y=0x%x",
        m_Side == FRONT ? "FRONT" : "BACK", leftBottom.x, leftBottom.y, rightBottom.x,
        rightBottom.y);
    using R = CVlmReadData;
    // The order has to match ten consecutive field numbers from LeftTopX on: i = 4 writes
    // leftBottom.x and i = 9 writes slant.y.
    const int values[10] = {leftTop.x,    leftTop.y,     rightTop.x,    rightTop.y, leftBottom.x,
                            leftBottom.y, rightBottom.x, rightBottom.y, slant.x,    slant.y};
    for (int i = 0; i < 10; ++i) {
        if (!record.SetField(R::LeftTopX + i, values[i])) {
            Trace("CVlmEditImageProcess::OnDetectSlantResult() (*msg)->SetDataContent is failed.");
            SendInnerError();
            return;
        }
    }
}

// Reports a failure to the next stage as a message and returns nothing, so each caller decides by
// itself how to go on. If the error cannot be built or sent, a trace line is all that remains.
void CVlmEditImageProcess::SendInnerError() {
    Trace("Inner error");
    std::unique_ptr<CVlmErrorMsg> error(new (std::nothrow) CVlmErrorMsg);
    if (!error) {
        Trace("memory error (SendInnerError)");
        return;
    }
    if (!error->m_sense.SetUnKnownError()) {
        Trace("SetUnKnownError error (SendInnerError)");
        return;
    }
    if (!PassOn(MsgPtr(std::move(error)))) Trace("m_PushQueue.Push error (SendInnerError)");
}

bool CVlmEditComplexedImageProcess::EditImage(CVlmImageRaster& image) {
    Trace("CVlmEditComplexedImageProcess::EditImage(CVlmImageRaster &imageRaster) start");
    // The filter keeps each side's state apart, so the sides of one piece may run at once; what
    // the back traces and dumps still comes out after the front's, as if they ran in turn.
    if (!m_BackThread) m_BackThread = std::make_unique<CVlmSideThread>("MELDANOR");
    CVlmImageRaster back;
    // The front stays in image, which PushPieceImage then sends on as the piece.
    if (!m_FilterObject->Separate(image, back, m_BackThread.get())) return false;
    if (!FilterBothSides(image, back)) return false;
    // Both filters have ended by now, so the back pieces are joined in the order they were
    // scanned.
    if (!back.Empty()) m_BackImage.PutContent(back);
    return true;
}

bool CVlmEditComplexedImageProcess::FilterBothSides(CVlmImageRaster& front, CVlmImageRaster& back) {
    // One copy of the status gives both sides the same place in the page. The closures refer to
    // locals of the callers, so RunOnBothThreads must not return before both have ended.
    const int status = m_PieceStatus;
    return RunOnBothThreads(
        m_BackThread.get(), [&] { return m_FilterObject->Filter(front, status, FRONT); },
        [this, &back, status] { return m_FilterObject->Filter(back, status, BACK); });
}

// A piece holds both sides here, so the value of the incoming tag is ignored and 0 is sent for the
// front; PushBackImageAndInformation sends the 1 later.
void CVlmEditComplexedImageProcess::OnSideTag(MsgPtr) {
    m_Side = FRONT;
    if (!PassOn(std::make_unique<CVlmTagLongMsg>(VLM_TAG_SCAN_SIDE, 0))) {
        Trace("m_PushQueue.Push error (in CVlmEditComplexedImageProcess::OnScanSide)");
    }
}

// Finishes a whole sheet in one call. The tail of the front and its done message go out first.
// Messages are then handled until the next-information message has come, whose handler turns
// m_Side to BACK. After that the stored back follows as a page of its own. An error or the end
// stops the wait, but the back is still pushed.
void CVlmEditComplexedImageProcess::OnImageDone(MsgPtr m) {
    if (!m_FilterObject) {
        PassOn(m);
        return;
    }
    CVlmImageRaster rest;
    if (!m_FilterObject->Filter(rest, LAST_IMAGE, FRONT)) {
        Trace(
            "CVlmEditComplexedImageProcess::rawOnImageDone() m_FilterObject->Filter(tmp, "
            "LAST_IMAGE, FRONT) is failed.");
        SendInnerError();
        m_BackImage.Clear();
        PassOn(m);
        return;
    }
    if (!rest.Empty() && DebugOn("DebugDuplexImage")) AppendDebugCopy(m_DebugFront, rest);
    if (!rest.Empty() && !PushImage(rest)) {
        Trace(
            "CVlmEditComplexedImageProcess::rawOnImageDone() m_PushQueue.Push((CVlmMsg *)pNewMsg) "
            "is failed.");
        SendInnerError();
        PassOn(m);
        return;
    }
    WriteDebugImage("DebugDuplexImage", "DebugFrontImage%03d.bmp", m_DebugFront, false);
    PassOn(m);  // the front is complete for the reader
    bool nextInformation = false;
    while (!nextInformation && !m_bError && !m_bEnd) {
        nextInformation = ProcessOneMessage() == VLM_MSG_NEXT_INFORMATION;
    }
    PushBackImageAndInformation();
    DropResults();
}

void CVlmEditComplexedImageProcess::PushBackImageAndInformation() {
    CVlmImageRaster rest;
    if (!m_FilterObject->Filter(rest, LAST_IMAGE, BACK)) {
        // The back side is lost: say so, rather than let the next front take its place.
        SendInnerError();
        m_BackImage.Clear();
        return;
    }
    if (!rest.Empty()) m_BackImage.PutContent(rest);
    // Start, side tag, image and done make the back a page like any other for the next stage. An
    // empty back still gets its start and done.
    if (!PassOn(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE_START))) return;
    if (!PassOn(std::make_unique<CVlmTagLongMsg>(VLM_TAG_SCAN_SIDE, 1))) {
        Trace(
            "m_PushQueue.Push error (in "
            "CVlmEditComplexedImageProcess::PushBackImageAndInformation)");
        return;
    }
    if (DebugOn("DebugDuplexImage")) {
        // WriteDebugImage clears the raster it is given, and m_BackImage is still to be sent.
        CVlmImageRaster copy;
        copy.CopyFrom(m_BackImage);
        WriteDebugImage("DebugDuplexImage", "DebugBackImage%03d.bmp", copy, true);
    }
    if (!m_BackImage.Empty() && !PushImage(m_BackImage)) {
        Trace(
            "CVlmEditComplexedImageProcess::PushBackImageAndInformation() "
            "m_PushQueue.Push((CVlmMsg *)pMsg) is failed.");
        SendInnerError();
    }
    // Emptied after a failed push too, so that these lines cannot run into the back of the next
    // sheet.
    m_BackImage.Clear();
    PassOn(std::make_unique<CVlmMsg>(VLM_MSG_IMAGE_DONE));
    bool nextPage = false;
    while (!nextPage && !m_bError && !m_bEnd) nextPage = ProcessOneMessage() == VLM_MSG_NEXT_PAGE;
}

}  // namespace vscan
