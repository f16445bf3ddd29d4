#pragma once
// A driver for the framework's own tests and for hosts until the model driver exists: its own model
// table, plain tags under the standard names and a scripted scan. The host loads the feeder through
// the tag "TestSheets" and can make one sheet fail with "TestFaultPage" and "TestFaultCode".

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/Driver.h"

namespace sdktest {

/// A long tag described by a row of a table.
struct LongTagRow {
    const char* name;
    std::uint16_t id;
    std::int32_t min, max, step, def;  // a range; step -1 makes any value acceptable
    bool perWindow;
};

inline constexpr std::uint16_t kTagTestSheets = 1800;
inline constexpr std::uint16_t kTagTestFaultPage = 1801;
inline constexpr std::uint16_t kTagTestFaultCode = 1802;
inline constexpr std::uint16_t kTagTestStopPage = 1803;
inline constexpr char kSimulatedConnection[] = "STI - 0001";

class SDKTestDriverC : public sdk::SDKDriverBaseC {
public:
    SDKTestDriverC();
    ~SDKTestDriverC() override;

    sdk::SDKModelEntry* GetModelTable() override;
    // The scripted scan: one sheet a page, its bytes from PageByte, in reads of 64 KiB.
    void ScanBatchStart(std::uint32_t flags) override;
    bool ScanPageLoaded(std::uint32_t) override { return m_sheets.load() > 0; }
    void ScanPageStart(std::uint32_t flags) override;
    void ScanForwardTags(std::uint32_t flags) override;
    void ScanReadData(sdk::SDKMsgC** data, std::uint32_t flags) override;
    void ScanPageFinish(std::uint32_t flags) override;
    /// The test driver's devices: "None" and one simulated scanner, then m_lNetworkConnections
    /// connections "Network - n"; any other connection is another product.
    void Open(const char* connection) override;
    bool Match(const char* expected, const char* mask, std::int32_t count) override;
    void IterateBegin() override { m_iterated = 0; }
    bool IterateNext(std::string& name, std::string& description) override;
    /// Counts the times the configuration dialog would have been shown.
    std::int32_t ConfigureDialog(HWND) override { return ++m_configureDialogs, 0; }
    std::int32_t m_configureDialogs = 0;
    /// The extended settings are the property sheet m_szExtendedSheet ("pages,caption") with the
    /// flags m_dwExtendedFlags when a test names one; else the framework's dialog.
    void GetDialogName(std::int32_t kind, std::string& name, bool& sheet,
                       std::uint32_t& flags) override {
        SDKDriverBaseC::GetDialogName(kind, name, sheet, flags);
        if (kind != 2 || m_szExtendedSheet.empty()) return;
        name = m_szExtendedSheet;
        sheet = true;
        flags |= m_dwExtendedFlags;
    }
    std::string m_szExtendedSheet;
    std::uint32_t m_dwExtendedFlags = 0;
    /// Whether the operation panel offers the filter set-ups (their panel form is then shown).
    bool m_bFilterSetupOnPanel = false;
    std::int32_t m_lNetworkConnections = 0;
    /// The model table; a test may lay another one in and read it with SetupFromModelTable.
    sdk::SDKModelEntry* m_pModelTable;
    /// Sheets in the feeder; the host's set of TestSheets puts them there.
    std::atomic<std::int32_t> m_sheets{0};

protected:
    /// The page's bytes are those of the host's window (0), whatever window the scan is in.
    std::int64_t PageBytes();

    std::int32_t m_page = 0;    // pages of this batch started
    std::int64_t m_offset = 0;  // bytes of the current page read
    std::int64_t m_pageBytes = 0;

private:
    std::string m_connection;
    int m_iterated = 0;

    std::vector<std::unique_ptr<sdk::SDKTagBaseC>> m_ownTags;
};

/// The bytes of page `page` (counting from 0): a pattern that tells pages and places apart.
std::uint8_t PageByte(std::int32_t page, std::int64_t offset);

}  // namespace sdktest
