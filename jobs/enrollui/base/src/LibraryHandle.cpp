#include "enrollui/base/LibraryHandle.h"

#include "common/SharedFiles.h"

namespace enrollui {

bool CLibraryHandle::Load(const char* name) {
    Attach(vlm::LoadSharedLibrary(name, nullptr, 0));
    return m_module != nullptr;
}

void CLibraryHandle::Free() {
    if (m_module) ::FreeLibrary(m_module);
    m_module = nullptr;
}

}  // namespace enrollui
