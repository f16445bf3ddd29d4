#pragma once
// The tag family. SDKTagBaseC carries the virtual operations of every tag with the framework's
// answers; SDKTagC<T> stores values, one vector per combination of the index tags' values, in two
// sets (the host's and the scan thread's frozen copy) with a save stack each; the typed classes add
// the validated reads and writes.
//
// Plain operations (GetLong, SetLong, ...) read and write stored values; the Check forms apply
// availability and the choice. A position outside the stored vector is -4501; a tag that has no
// values yet (not initialised) answers -4502.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sdk/Choices.h"
#include "sdk/TagModel.h"
#include "sdk/Values.h"

namespace sdk {

/// Type codes of GetType.
inline constexpr std::int32_t kTypeAscii = 2;
inline constexpr std::int32_t kTypeLong = 4;
inline constexpr std::int32_t kTypeRational = 5;

/// "None" for the dialog colours: the control keeps its own.
inline constexpr std::uint32_t kNoColor = 0xFF010101;

/// The largest number of values a tag takes.
inline constexpr std::int32_t kMaxTagLength = 65536;

class SDKTagRefC;

class SDKTagBaseC {
public:
    /// An index tag as bound by Initialize.
    struct IndexTag {
        SDKTagBaseC* tag;
        std::int32_t span;   // last - first + 1 of its choice
        std::int32_t first;  // the choice's first value
        std::int32_t count;  // the choice's number of items
    };

    /// Registers the tag in the driver's table.
    explicit SDKTagBaseC(SDKTagModelC& driver);
    SDKTagBaseC(const SDKTagBaseC&) = delete;
    SDKTagBaseC& operator=(const SDKTagBaseC&) = delete;
    virtual ~SDKTagBaseC() = default;

    virtual void Initialize();
    SDKTagModelC* GetDriver() const { return m_pDriver; }
    virtual void CopyValues() {}
    virtual void FreeCopy() {}
    /// Whether Initialize has given the tag its values.
    virtual bool HasValues() const { return false; }
    virtual std::int32_t GetType() const;
    virtual std::uint16_t GetTagID() const { return 0; }
    virtual std::uint32_t GetWordID() const { return GetTagID(); }
    virtual bool IsSaved() const { return GetTagID() != 0; }
    virtual bool IsSticky() const { return true; }
    virtual bool IsEnabled() const { return true; }
    virtual bool IsCacheable() const { return false; }
    virtual bool IsVisible() const { return true; }
    virtual bool IsWindowLocked() const;
    virtual bool IsAdvancedSetting() const { return true; }
    virtual SDKChoicePtrC GetChoice() const;
    virtual SDKChoicePtrC GetDisabledChoice() const;

    virtual std::int32_t GetLong(std::int32_t element) const;
    virtual void SetLong(std::int32_t element, std::int32_t value);
    virtual std::int32_t GetLongCheck(std::int32_t element, bool driverRead);
    virtual void SetLongCheck(std::int32_t element, std::int32_t value);
    virtual std::int32_t GetDisabledLong() const { return 0; }
    virtual std::int32_t GetLongDefault(std::int32_t element) const;
    virtual void UserSetLong(std::int32_t element, std::int32_t value) { SetLong(element, value); }
    virtual std::int32_t UserGetLong(std::int32_t element) const { return GetLong(element); }
    virtual std::int32_t DriverGetLong(std::int32_t element);

    virtual std::string GetAscii() const;
    virtual void SetAscii(const char* text);
    virtual std::string GetAsciiCheck(bool driverRead);
    virtual void SetAsciiCheck(const char* text);
    virtual std::string GetDisabledAscii() const {
        return "bad; called SDKTagBaseC::GetDisabledAscii";
    }
    /// The choice's default text, cut to `length` - 1 characters; a length of 0 writes nothing.
    virtual void GetAsciiDefault(std::int32_t length, char* buffer) const;
    virtual void UserSetAscii(const char* text) { SetAscii(text); }
    virtual std::string UserGetAscii() const { return GetAscii(); }
    virtual std::string DriverGetAscii() { return GetAscii(); }

    virtual SDKRatC GetRational(std::int32_t element) const;
    virtual void SetRational(std::int32_t element, SDKRatC value);
    virtual SDKRatC GetRationalCheck(std::int32_t element, bool driverRead);
    virtual void SetRationalCheck(std::int32_t element, SDKRatC value);
    virtual SDKRatC GetDisabledRational() const { return {}; }
    virtual SDKRatC GetRationalDefault(std::int32_t element) const;
    virtual void UserSetRational(std::int32_t element, SDKRatC value);
    virtual SDKRatC UserGetRational(std::int32_t element) const;
    virtual SDKRatC DriverGetRational(std::int32_t element);

