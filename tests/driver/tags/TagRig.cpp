#include "TagRig.h"

using namespace sdk;

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new tagtest::TagTestDriverC; }

namespace tagtest {
namespace {

constexpr char kInquiry[] =
    "060000000000000056454C4D4F202020"
    "51582D5445535420202020202020202020202020000000000000000000";

// A duplex feeder with black and white, 4- and 8-bit gray and 24-bit colour, at 100 to 600 dpi.
SDKModelEntry g_modelTable[] = {
    {kModelStart, 150},
    {12000, 36},
    ModelText(12001, kInquiry),
    ModelText(12002, "100000001111111111111111111111110000"),
    {12003, 1000},
    {12004, 30000},
    {14010, 0},
    ModelText(14011, ""),
    {13000, 0},
    {1000, 1},
    {1100, 1},
    {1105, 0x88},
    {1200, 1},
    {1205, 0x80},
    {1203, 2},
    {1004, 0x09},
    {1104, 0x41},
    {1204, 0x41},
    {1206, 0x04},
    {3301, 2},
    ModelText(1050, "Diffusion"),
    ModelText(1051, "Bayer 8 x 8"),
    {3300, 1},
    {11000, 5},
    {11100, 0xC384},  // a duplex feeder without a flatbed; panel and automatic feeding
    {11101, 50},
    // Automatic brightness 0 to 1; levels 1 to 255 with the presets 160, 128 and 96; contrast 1 to
    // 7 for every image type.
    {4005, 1},
    {4000, 255},
    {4001, 160},
    {4002, 128},
    {4003, 96},
    {4100, 7},
    {1002, 1},
    {1102, 1},
    {1202, 1},
    {11001, 2048},
    {5000, 1},
    {5004, 300},
    {5010, 100},
    {5011, 200},
    {5012, 300},
    {5013, 400},
    {5014, 600},
    {6000, 1},
    {6004, 300},
    {6010, 100},
    {6011, 200},
    {6012, 300},
    {6013, 400},
    {6014, 600},
    {7000, 1},
    {7004, 300},
    {7010, 100},
    {7011, 200},
    {7012, 300},
    {7013, 400},
    {7014, 600},
    {8000, 2},
    {9000, 2},
    {10000, 2},
    {0, 0},
};

}  // namespace

SDKModelEntry* TagTestDriverC::GetModelTable() { return g_modelTable; }

std::uint32_t TagTestDriverC::GetSpreadSizeMode(bool& feeder, bool& flatbed, bool checkSpread) {
    const std::uint32_t bits = m_Caps.m_dwFeederCaps;
    feeder = (bits & 0x4) != 0;
    flatbed = (bits & 0x1) != 0;
    if (checkSpread && m_bStarted && m_tags.m_TagSpreadSize.GetLong(0) != 0) flatbed = false;
    return bits;
}

}  // namespace tagtest
