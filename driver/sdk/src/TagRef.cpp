#include "sdk/TagRef.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sdk/Errors.h"

namespace sdk {
namespace {

/// Suspends the driver's tag caches for a scope, when they were on and it is asked to.
class CachesSuspended {
public:
    CachesSuspended(SDKTagModelC* driver, bool active)
        : m_driver(active && driver && driver->TagCachesOn() ? driver : nullptr) {
        if (m_driver) m_driver->SuspendTagCaches();
    }
    ~CachesSuspended() {
        if (m_driver) m_driver->ResumeTagCaches();
    }
    CachesSuspended(const CachesSuspended&) = delete;
    CachesSuspended& operator=(const CachesSuspended&) = delete;

private:
    SDKTagModelC* m_driver;
};

/// Keeps the index tags' values and puts them back on every way out.
class IndexValuesKept {
public:
    explicit IndexValuesKept(std::span<const SDKTagBaseC::IndexTag> index) : m_index(index) {
        for (const auto& entry : index) m_saved.push_back(entry.tag->GetLong(0));
    }
    ~IndexValuesKept() {
        for (std::size_t k = m_saved.size(); k-- > 0;) {
            try {
                m_index[k].tag->SetLong(0, m_saved[k]);
            } catch (int) {  // an index tag always holds a value it had before
            }
        }
    }
    IndexValuesKept(const IndexValuesKept&) = delete;
    IndexValuesKept& operator=(const IndexValuesKept&) = delete;

private:
    std::span<const SDKTagBaseC::IndexTag> m_index;
    std::vector<std::int32_t> m_saved;
};

}  // namespace

SDKTagRefC::SDKTagRefC(SDKTagBaseC& tag, std::int32_t element)
    : m_tag(&tag), m_element(element), m_given(element < 0 ? -1 : 0) {}

SDKTagRefC::SDKTagRefC(SDKTagBaseC& tag, std::int32_t element,
                       std::initializer_list<std::int32_t> values, bool suspendCaches)
    : m_tag(&tag), m_element(element), m_given(0), m_suspendCaches(suspendCaches) {
    for (std::int32_t v : values) {
        if (m_given == 3) throw PIX_ERR_PARAM;
        m_values[static_cast<std::size_t>(m_given++)] = v;
    }
}

void SDKTagRefC::AtGiven(const std::function<void()>& work) const {
    CachesSuspended caches(m_tag->GetDriver(), m_suspendCaches);
    const auto index = m_tag->IndexList();
    const std::size_t n = std::min(index.size(), static_cast<std::size_t>(std::max(m_given, 0)));
    IndexValuesKept kept(index.first(n));
    for (std::size_t k = 0; k < n; ++k) index[k].tag->SetLong(0, m_values[k]);
    work();
}

void SDKTagRefC::ForEachCombination(const std::function<void()>& work) const {
    if (m_given != -1) {
        AtGiven(work);
        return;
    }
    CachesSuspended caches(m_tag->GetDriver(), m_suspendCaches);
    const auto index = m_tag->IndexList();
    if (index.empty()) {
        work();
        return;
    }
    IndexValuesKept kept(index);
    std::vector<SDKChoicePtrC> choices;
    std::vector<std::int32_t> position(index.size(), 0);
    for (const auto& entry : index) {
        choices.push_back(entry.tag->GetChoice());
        if (!choices.back() || entry.count < 1) throw PIX_ERR_PARAM;
        entry.tag->SetLong(0, choices.back()->GetLong(0));
    }
    for (;;) {
        work();
        // Advance the last index tag; one that runs out starts again and moves the one before.
        std::size_t k = index.size();
        for (;;) {
            if (k == 0) return;
            --k;
            if (++position[k] < index[k].count) {
                index[k].tag->SetLong(0, choices[k]->GetLong(position[k]));
                break;
            }
            position[k] = 0;
            index[k].tag->SetLong(0, choices[k]->GetLong(0));
        }
    }
}

std::int32_t SDKTagRefC::GetLong(std::int32_t element) const {
    std::int32_t v = 0;
    AtGiven([&] { v = m_tag->GetLong(element); });
    return v;
}

SDKRatC SDKTagRefC::GetRational(std::int32_t element) const {
    SDKRatC v;
    AtGiven([&] { v = m_tag->GetRational(element); });
    return v;
}

std::string SDKTagRefC::GetAscii() const {
    std::string v;
    AtGiven([&] { v = m_tag->GetAscii(); });
    return v;
}

std::int32_t SDKTagRefC::GetLength() const {
    std::int32_t v = 0;
    AtGiven([&] { v = m_tag->GetLength(); });
    return v;
}

void SDKTagRefC::SetLong(std::int32_t element, std::int32_t value) {
    ForEachCombination([&] {
        if (element < 0) {
            m_tag->SetLongAll(value);
        } else {
            m_tag->SetLong(element, value);
        }
    });
}

void SDKTagRefC::SetLongAll(std::int32_t value) { SetLong(-1, value); }

void SDKTagRefC::SetRational(std::int32_t element, SDKRatC value) {
    ForEachCombination([&] {
        if (element < 0) {
            m_tag->SetRationalAll(value);
        } else {
            m_tag->SetRational(element, value);
        }
    });
}

void SDKTagRefC::SetRationalAll(SDKRatC value) { SetRational(-1, value); }

void SDKTagRefC::SetAscii(const char* text) {
    ForEachCombination([&] { m_tag->SetAscii(text); });
}

void SDKTagRefC::SetLength(std::int32_t length) {
    ForEachCombination([&] { m_tag->SetLength(length); });
}

void SDKTagRefC::SetDefaultOne() {
    ForEachCombination([&] { m_tag->SetDefaultOne(); });
}

std::string SDKTagRefC::Key() const {
    std::string key = m_tag->GetName();
    for (const auto& entry : m_tag->IndexList()) {
        key += "(" + std::to_string(entry.tag->GetLong(0)) + ")";
    }
    return key;
}

void SDKTagRefC::SaveToFile(WriteFn write, void* context, std::int32_t user) const {
    ForEachCombination([&] {
        const std::int32_t count = m_tag->GetType() == kTypeAscii ? 1 : m_tag->GetLength();
        const std::string key = Key();
        if (count != 1) {
            const std::string lengthKey = key + ".Length";
            const std::string lengthText = std::to_string(count);
            const std::int32_t answer = write(context, lengthKey.c_str(), lengthText.c_str(), user);
            if (answer < 0) throw static_cast<int>(answer);
        }
        const std::string value = m_tag->StoredValueText();
        const std::int32_t answer = write(context, key.c_str(), value.c_str(), user);
        if (answer < 0) throw static_cast<int>(answer);
    });
}

namespace {

/// The number that a length key holds, when the file has one; a failed read is thrown.
bool ReadLengthKey(SDKTagRefC::ReadFn read, void* context, std::int32_t user,
                   const std::string& key, std::int32_t& length) {
    char buffer[64] = {};
    const std::string lengthKey = key + ".Length";
    const std::int32_t got = read(context, lengthKey.c_str(), "", buffer,
                                  static_cast<std::int32_t>(sizeof buffer), user);
    if (got < 0) throw static_cast<int>(got);  // the store failed: the restore ends here
    if (got == 0 || buffer[0] == '\0') return false;
    length = static_cast<std::int32_t>(std::atol(buffer));
    return true;
}

}  // namespace

void SDKTagRefC::CheckFileLengths(ReadFn read, void* context, std::int32_t user) const {
    if (m_tag->GetType() == kTypeAscii) return;
    ForEachCombination([&] {
        std::int32_t length = 0;
        if (ReadLengthKey(read, context, user, Key(), length) &&
            (length < 0 || length > kMaxTagLength)) {
            throw PIX_ERR_PARAM;
        }
    });
}

void SDKTagRefC::RestoreFromFile(ReadFn read, void* context, std::int32_t user) const {
    ForEachCombination([&] {
        const bool text = m_tag->GetType() == kTypeAscii;
        std::int32_t count = text ? 1 : m_tag->GetLength();
        const std::string key = Key();
        std::vector<char> buffer(64);
        if (!text && ReadLengthKey(read, context, user, key, count)) m_tag->SetLength(count);
        for (;;) {
            buffer[0] = '\0';
            const std::int32_t got = read(context, key.c_str(), "", buffer.data(),
                                          static_cast<std::int32_t>(buffer.size()), user);
            if (got < 0) throw static_cast<int>(got);
            if (got < static_cast<std::int32_t>(buffer.size()) - 1) break;
            if (buffer.size() >= (1u << 24)) throw PIX_ERR_NOMEM;
            buffer.assign(buffer.size() * 2, '\0');
        }
        if (buffer[0] == '\0') return;
        m_tag->StoreValueText(buffer.data(), count);
    });
}

SDKTagRefC::operator std::int32_t() const {
    const std::int32_t element = std::max(m_element, 0);
    if (m_tag->GetType() == kTypeRational) return GetRational(element).ToLong();
    return GetLong(element);
}

SDKTagRefC::operator SDKRatC() const { return GetRational(std::max(m_element, 0)); }

SDKTagRefC::operator RATIONAL() const { return GetRational(std::max(m_element, 0)).ToRational(); }

SDKTagRefC::operator std::string() const { return GetAscii(); }

SDKTagRefC& SDKTagRefC::operator=(std::int32_t value) {
    SetLong(m_element, value);
    return *this;
}

SDKTagRefC& SDKTagRefC::operator=(SDKRatC value) {
    SetRational(m_element, value);
    return *this;
}

SDKTagRefC& SDKTagRefC::operator=(const char* text) {
    SetAscii(text);
    return *this;
}

SDKTagRefC& SDKTagRefC::operator=(const SDKTagRefC& other) {
    switch (m_tag->GetType()) {
    case kTypeAscii:
        return *this = static_cast<std::string>(other).c_str();
    case kTypeRational:
        return *this = static_cast<SDKRatC>(other);
    default:
        return *this = static_cast<std::int32_t>(other);
    }
}

SDKTagRefC SDKTagRefC::operator[](std::int32_t element) const {
    SDKTagRefC ref = *this;
    ref.m_element = element;
    if (ref.m_given == -1) ref.m_given = 0;
    return ref;
}

}  // namespace sdk