    virtual void SetDefaultOne();
    /// Every index combination to the choice's defaults. Errors are traced, not passed on.
    virtual void SetDefault();
    virtual std::int32_t GetLengthDefault() const;
    virtual const char* GetName() const { return "bad; from SDKTagBaseC\n"; }

    // Value text (the host's text messages and the dialogs).
    virtual std::string GetValueString(std::int32_t element, std::uint32_t mask);
    virtual std::string GetChoiceString(std::int32_t item, std::uint32_t mask);
    void SetValueString(const char* text, std::uint32_t mask) { SetValueStringAt(0, text, mask); }
    virtual void SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask);

    virtual std::int32_t GetTwainInfo() const { return 0; }
    virtual void SaveValue();
    virtual void RestoreValue();
    virtual void FlushValue();
    virtual std::int32_t GetLength() const;
    virtual void SetLength(std::int32_t length);
    /// Names of the index tags ("Window", "SubWindow"); none by default.
    virtual std::span<const char* const> GetIndexTags() const { return {}; }
    virtual std::int32_t GetVersionIndex() const;
    virtual std::uint32_t GetTextColor() const { return kNoColor; }
    virtual std::uint32_t GetBackColor() const { return kNoColor; }
    virtual std::int32_t GetLinkedControlID(std::int32_t) const { return 0; }
    virtual void NotifyDialog(void* /*window*/) {}
    /// The host asked about the tag's value or choice (Config_1 then lists the devices).
    virtual void OnHostQuery() {}

    /// The stored values as settings text ("1 2 3", "3/4 1", the text) and back; not validated and
    /// not through a class's overrides. The count of values is the caller's.
    virtual std::string StoredValueText() const;
    virtual void StoreValueText(const char* text, std::int32_t count);

    // Conveniences over the virtual operations.
    std::int32_t GetLongValue() const { return GetLong(0); }
    SDKRatC GetRationalValue() const { return GetRational(0); }
    std::int32_t GetRationalAsLong() const { return GetRational(0).ToLong(); }
    RATIONAL GetRationalPair() const { return GetRational(0).ToRational(); }
    std::string GetAsciiValue() const { return GetAscii(); }
    void SetLongAll(std::int32_t value);
    void SetRationalAll(SDKRatC value);
    /// Window-indexed, the driver has a Window tag, and that tag is 0: a set applies to all
    /// windows.
    bool IsAllWindows() const;
    bool IsWindowIndexed() const { return m_bWindowIndexed; }
    std::span<const IndexTag> IndexList() const { return m_IndexList; }
    std::int32_t IndexMax() const { return m_iIndexMax; }

    /// Measures: lengths in inches shown in a unit (1 inches, 2 cm, 3 points) and read back.
    static std::string FormatMeasure(SDKRatC inches, std::int32_t unit);
    static SDKRatC ParseMeasure(const char* text, std::int32_t unit, SDKRatC resolution);

protected:
    /// Binds the index tags and sets m_iIndexMax; typed classes then make their values.
    void BindIndexTags();
    void InvalidateCache() { m_bCacheValid = false; }
    friend class SDKTagModelC;

    SDKTagModelC* m_pDriver;
    std::int32_t m_iIndexMax = 1;
    bool m_bWindowIndexed = false;
    std::vector<IndexTag> m_IndexList;
    std::int32_t m_lCache = 0;
    bool m_bCacheValid = false;
    bool m_bCacheOn = false;
};

/// Value storage over SDKLongC, SDKRatC or SDKAsciiC.
template <typename T>
class SDKTagC : public SDKTagBaseC {
public:
    using SDKTagBaseC::SDKTagBaseC;

    void Initialize() override;
    void CopyValues() override;
    void FreeCopy() override;
    bool HasValues() const override { return m_pVersions[0] != nullptr; }
    void SaveValue() override;
    void RestoreValue() override;
    void FlushValue() override;
    std::int32_t GetLength() const override { return Vector().Count(); }
    void SetLength(std::int32_t length) override;

