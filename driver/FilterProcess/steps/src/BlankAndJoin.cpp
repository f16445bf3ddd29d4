// The blank-page decision and the side-by-side join of two page images.

#include "FilterProcess/FilterProcess.h"

#include "CFilter/Detectors.h"
#include "FilterProcess/PageJoin.h"

#include "VlmClassLib/DriverLog.h"
#include "sdk/DataList.h"
#include "sdk/Errors.h"
#include "sdk/Messages.h"

#include <memory>

namespace vlm::filter {

bool FilterProcess::GetBlankMeasurement(double*) { return false; }

const BlankThresholdTable& FilterProcess::GetBlankThresholds() {
    if (!m_blankThresholds) {
        m_blankThresholds = std::make_unique<BlankThresholdTable>();
        FillBlankThresholds(*m_blankThresholds);
    }
    return *m_blankThresholds;
}

// The driver that carries the pipeline answers its tags; on its own the pipeline knows none.
std::int32_t FilterProcess::GetTagValue(const char*) { throw sdk::PIX_ERR_SOFTWARE; }

sdk::SDKMsgDataBaseC* FilterProcess::CreateDataMessage(std::int32_t bytes) {
    return sdk::CreateSDKMsgDataC(bytes);
}

int FilterProcess::IsBlankPage(CImageInfo* image, int value1, int value2, int threshold) {
    if (!image) return 0;
    DriverLogF("IsBlankPage  xpos %d, ypos %d, width %d, height %d, sync %d", image->X(),
               image->Y(), image->Width(), image->Height(), image->Sync());
    if (threshold == 0) return 0;
    double dark = 0;
    if (!GetBlankMeasurement(&dark)) {
        std::unique_ptr<CImageInfo> copy(image->Duplicate());
        CIsBlankPage test(value1, value2, copy->IsInverted() ? 1 : 0);
        test.IsBlank(copy->GetInfo());
        dark = test.DarkPixels();
    }
    return IsBlankByCount(dark, image->XResolution(), threshold, GetBlankThresholds()) ? 1 : 0;
}

CImageInfo* FilterProcess::PutImageOnSide(CImageInfo* left, CImageInfo* right, int align,
                                          int colour) {
    if (left && right) {
        DumpImage("DebugNabrolLeft", left);
        DumpImage("DebugNabrolRight", right);
    }
    return JoinSideBySide(left, right, (align & 1) != 0, colour);
}

}  // namespace vlm::filter
