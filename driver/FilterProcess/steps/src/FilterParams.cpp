#include "FilterProcess/FilterParams.h"

#include "CFilter/Detectors.h"
#include "FilterProcess/FilterProcess.h"
#include "FilterProcess/FltPara.h"

#include "VlmClassLib/DriverLog.h"

#include <algorithm>
#include <cstring>

namespace vlm::filter {
namespace {

void TraceDelete(const char* what, const void* object) {
    if (object)
        DriverLogF("delete %s 0x%08x", what,
                   static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(object)));
}

}  // namespace

CFilterParamSet::CFilterParamSet(const DefaultParamBlock& block) : m_Param(block) {}

CFilterParamSet::~CFilterParamSet() { Clear(); }

void CFilterParamSet::Clear() {
    DeletePages(true, true);
    m_keys.clear();
}

bool CFilterParamSet::HasKey(std::int32_t key) const {
    return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
}

bool CFilterParamSet::RemoveKey(std::int32_t key) {
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    if (it == m_keys.end()) return false;
    m_keys.erase(it);
    return true;
}

void CFilterParamSet::AddKey(std::int32_t key) {
    if (!HasKey(key)) m_keys.push_back(key);
}

void CFilterParamSet::DeletePages(bool front, bool back) {
    if (front && m_front) {
        TraceDelete("m_Param.pPage", m_front.get());
        m_front.reset();
    }
    if (back && m_back) {
        TraceDelete("m_Param.pPageBack", m_back.get());
        m_back.reset();
    }
}

void CFilterParamSet::SetPages(CImageInfo* front, CImageInfo* back) {
    if (front && front != m_front.get()) m_front.reset(front);
    if (back && back != m_back.get()) m_back.reset(back);
}

CFilterParams::CFilterParams() = default;
CFilterParams::~CFilterParams() { DeleteAll(); }

CFilterParamSet* CFilterParams::At(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    auto it = m_sets.begin();
    std::advance(it, index);
    return it->get();
}

CFilterParamSet* CFilterParams::WithKey(std::int32_t key) {
    for (auto& set : m_sets)
        if (set->HasKey(key)) return set.get();
    return nullptr;
}

void CFilterParams::Register(CFilterParamClient& filter) {
    if (filter.UsesParamSet()) AddKey(filter.DefaultParams(), filter.GetParamKey());
}

void CFilterParams::AddKey(const DefaultParamBlock* block, std::int32_t key) {
    if (!block || key == 0) return;
    for (auto& set : m_sets) {
        if (std::memcmp(&set->m_Param, block, sizeof *block) == 0) {
            set->AddKey(key);
            return;
        }
    }
    try {
        m_sets.push_back(std::make_unique<CFilterParamSet>(*block));
    } catch (const std::bad_alloc&) {
        throw kErrNoMemory;
    }
    m_sets.back()->AddKey(key);
}

void CFilterParams::UnregisterKey(std::int32_t key) {
    for (auto it = m_sets.begin(); it != m_sets.end(); ++it) {
        if (!(*it)->RemoveKey(key)) continue;
        if ((*it)->KeyCount() == 0) {
            TraceDelete("node->tData", it->get());
            m_sets.erase(it);
        }
        return;
    }
}

DefaultParamBlock* CFilterParams::GetAt(int index) {
    CFilterParamSet* set = At(index);
    return set ? &set->m_Param : nullptr;
}

DefaultParamBlock* CFilterParams::GetByKey(std::int32_t key) {
    CFilterParamSet* set = WithKey(key);
    return set ? &set->m_Param : nullptr;
}

void CFilterParams::SetPagesAt(int index, CImageInfo* front, CImageInfo* back) {
    if (CFilterParamSet* set = At(index)) set->SetPages(front, back);
}

void CFilterParams::SetPagesByKey(std::int32_t key, CImageInfo* front, CImageInfo* back) {
    if (CFilterParamSet* set = WithKey(key)) set->SetPages(front, back);
}

void CFilterParams::DeletePagesAt(int index, bool front, bool back) {
    if (CFilterParamSet* set = At(index)) set->DeletePages(front, back);
}

CImageInfo* CFilterParams::GetPageAt(int index, bool back) {
    CFilterParamSet* set = At(index);
    return set ? set->GetPage(back) : nullptr;
}

CImageInfo* CFilterParams::GetPageByKey(std::int32_t key, bool back) {
    CFilterParamSet* set = WithKey(key);
    return set ? set->GetPage(back) : nullptr;
}

bool CFilterParams::HasPage(int index) { return GetPageAt(index, false) != nullptr; }
bool CFilterParams::HasKey(std::int32_t key) { return WithKey(key) != nullptr; }

bool CFilterParams::HasKeyAt(int index, std::int32_t key) {
    CFilterParamSet* set = At(index);
    return set && set->HasKey(key);
}

int CFilterParams::KeyCountAt(int index) {
    CFilterParamSet* set = At(index);
    return set ? static_cast<int>(set->KeyCount()) : 0;
}

void CFilterParams::DeleteAll() {
    for (auto& set : m_sets) TraceDelete("node->tData", set.get());
    m_sets.clear();
}

CImageInfo* CFilterParams::FindFilterImage(std::int32_t key, int index) {
    return GetPageByKey(key, index != 0);
}

// The images stay with their set until the list goes.
void CFilterParams::ReleaseFilterImage(std::int32_t) {}

bool PrepareDeleteHole(const CFltParam& page, CFilterParams* list, FilterProcess* driver) {
    const bool wanted =
        page.IsDeleteHole() || (driver && driver->GetTagValue("TagDeleteHole") != 0);
    if (wanted && list) {
        CDeleteHole filter(page->XRes.ToLong(), page->YRes.ToLong());
        list->Register(filter);
    }
    return true;
}

}  // namespace vlm::filter
