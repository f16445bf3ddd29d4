#include "Security.h"

#include <sddl.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "common/UniqueHandle.h"

namespace svc {
namespace {

// The string form of the SID of the account this process runs under.
std::wstring CurrentUserSid() {
    qx::UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put())) return {};
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

}  // namespace

LocalAccess::LocalAccess(DWORD clientAccess) {
    std::wstring sddl = L"D:P(D;;GA;;;NU)(A;;GA;;;SY)(A;;GA;;;BA)";
    const std::wstring self = CurrentUserSid();
    if (!self.empty()) sddl += L"(A;;GA;;;" + self + L")";
    wchar_t rights[16];
    std::swprintf(rights, std::size(rights), L"0x%08lx", static_cast<unsigned long>(clientAccess));
    sddl += L"(A;;" + std::wstring(rights) + L";;;AU)";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &m_descriptor, nullptr))
        m_descriptor = nullptr;
    m_attributes.nLength = sizeof(m_attributes);
    m_attributes.lpSecurityDescriptor = m_descriptor;
    m_attributes.bInheritHandle = FALSE;
}

LocalAccess::~LocalAccess() {
    if (m_descriptor) ::LocalFree(m_descriptor);
}

}  // namespace svc
