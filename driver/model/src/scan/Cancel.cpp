// The stop request of a cancel seen while the scan waits for paper.

#include "ScanSupport.h"

namespace model {

void SDKDriverC::SetStopRequest(std::int32_t reason) {
    if (reason != 2 && m_bCancel) pM->m_bStopRequest = true;
}

}  // namespace model
