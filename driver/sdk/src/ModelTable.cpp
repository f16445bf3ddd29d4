/*
 * Looks up and edits values in one flat table that holds all models in a row and ends at key 0.
 * Reads fall back to the caller's default, while writes change only entries that exist.
 */
#include "sdk/ModelTable.h"

namespace sdk {

SDKModelEntry* SDKModelTableC::Find(std::int32_t model, std::int32_t key) const {
    if (!m_table) return nullptr;
    std::int32_t current = -1;
    for (SDKModelEntry* entry = m_table; entry->key != 0; ++entry) {
        // A start entry opens the section of the model in its value, and later keys belong to that
        // model until the next start. Within a section the first match wins.
        if (entry->key == kModelStart) current = static_cast<std::int32_t>(entry->value);
        if (current == model && entry->key == key) return entry;
    }
    return nullptr;
}

std::int32_t SDKModelTableC::GetLong(std::int32_t key, std::int32_t def) const {
    const SDKModelEntry* entry = Find(m_model, key);
    return entry ? static_cast<std::int32_t>(entry->value) : def;
}

const char* SDKModelTableC::GetString(std::int32_t key, const char* def) const {
    const SDKModelEntry* entry = Find(m_model, key | kTextKey);
    return entry ? reinterpret_cast<const char*>(entry->value) : def;
}

std::intptr_t SDKModelTableC::SetValue(std::int32_t key, std::intptr_t value) {
    if (SDKModelEntry* entry = Find(m_model, key)) entry->value = value;
    return value;
}

std::int32_t SDKModelTableC::Remove(std::int32_t key) {
    if (SDKModelEntry* entry = Find(m_model, key)) entry->key = kModelRemoved;
    return 0;
}

}  // namespace sdk
