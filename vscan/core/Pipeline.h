#pragma once
// The two stages after the scan stage: the edit stage (on its own thread) filters the raw pieces;
// the reader (on the command thread, pumped by each READ) collects the finished page for the
// driver.

#include <functional>

#include "Filter.h"
#include "Process.h"
#include "SideThread.h"

namespace vscan {

/// Reports a result to the driver's error callback.
using NotifyFn = std::function<void(int)>;

class CVlmEditImageProcess : public CVlmProcess {
public:
    CVlmEditImageProcess(CVlmMsgQueue* pushQueue, CVlmMsgQueue* popQueue)
        : CVlmProcess(popQueue, pushQueue) {}

protected:
    void OnImageStart(MsgPtr m) override;
    void OnImageData(MsgPtr m) override;
    void OnImageDone(MsgPtr m) override;
    void OnNextInformation(MsgPtr m) override;
    void OnPointer(MsgPtr m) override;
    void OnTagLong(MsgPtr m) override;
    virtual bool EditImage(CVlmImageRaster& image);
    virtual void OnSideTag(MsgPtr m);
    bool PushPieceImage(std::unique_ptr<CVlmImgMsg> message);
    bool PushImage(CVlmImageRaster& image);
    void SendInnerError();
    void FeedSizeToFilter();
    void OnDetectSlantResult(CVlmReadData& record);
    void OnAutoSizeResult(CVlmReadData& record);
    void OnDetectPaperSize(const CVlmReadData& record);
    void DropResults() {
        m_PaperSizeResult.reset();
        m_MarginResult.reset();
    }

    // Debug images: copies of the finished pieces, written as a BMP at the end of an image while
    // the "DebugImage" or "DebugDuplexImage" counter (in "General") is not 0.
    static bool DebugOn(const char* counter);
    static void AppendDebugCopy(CVlmImageRaster& collected, const CVlmImageRaster& piece);
    static void WriteDebugImage(const char* counter, const char* format, CVlmImageRaster& collected,
                                bool advance);

    std::unique_ptr<CVlmFilter> m_FilterObject;
    std::unique_ptr<CVlmReadData> m_PaperSizeResult;
    std::unique_ptr<CVlmReadData> m_MarginResult;
    CVlmImageRaster m_DebugPage;
    CVlmImageRaster m_DebugFront;
};

/// Both sides arrive in one combined image: the front streams through, the back is kept whole and
/// sent after the device says the side is complete.
class CVlmEditComplexedImageProcess : public CVlmEditImageProcess {
public:
    using CVlmEditImageProcess::CVlmEditImageProcess;

protected:
    void OnImageDone(MsgPtr m) override;
    bool EditImage(CVlmImageRaster& image) override;
    void OnSideTag(MsgPtr m) override;
    void PushBackImageAndInformation();
    /// Filters the front of a piece here and its back on the side thread.
    bool FilterBothSides(CVlmImageRaster& front, CVlmImageRaster& back);

    CVlmImageRaster m_BackImage;
    std::unique_ptr<CVlmSideThread> m_BackThread;
};

class CVlmDriverProcess : public CVlmProcess {
public:
    CVlmDriverProcess(CVlmSetting& setting, CVlmRequestSenseData& sense, CVlmMsgQueue* input,
                      std::unique_ptr<CVlmFilter> resamplingFilter, NotifyFn notify);

    int ReadImage(std::uint8_t* destination, std::uint32_t length);
    int ReadAutoSizeResult(std::uint8_t* destination, std::uint32_t length);
    int ReadMarginResult(std::uint32_t length, std::uint8_t* destination);
    int ReadColorOrGrayResult(std::uint8_t* destination, std::uint32_t length);
    int WaitForNextPage();
    /// Unload, after the caller has stopped the stages behind and discarded their queues: drops
    /// the results and images held and reports the end of the batch.
    virtual void Abort();
    int Discard(const std::uint8_t* data, std::uint32_t length);
    int MakeResampledImage();
    bool IsImageComplete(int side) const { return m_ResamplingImageRaster[side & 1].m_complete; }
    void ClearImage() { m_ImageRaster.Clear(); }

protected:
    void OnImageStart(MsgPtr m) override;
    void OnImageData(MsgPtr m) override;
    void OnImageDone(MsgPtr m) override;
    void OnBatchDone(MsgPtr m) override;
    void OnError(MsgPtr m) override;
    void OnPointer(MsgPtr m) override;
    void OnTagLong(MsgPtr m) override;
    void SetMemoryError();
    /// The size result's upper edge from the sheet's top, once per result.
    static void AdjustAutoSizeByMargin(CVlmReadData& autoSize, int top);
    int raw_ReadImage(std::uint8_t* destination, std::uint32_t length);
    /// Re-samples the whole kept raw image of `side` into the image the driver reads.
    /// `counter` is the "Resampling" debug counter, read once for the RESCAN.
    int ResampleWholeSide(int side, std::uint32_t counter);
    /// Re-samples `side` while its raw image still arrives: the front piece by piece, the back
    /// as a whole after each piece. Returns once the side is complete.
    int ReceiveResamplingImage(int side, std::uint32_t counter);
    int ResampleFrontPiece(bool first);
    int FinishFrontPieces(std::uint32_t counter);
    int ResampleBackSoFar(std::uint32_t counter);
    /// Writes `image` as a debug picture named by `format` with the side's name and `counter`.
    static void DumpResampling(const char* format, int side, std::uint32_t counter,
                               const CVlmImageRaster& image);
    int SideForResults() const;
    void DropResults();

    CVlmSetting& m_ScanSetting;
    CVlmRequestSenseData& m_SenseData;
    CVlmMsgNullQueue m_NullQueue;
    CVlmStoreImage m_ImageRaster;
    CVlmStoreImage m_ResamplingImageRaster[2];
    CVlmImageRaster m_ImageBuffer[2];
    std::unique_ptr<CVlmFilter> m_ResamplingFilter;
    std::unique_ptr<CVlmReadData> m_AutoSize[2];
    std::unique_ptr<CVlmReadData> m_Margin;
    std::unique_ptr<CVlmReadData> m_ColorOrGray[2];
    NotifyFn m_notify;
    int m_lastKind = -1;
};

/// The model's reader: also keeps the slant and paper-size records that only this model delivers.
class CVlmMirvaDriverProcess : public CVlmDriverProcess {
public:
    using CVlmDriverProcess::CVlmDriverProcess;
    int ReadSlantResult(std::uint8_t* destination, std::uint32_t length);
    int ReadPaperSizeResult(std::uint8_t* destination, std::uint32_t length);
    void Abort() override;

protected:
    void OnImageStart(MsgPtr m) override;
    void OnImageData(MsgPtr m) override;
    void OnImageDone(MsgPtr m) override;
    void OnPointer(MsgPtr m) override;
    /// The corners measured from the sheet's left and top margins, once per record.
    static void RelocateSlantPoints(CVlmReadData& slant, int left, int top);
    /// Waits for `record` and the margin result; kCheckCondition (with the notification) when none
    /// comes.
    int WaitFor(const std::unique_ptr<CVlmReadData>& record);

    std::unique_ptr<CVlmReadData> m_Slant[2];
    std::unique_ptr<CVlmReadData> m_PaperSize;
    std::uint32_t m_PageLength = 0;
};

}  // namespace vscan
