// The model definition table: the QX-410's numbered values, one section for model 150.

#include <cstdio>
#include <string>

#include "model/SDKDriverC.h"

namespace model {
namespace {

using sdk::ModelText;
using sdk::SDKModelEntry;

/// The first 36 bytes of the scanner's standard INQUIRY answer as 72 hexadecimal digits.
const char* InquiryDigits() {
    static const std::string digits = [] {
        unsigned char bytes[36] = {0x06, 0x00, 0x02, 0x02, 0x1F, 0x00, 0x00, 0x10};
        const auto put = [&bytes](int at, const char* text, int width) {
            for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<unsigned char>(' ');
            for (int i = 0; text[i] && i < width; ++i)
                bytes[at + i] = static_cast<unsigned char>(text[i]);
        };
        put(8, "VELMO", 8);
        put(16, "QX-410", 16);
        put(32, "0.02", 4);
        std::string out;
        char pair[3];
        for (unsigned char byte : bytes) {
            std::snprintf(pair, sizeof pair, "%02X", byte);
            out += pair;
        }
        return out;
    }();
    return digits.c_str();
}

SDKModelEntry* Table() {
    static SDKModelEntry table[] = {
        {-1, 150},
        {999, 32767},
        {1000, 1},
        {1001, 1},
        {1002, 1},
        {1003, 0},
        {1004, 1},
        {1007, 100},
        {1008, 0},
        ModelText(1050, "None"),
        ModelText(1051, "Error Diffusion"),
        {1100, 1},
        {1101, 1},
        {1102, 1},
        {1103, 1},
        {1104, 1},
        {1105, 128},
        {1107, 100},
        {1108, 0},
        {1200, 1},
        {1201, 1},
        {1202, 1},
        {1203, 2},
        {1204, 1},
        {1205, 128},
        {1206, 2},
        {1207, 100},
        {1208, 0},
        ModelText(3000, "Letter - 8.5 x 11 in,8.5in, 11in"),
        ModelText(3001, "A4 - 210 x 297 mm,21.0cm,29.7cm"),
        ModelText(3002, "A5 - 148 x 210 mm,14.8cm,21.0cm"),
        ModelText(3003, "A5 (Rotated) - 210 x 148 mm,21.0cm,14.8cm"),
        ModelText(3004, "A6 - 105 x 148 mm,10.5cm,14.8cm"),
        ModelText(3005, "A6 (Rotated) - 148 x 105 mm,14.8cm,10.5cm"),
        ModelText(3006, "B5 (JIS) - 182 x 257 mm,18.2cm,25.7cm"),
        ModelText(3007, "B6 (JIS) - 128 x 182 mm,12.8cm,18.2cm"),
        ModelText(3008, "B6 (JIS) (Rotated) - 182 x 128 mm,18.2cm,12.8cm"),
        ModelText(3009, "Legal - 8.5 x 14 in,8.5in,14in"),
        ModelText(3010, "Letter - 8.5 x 11 in,8.5in,11in"),
        ModelText(3100, "0"),
        {3101, 64},
        ModelText(3102, "21.61cm"),
        {3103, 5104},
        ModelText(3104, "0"),
        {3105, 64},
        ModelText(3106, "35.56cm"),
        {3107, 8400},
        {3200, 1},
        {3201, 1},
        {3202, 1},
        {3203, 1},
        {3300, 1},
        {3301, 1},
        {3302, 1},
        {3303, 0},
        {4000, 255},
        {4001, 160},
        {4002, 128},
        {4003, 96},
        {4005, 1},
        {4100, 7},
        {4101, 0},
        {5000, 1},
        {5001, 100},
        {5002, 600},
        {5003, 5},
        {5004, 300},
        {5010, 100},
        {5011, 150},
        {5012, 200},
        {5013, 240},
        {5014, 300},
        {5015, 400},
        {5016, 600},
        {6000, 1},
        {6001, 100},
        {6002, 1200},
        {6003, 100},
        {6004, 300},
        {6010, 100},
        {6011, 150},
        {6012, 200},
        {6013, 240},
        {6014, 300},
        {6015, 400},
        {6016, 600},
        {7000, 1},
        {7001, 2},
        {7002, 1200},
        {7003, 100},
        {7004, 300},
        {7010, 100},
        {7011, 150},
        {7012, 200},
        {7013, 240},
        {7014, 300},
        {7015, 400},
        {7016, 600},
        {8000, 2},
        {8001, 100},
        {8002, 600},
        {8003, 10},
        {8004, 300},
        {8010, 150},
        {8011, 200},
        {8012, 240},
        {8013, 300},
        {9000, 2},
        {9001, 100},
        {9002, 1200},
        {9003, 100},
        {9004, 300},
        {9010, 150},
        {9011, 200},
        {9012, 240},
        {9013, 300},
        {10000, 2},
        {10001, 100},
        {10002, 1200},
        {10003, 100},
        {10004, 200},
        {10010, 100},
        {10011, 200},
        {11000, 5},
        {11001, 65536},
        {11002, 0},
        {11100, 57268},
        {11101, 50},
        {11102, 1},
        {11103, 30},
        {11104, 10},
        {12000, 36},
        ModelText(12001, InquiryDigits()),
        ModelText(12002, "100000001111111111111111111111110000"),
        {12003, 1000},
        {12004, 30000},
        {13000, 1},
        {13001, 0},
        {13002, 0},
        {13100, 0},
        {13200, 0},
        {13300, 0},
        {13500, 0},
        {14000, 3},
        ModelText(14001, "Velmo Electronics Inc."),
        {0, 0},
    };
    return table;
}

}  // namespace

sdk::SDKModelEntry* SDKDriverC::GetModelTable() { return Table(); }

}  // namespace model

namespace model {

std::unique_ptr<sdk::SDKModelTableC> SDKDriverC::CreateModelTable() {
    return std::make_unique<sdk::SDKModelTableC>(GetModelTable(), m_iModel);
}

}  // namespace model

namespace model {

std::int32_t SDKDriverC::GetModelValue(std::int32_t key, std::int32_t def) {
    return sdk::SDKModelTableC(GetModelTable(), m_iModel).GetLong(key, def);
}

const char* SDKDriverC::GetModelString(std::int32_t key, const char* def) {
    return sdk::SDKModelTableC(GetModelTable(), m_iModel).GetString(key, def);
}

}  // namespace model
