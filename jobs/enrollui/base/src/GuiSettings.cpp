#include "enrollui/base/GuiSettings.h"

#include "enrollui/base/Errors.h"

namespace enrollui {

CGuiSettings::CGuiSettings() {
    ::GetSystemTime(&noticeDates[0]);
    noticeDates[1] = noticeDates[0];
}

CGuiSettings::~CGuiSettings() { SetJobs(nullptr); }

IJobs& CGuiSettings::Jobs() const {
    if (!m_jobs) throw ComError{E_POINTER};
    return *m_jobs;
}

void CGuiSettings::SetJobs(IJobs* jobs) {
    if (jobs) jobs->AddRef();
    if (m_jobs) m_jobs->Release();
    m_jobs = jobs;
}

bool CGuiSettings::IsDisabled(std::int32_t functionId) const {
    const auto found = m_disabled.find(functionId);
    return found != m_disabled.end() && found->second != 0;
}

}  // namespace enrollui
