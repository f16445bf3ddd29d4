// A fault inside the outside image-processing library, met while the model's steps work on a
// piece, fails the page and leaves the host's process running.
#include <gtest/gtest.h>

#include <atomic>

#include "Filter.h"
#include "Host.h"
#include "Raster.h"
#include "Setting.h"
#include "common/FaultGuard.h"
#include "vlmip/vlmip.h"

namespace vscan {
namespace {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

/// The in-memory host with the system's guard around outside code, as the library's own host has.
class GuardingHost : public MemoryHost {
public:
    bool RunCatchingFaults(void (*work)(void*), void* context, std::uint32_t& code,
                           std::uintptr_t& address) override {
        qx::Fault fault;
        if (qx::RunCatchingFaults(work, context, &fault)) return true;
        code = fault.code;
        address = fault.address;
        return false;
    }
};

std::atomic<int> g_detectCalls{0};

/// A slant detector that writes through a bad pointer at every call.
int QX_CDECL FaultingDetect(const IMGINFO*, SlantSizeParam* param) {
    ++g_detectCalls;
    volatile int* bad =
        reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(param->size) & 0xF);
    *bad = 1;
    return 0;
}

std::uint32_t QX_CDECL NoError() { return 0; }

TEST(OutsideFaults, AFaultInTheSlantDetectorFailsThePieceAndNothingMoreGoesToTheLibrary) {
    GuardingHost host;
    SetHost(&host);
    host.RegisterEntry("DetectSlantAndSize", reinterpret_cast<void*>(&FaultingDetect));
    host.RegisterEntry("IpGetLastError", reinterpret_cast<void*>(&NoError));
    {
        CVlmSetting setting;
        setting.m_ModeSelect.SetSize(20);
        ASSERT_TRUE(
            setting.m_ModeSelect.SetField(CVlmModeSelectData::MeasurementUnitDivisor, 1200));
        for (int copy : {DRIVER, SCANNER}) {
            W& window = setting.Window(copy, FRONT);
            window.SetSize(56);
            ASSERT_TRUE(window.SetField(W::XAxisResolution, 300));
            ASSERT_TRUE(window.SetField(W::YAxisResolution, 300));
            ASSERT_TRUE(window.SetField(W::WindowWidth, 1200));
            ASSERT_TRUE(window.SetField(W::WindowLength, 1200));
            ASSERT_TRUE(window.SetField(W::ImageComposition, W::kGrey));
            ASSERT_TRUE(window.SetField(W::BitsPerPixel, 8));
            setting.m_ReadControl[copy].SetSize(20);
        }
        ASSERT_TRUE(setting.m_ReadControl[DRIVER].SetField(P::AUTO_SIZE, 1));
        CVlmMirvaFilter filter(setting);
        // Each piece of the page meets the fault afresh, and each fails alone.
        for (int status : {FIRST_IMAGE, MIDLE_IMAGE}) {
            CVlmImageRaster piece;
            ASSERT_TRUE(piece.CreateImageEx({44, 4, 44, 8, 1, Order::Pixel, 300, 300}));
            EXPECT_FALSE(filter.SpecialFilter(piece, status, FRONT)) << status;
        }
        EXPECT_EQ(g_detectCalls, 2);
        // The page's end and the filter's end call nothing more in the library.
        filter.ResetPage();
    }
    EXPECT_EQ(g_detectCalls, 2);
    SetHost(nullptr);
}

}  // namespace
}  // namespace vscan