    /// References to the tag (see SDKTagRefC): one element of the current combination, every
    /// element of every combination, or every element at the first index tags' given values, the
    /// driver's tag caches suspended while they are moved. A text tag has one value: its
    /// references all address element 0, and none suspends the caches.
    SDKTagRefC At(std::int32_t element);
    SDKTagRefC AllElements();
    SDKTagRefC operator()(std::int32_t a);
    SDKTagRefC operator()(std::int32_t a, std::int32_t b);

protected:
    using ValueSet = std::vector<SDKValueVectorC<T>>;

    /// The set that the calling thread works on: the scan copy on the scan thread during a scan.
    int Selected() const { return m_pDriver->UseScanCopy() ? 1 : 0; }
    SDKValueVectorC<T>& Vector();
    const SDKValueVectorC<T>& Vector() const;
    T& Element(std::int32_t element);
    const T& Element(std::int32_t element) const;

    std::unique_ptr<ValueSet> m_pVersions[2];
    std::vector<std::unique_ptr<ValueSet>> m_Saved[2];  // newest last
};

class SDKTagLongC : public SDKTagC<SDKLongC> {
public:
    using SDKTagC::SDKTagC;
    std::int32_t GetType() const override { return kTypeLong; }
    SDKChoicePtrC GetChoice() const override;
    SDKChoicePtrC GetDisabledChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override { return Element(element); }
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::int32_t GetLongCheck(std::int32_t element, bool driverRead) override;
    void SetLongCheck(std::int32_t element, std::int32_t value) override;
    std::int32_t GetDisabledLong() const override { return GetDisabledValue(); }
    std::int32_t DriverGetLong(std::int32_t element) override {
        return GetLongCheck(element, true);
    }
    void SetDefaultOne() override;
    std::string StoredValueText() const final;
    void StoreValueText(const char* text, std::int32_t count) final;
    virtual std::int32_t GetDisabledValue() const { return 0; }
};

class SDKTagRatC : public SDKTagC<SDKRatC> {
public:
    using SDKTagC::SDKTagC;
    std::int32_t GetType() const override { return kTypeRational; }
    SDKChoicePtrC GetChoice() const override;
    SDKChoicePtrC GetDisabledChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override { SetRational(element, value); }
    void SetLongCheck(std::int32_t element, std::int32_t value) override {
        SetRationalCheck(element, value);
    }
    SDKRatC GetRational(std::int32_t element) const override { return Element(element); }
    void SetRational(std::int32_t element, SDKRatC value) override { Element(element) = value; }
    SDKRatC GetRationalCheck(std::int32_t element, bool driverRead) override;
    void SetRationalCheck(std::int32_t element, SDKRatC value) override;
    SDKRatC GetDisabledRational() const override { return GetDisabledValue(); }
    void UserSetRational(std::int32_t element, SDKRatC value) override {
        SetRational(element, value);
    }
    SDKRatC UserGetRational(std::int32_t element) const override { return GetRational(element); }
    SDKRatC DriverGetRational(std::int32_t element) override {
        return GetRationalCheck(element, true);
    }
    void SetDefaultOne() override;
    std::string StoredValueText() const final;
    void StoreValueText(const char* text, std::int32_t count) final;
    virtual SDKRatC GetDisabledValue() const { return {}; }
};

class SDKTagAsciiC : public SDKTagC<SDKAsciiC> {
public:
    using SDKTagC::SDKTagC;
    std::int32_t GetType() const override { return kTypeAscii; }
    SDKChoicePtrC GetChoice() const override;
    SDKChoicePtrC GetDisabledChoice() const override;
    std::string GetAscii() const override { return Element(0).ToString(); }
    void SetAscii(const char* text) override { Element(0) = text; }
    std::string GetAsciiCheck(bool driverRead) override;
    void SetAsciiCheck(const char* text) override;
    /// The scan thread's read: checked once, never handed back to GetAscii.
    std::string DriverGetAscii() override { return GetAsciiCheck(true); }
    std::string GetDisabledAscii() const override { return GetDisabledValue(); }
    std::int32_t GetLength() const override {
        return static_cast<std::int32_t>(GetAscii().size()) + 1;
    }
    void SetDefaultOne() override;
    std::string StoredValueText() const final { return Element(0).ToString(); }
    void StoreValueText(const char* text, std::int32_t) final { Element(0) = text; }
    virtual std::string GetDisabledValue() const {
        return "bad; called SDKTagAsciiC::GetDisabledValue";
    }
};

extern template class SDKTagC<SDKLongC>;
extern template class SDKTagC<SDKRatC>;
extern template class SDKTagC<SDKAsciiC>;

}  // namespace sdk
