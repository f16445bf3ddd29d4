#include "CFilter/Filter.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/Platform.h"

#include <cstring>
#include <new>

namespace vlm {
namespace {

DefaultParamBlock g_defaults;
constexpr int kNotSetOffsets[] = {8, 12, 16, 20, 24, 28, 32, 36, 72, 76, 80, 84};
constexpr std::uint32_t kLibraryNoMemory = vlmip::kErrorNoMemory;

}  // namespace

CFilterParamClient::~CFilterParamClient() {
    if (m_bOwned && m_pList) m_pList->ReleaseFilterImage(m_lKey);
}

DefaultParamBlock* CFilterParamClient::DefaultParams() {
    g_defaults = DefaultParamBlock{};
    for (int offset : kNotSetOffsets) g_defaults.At(offset) = -1;
    return &g_defaults;
}

CImageInfo* CFilterParamClient::AttachFilterImage(FilterParamSource* list) {
    DebugAssert(m_pFilterImage == nullptr, "m_pFilterImage == NULL");
    if (!list || m_pFilterImage) return m_pFilterImage;
    const std::int32_t key = GetParamKey();
    if (CImageInfo* image = list->FindFilterImage(key, 0)) {
        m_pFilterImage = image;
        m_pList = list;
        m_bOwned = 1;
        m_lKey = key;
    }
    return m_pFilterImage;
}

CFilter::CFilter(const char* libraryName) {
    if (libraryName) {
        const std::size_t length = std::strlen(libraryName);
        m_lpLibName = new (std::nothrow) char[length + 1];
        if (!m_lpLibName) throw kErrNoMemory;
        std::memcpy(m_lpLibName, libraryName, length + 1);
    }
    try {
        Load(nullptr);
        m_lpfnGetLastError = Bind<GetLastErrorFn>("IpGetLastError", false);
    } catch (...) {
        delete[] m_lpLibName;
        throw;
    }
}

CFilter::~CFilter() {
    if (m_lpLibName) {
        DriverLogF("%s(%d) : delete [] m_lpLibName 0x%08x", "CFilter", __LINE__,
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_lpLibName)));
        delete[] m_lpLibName;
    }
}

const char* CFilter::GetLibraryName() const { return m_lpLibName ? m_lpLibName : "VLMIP.DLL"; }

std::int32_t CFilter::SetPosition(std::int32_t position) {
    m_lPosition = position;
    return GetPosition();
}

int CFilter::Start(CImageInfo*, CImageInfo*) { return 0; }
int CFilter::Cont(CImageInfo*, CImageInfo*) { return 0; }
int CFilter::Finish(CImageInfo*, CImageInfo*) { return 0; }
int CFilter::Run(CImageInfo*, CImageInfo*) { return 0; }

void CFilter::CheckError() {
    if (!m_lpfnGetLastError) return;
    const std::uint32_t error = m_lpfnGetLastError();
    if (error == 0) return;
    throw error == kLibraryNoMemory ? kErrNoMemory : kErrSoftware;
}

void CFilter::TraceConstructed() {
    m_tracedName = GetClassName();
    DriverLogF("%s::%s", m_tracedName, "constructor");
}

void CFilter::TraceDestroyed() {
    DriverLogF("%s::%s", m_tracedName ? m_tracedName : "CFilter", "destructor");
}

}  // namespace vlm
