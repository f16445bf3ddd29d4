#pragma once
// The outside image-processing components that the driver's ISIS filter thread drives: a filter
// chain, a page source, barcode and patch-code detection, deskew and black-overscan removal. They
// are COM classes found by class id; this header declares the class ids the driver names and the
// calls it makes, with interface ids of our own. Every call answers an HRESULT.

#include <windows.h>
#include <oaidl.h>

#include "isis/Qd1.h"

namespace ipfilters {

// Class ids of the components.
inline constexpr CLSID CLSID_FilterChain = {
    0x69FAB274, 0x9608, 0x4026, {0x9A, 0x56, 0x89, 0x10, 0x40, 0x1F, 0x4A, 0x61}};
inline constexpr CLSID CLSID_PageSource = {
    0x7472B8A5, 0xAD0E, 0x45EA, {0x88, 0x1D, 0x56, 0xFC, 0xC9, 0x65, 0x79, 0x24}};
inline constexpr CLSID CLSID_BarcodeDetectionV2 = {
    0xD0E6E695, 0x7728, 0x450F, {0x8A, 0x08, 0xF9, 0x2B, 0x31, 0x0D, 0x4C, 0x6E}};
inline constexpr CLSID CLSID_BarcodeDetection = {
    0xA363E080, 0x8C26, 0x4703, {0x8E, 0x75, 0x53, 0x1B, 0x2C, 0x7B, 0xF9, 0x9B}};
inline constexpr CLSID CLSID_PatchcodeDetection = {
    0x14293E82, 0x081B, 0x45DF, {0x8F, 0x2A, 0x4D, 0x76, 0x4D, 0x19, 0x04, 0x1B}};
inline constexpr CLSID CLSID_Deskew = {
    0xA41AFC58, 0xD28F, 0x4ABF, {0xBB, 0xA4, 0x4B, 0xB7, 0x64, 0x26, 0xE0, 0x51}};
inline constexpr CLSID CLSID_BlackOverscanRemoval = {
    0x1C48F3E0, 0xCC3C, 0x446F, {0xAB, 0x94, 0xF8, 0xFD, 0x5E, 0x7A, 0x26, 0x18}};

// Interface ids (ours).
inline constexpr IID IID_IQxFilterChain = {
    0x5E1A0001, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x01}};
inline constexpr IID IID_IQxPageSource = {
    0x5E1A0002, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x02}};
inline constexpr IID IID_IQxConfigurable = {
    0x5E1A0003, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x03}};
inline constexpr IID IID_IQxDeskew = {
    0x5E1A0004, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x04}};
inline constexpr IID IID_IQxOverscan = {
    0x5E1A0005, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x05}};
inline constexpr IID IID_IQxResults = {
    0x5E1A0006, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x06}};
inline constexpr IID IID_IQxResult = {
    0x5E1A0007, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x07}};
inline constexpr IID IID_IQxBarcode = {
    0x5E1A0008, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x08}};

struct IQxResults;

/// An ordered list of filters. Positions count from 1.
struct IQxFilterChain : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE LoadProfile(BSTR text) = 0;
    /// The chain as a profile text (which LoadProfile takes back).
    virtual HRESULT STDMETHODCALLTYPE SaveProfile(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Insert(LONG position, IUnknown* filter) = 0;
    /// An ISIS sub-stack that runs the chain over the source's page; message 272 connects its
    /// output. RunStack runs it with a transfer buffer; CloseStack ends it.
    virtual HRESULT STDMETHODCALLTYPE OpenStack(IUnknown* source, isis::StackRecord* stack) = 0;
    virtual HRESULT STDMETHODCALLTYPE RunStack(BYTE* buffer, LONG size) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseStack() = 0;
    /// Runs the chain's detection over the source's page and hands back what it found.
    virtual HRESULT STDMETHODCALLTYPE Detect(IUnknown* source, IQxResults** results) = 0;
};

/// A page of the ISIS run time's page store, by its handle.
struct IQxPageSource : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetPage(isis::PageHandle page) = 0;
};

/// A filter configured by a settings text (barcode, patch code).
struct IQxConfigurable : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE LoadSettings(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefaultSettings(BSTR* text) = 0;
};

struct IQxDeskew : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_Enable(LONG on) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FillColor(LONG rgb) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DirectionMode(LONG mode) = 0;
};

struct IQxOverscan : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_ColorThreshold(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GreyThreshold(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ColorContrast(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GreyContrast(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Reserved(LONG value) = 0;
};

/// One detection result: its type name ("Barcode", "Patchcode") and its value (a text for a
/// patch code, an IQxBarcode object for a barcode).
struct IQxResult : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_TypeName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) = 0;
};

/// Results, 1 to count.
struct IQxResults : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Item(LONG index, IQxResult** result) = 0;
};

/// A decoded barcode: its type as a bit mask, its text and four position values.
struct IQxBarcode : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_TypeMask(LONG* mask) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Position(LONG which, LONG* value) = 0;
};

}  // namespace ipfilters
