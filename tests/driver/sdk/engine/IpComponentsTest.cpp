// The ISIS filter thread with image filters on, over our stand-in of the outside components
// (IpComponents.dll), registered as a COM server as an installer would.

#include <gtest/gtest.h>

#include <string>

#include "EngineRig.h"

using namespace enginetest;
using host::IsisHost;
using host::Page;
using host::PageEnd;

namespace {

class IpComponents : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_module = ::LoadLibraryW(L"IpComponents.dll");
        ASSERT_NE(s_module, nullptr);
        ASSERT_EQ(Registration("DllRegisterServer"), S_OK);
    }
    static HRESULT Registration(const char* entry) {
        const auto run = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void*>(::GetProcAddress(s_module, entry)));
        return run ? run() : E_NOTIMPL;
    }
    /// What the components did since the last call.
    static std::string TakeLog() {
        const auto take = reinterpret_cast<int(__stdcall*)(char*, int)>(
            reinterpret_cast<void*>(::GetProcAddress(s_module, "IpComponentsTakeLog")));
        std::string log(65536, '\0');
        log.resize(static_cast<std::size_t>(std::min(take(log.data(), 65536), 65535)));
        return log;
    }
    static inline HMODULE s_module = nullptr;
};

void SetText(SDKDriverBaseC& d, const char* name, const char* text) {
    d.FindTagByName(name)->SetAscii(text);
}

}  // namespace

TEST_F(IpComponents, AGreyPageRunsTheChainAndTheDetectionReportsItsCode) {
    const struct {
        const char* what;
        const char* barcode;  // BarcodeEnabled with this text, when set
        bool patchcode;       // PatchcodeEnabled, with no text: the component's default
        std::int32_t type;    // tag 1730, 0 when the host gets none
        const char* text;     // tag 1735
        std::int32_t right, bottom;
    } cases[] = {
        {"a barcode", "0x3:4711", false, 4, "4711", 64, 48},
        {"a patch code by the component's default settings", nullptr, true, 11, "PATCHT", 0, 0},
        {"settings the component refuses leave its filter out", "nonsense", false, 0, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TakeLog();
        Rig rig(1);
        auto& d = static_cast<ScriptedDriver&>(rig.Driver());
        rig.host.SetLong(258, 8);
        d.FindTagByName("Deskew")->SetLong(0, 1);
        if (c.barcode) {
            d.FindTagByName("BarcodeEnabled")->SetLong(0, 1);
            SetText(d, "BarcodeParameters", c.barcode);
        }
        if (c.patchcode) d.FindTagByName("PatchcodeEnabled")->SetLong(0, 1);

        Page page;
        std::int32_t result = 0;
        ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
        EXPECT_EQ(page.bytes.size(), 64u * 48);
        EXPECT_EQ(page.bytes[100], PageByte(0, 100));
        EXPECT_EQ(page.Long(1730), c.type);
        EXPECT_EQ(page.texts[1735], c.text);
        EXPECT_EQ(page.Long(1733), c.right);
        EXPECT_EQ(page.Long(1734), c.bottom);
        EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kNoPage);

        const std::string log = TakeLog();
        EXPECT_NE(log.find("chain: insert 1 Deskew enable=1 fill=16777215 mode=2\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("run: Deskew enable=1 fill=16777215 mode=2\n"), std::string::npos)
            << log;
        if (c.type) {
            EXPECT_NE(log.find("detect: "), std::string::npos) << log;
        }
    }
}

TEST_F(IpComponents, BorderRemovalRunsOnABitonalPageToo) {
    TakeLog();
    Rig rig(1);
    auto& d = static_cast<ScriptedDriver&>(rig.Driver());
    rig.host.SetLong(258, 1);
    d.FindTagByName("BlackBorderRemoval")->SetLong(0, 1);
    Page page;
    std::int32_t result = 0;
    ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
    EXPECT_EQ(page.Long(258), 1);
    const std::string log = TakeLog();
    // Border removal switches the bitonal chain on as well; without deskew it comes first.
    EXPECT_NE(log.find("run: BlackOverscanRemoval ct=97 gt=70 cc=100 gc=100 reserved=0\n"),
              std::string::npos)
        << log;
}

TEST_F(IpComponents, AComponentThatCannotBeHadEndsTheBatchWithOneError) {
    ASSERT_EQ(Registration("DllUnregisterServer"), S_OK);
    // The chain fails after the filter thread took the window's end; with one page ahead the scan
    // thread waits for that window to be given back before it goes on.
    for (const std::int32_t ahead : {0, 1}) {
        SCOPED_TRACE(ahead);
        Rig rig(2);
        auto& d = static_cast<ScriptedDriver&>(rig.Driver());
        if (ahead != 0) d.m_Caps.m_lScanAheadPages = ahead;
        rig.host.SetLong(258, 8);
        d.FindTagByName("Deskew")->SetLong(0, 1);
        Page page;
        std::int32_t result = 0;
        EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kError);
        EXPECT_EQ(IsisHost::Code(result), PIX_ERR_SOFTWARE);
        // The scan was cancelled and drained: no thread is left waiting.
        EXPECT_EQ(d.m_Scan.m_hScanThread, nullptr);
    }
    EXPECT_EQ(Registration("DllRegisterServer"), S_OK);
}
