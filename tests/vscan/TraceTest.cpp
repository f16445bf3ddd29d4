// The trace log, switched on by "WriteLog" before the library's first call: every line names its
// thread, and the scan's own threads are TORVA and MELDANOR. Its own program, since the switch is
// read once per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Driver.h"
#include "Dumps.h"
#include "LightCurve.h"
#include "Trace.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Trace, WriteLogNamesTheScanThreads) {
    const std::string log = vscan::DefaultHost().TempFolder() + "VlmVSMirva.log";
    for (int k = 0; k < 10; ++k)
        std::remove(vscan::DefaultHost()
                        .TempFolder()
                        .append("VlmVSMirva" + std::to_string(k) + ".log")
                        .c_str());
    std::remove(log.c_str());
    vscan::DefaultHost().WriteSwitch(vscan::Key::Library, "WriteLog", 1);
    ASSERT_EQ(CreateVirtualScan(), 1);  // the first call opens the log
    {
        rig::Driver driver;
        vscan::DefaultHost().WriteSwitch(vscan::Key::General, "RawScanImage", 1);
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
    }
    std::string text = ReadAll(log);
    for (int k = 0; k < 10; ++k)
        text +=
            ReadAll(vscan::DefaultHost().TempFolder() + "VlmVSMirva" + std::to_string(k) + ".log");
    EXPECT_NE(text.find("[TORVA   :"), std::string::npos);
    EXPECT_NE(text.find("[MELDANOR:"), std::string::npos);
    EXPECT_NE(text.find("Torva Trace :ScanImageThread(TORVA) start"), std::string::npos);
    // Commands carry their names, then the block's bytes.
    EXPECT_NE(text.find("OnCommand(driver in): SetWindow   24 00 "), std::string::npos);
    EXPECT_NE(text.find("OnCommand(driver in): SetWindow: Data   "), std::string::npos);
    EXPECT_NE(text.find("Exec(in): Scan   1B "), std::string::npos);
    EXPECT_NE(text.find("OnCommand(driver out): Read   28 "), std::string::npos);
    // Each raw block's raster is described before it is made, then its size.
    EXPECT_NE(text.find("CreateImageRasterObject : Width=2808, Height="), std::string::npos);
    EXPECT_NE(text.find(", Bps=8, Spp=1, XRes=300, YRes=300, Order=1, Image=00000000h, Size=0\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("CreateImageSize = "), std::string::npos);
    EXPECT_EQ(std::string(vscan::CommandName(0xC6)), "CheckScanSize");
    EXPECT_EQ(std::string(vscan::CommandName(0x99)), "UnknownCommand");
    // The raw scan went into one dump beside the log, its header counting every line.
    const std::string raw =
        ReadAll(vscan::CVlmTraceLog::Instance()->Folder() + vscan::RawImageDumpName());
    ASSERT_GT(raw.size(), 256u);
    EXPECT_EQ(raw.compare(0, 11, "height=300\r"), 0) << raw.substr(0, 40);
    EXPECT_NE(raw.find("\r\n\r\nData:"), std::string::npos);
    // Each light curve looked at for the white line is traced by its fields.
    {
        rig::Bytes block(12 + 34 + 1, 0);
        block[8] = 1;                         // one curve
        block[12] = 34;                       // header size
        block[12 + 4] = 1;                    // one sample
        block[12 + 6] = 8;                    // 8-bit values
        block[12 + 12] = block[12 + 20] = 1;  // one value, one byte of data
        block[12 + 24] = 300 & 0xFF;
        block[12 + 25] = 300 >> 8;
        block[12 + 28] = 1;  // may be used
        vscan::CLightCurveAdjustData curves;
        ASSERT_TRUE(curves.Load(block));
        vscan::CVlmImageRaster black, white;
        for (auto* line : {&black, &white})
            ASSERT_TRUE(line->CreateImageEx({1, 1, 2, 16, 1, vscan::Order::Pixel, 300, 300}));
        EXPECT_TRUE(curves.Adjust(black, white, 0, 0, 0));
        EXPECT_NE(ReadAll(log).find("m_pCurve[i] wSide=0 wSpp=1 dDropout=0 dEmphasis=0\r\n"),
                  std::string::npos);
    }
    // A text longer than a line is cut, never written past its buffer.
    vscan::CVlmTraceLog::Instance()->Printf("long:%s", std::string(3000, 'x').c_str());
    const std::string tail = ReadAll(log);
    const auto cut = tail.rfind("long:");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(tail.substr(cut).size(), 1023u + 2) << "the text, cut, and CR LF";
    // Lines end in CR LF and the current file stays within its limit.
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_LE(ReadAll(log).size(), 0x80000u + 2048u);
}

TEST(Trace, ADeviceThatAnswersOnlyZerosBindsAndRefusesWindows) {
    struct Zeros {
        static int VLM_STDCALL Write(const std::uint8_t*, const std::uint8_t*, std::uint32_t,
                                     void*) {
            return 0;
        }
        static int VLM_STDCALL Read(const std::uint8_t*, std::uint8_t* b, std::uint32_t l, void*) {
            std::fill(b, b + l, std::uint8_t{0});
            return 0;
        }
        static int VLM_STDCALL None(const std::uint8_t*, std::uint32_t, void*) { return 0; }
    };
    int context = 0;
    const vscan::DriverInformation record{&Zeros::Write, &Zeros::Read, &Zeros::None, &context,
                                          0x10000};
    ASSERT_EQ(CreateVirtualScan(), 1);
    EXPECT_EQ(SetDriverInformation(&record), 1);
    rig::Bytes window = rig::WindowBytes({});
    const std::uint8_t cdb[10] = {
        0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(window.size()), 0};
    EXPECT_EQ(ExecWrite(cdb, window.data(), static_cast<std::uint32_t>(window.size())), -4996);
    DestroyVirtualScan();
}

TEST(Trace, OpenWithoutATemporaryFolderRefuses) {
    struct NoTempHost : vscan::MemoryHost {
        std::string TempFolder() override { return {}; }
    } host;
    vscan::SetHost(&host);
    EXPECT_FALSE(vscan::CVlmTraceLog::Instance()->Open("VlmVSMirva.log"));
    vscan::SetHost(nullptr);
}

}  // namespace
