// The page queue's messages as the scan thread and the model put them: a window's opening, its tag
// messages (the page format and the layers' own switches), data blocks with their plane codes,
// errors and page ends, read back through every layer by one consumer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzInput.h"
#include "sdk/Errors.h"
#include "sdk/engine/ImageQueues.h"

using namespace sdk;

namespace {

// The page format and the layers' switches; the dump layer's file names stay out, since they
// would write files.
constexpr std::uint16_t kTagIds[] = {256,    257,    258,    259,    262,    277,
                                     284,    320,    4159,   0xA05F, 0x783F, 0x7840,
                                     0x783B, 0x7843, 0x783D, 0x7837, 0x7841, 0x7844};
constexpr std::int32_t kErrors[] = {PIX_ERR_BATCHSEP, PIX_ERR_PARAM, PIX_ERR_CANCEL, -4431};
// The producers' scan-ahead room: the consumer reads only once everything is put.
constexpr int kMaxWindows = 90;

std::int32_t Value(fuzz::Input& in) {
    switch (in.Pick(3)) {
    case 0:
        return in.Byte();
    case 1:
        return static_cast<std::int16_t>(in.Word());
    default:
        return static_cast<std::int32_t>(in.Dword());
    }
}

SDKMsgC* Data(fuzz::Input& in) {
    const std::int32_t plane = static_cast<std::int8_t>(in.Byte());
    const std::size_t size = in.Word() % 0x3000;
    auto* data = SDKMsgDataVarC::Create(static_cast<std::int32_t>(size));
    const auto bytes = in.Bytes(size);
    std::memset(data->GetData(), 0, size);
    if (!bytes.empty()) std::memcpy(data->GetData(), bytes.data(), bytes.size());
    data->m_lArgument = plane;
    return data;
}

void PutRational(SDKQueueC& queue, fuzz::Input& in) {
    const auto id = static_cast<std::uint16_t>(282 + in.Pick(2));
    const std::int32_t numerator = Value(in);
    queue.PutBuffer(new SDKMsgTagRatC(id, numerator, Value(in)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    SDKWriteDataQueueC queue;
    queue.SetScanAheadPages(kMaxWindows + 10);
    queue.SetMaxBytes(0xFFFFFFFF);
    int windows = 0;
    while (!in.Empty()) {
        switch (in.Pick(8)) {
        case 0:
            queue.PutBuffer(new SDKMsgWindowStartC(in.Byte() & 1));
            break;
        case 1:
            if (++windows > kMaxWindows) break;
            queue.PutBuffer(new SDKMsgWindowDoneC);
            break;
        case 2:
        case 3: {
            const std::uint16_t id = kTagIds[in.Pick(std::size(kTagIds))];
            // The layers' switches are the driver's own small numbers; the page format comes
            // from tags and the device, and may be anything.
            const bool format = id < 0x7000;
            queue.PutBuffer(new SDKMsgTagLongC(id, format ? Value(in) : in.Word()));
            break;
        }
        case 4:
        case 5:
            queue.PutBuffer(Data(in));
            break;
        case 6:
            queue.PutBuffer(new SDKMsgErrorC(kErrors[in.Pick(std::size(kErrors))]));
            break;
        default:
            if (in.Byte() & 1)
                queue.PutBuffer(new SDKMsgNextPageC);
            else
                PutRational(queue, in);
            break;
        }
    }
    queue.PutBuffer(new SDKMsgScanDoneC);
    for (;;) {
        std::unique_ptr<SDKMsgC> message(queue.GetBuffer(kWaitForever, nullptr, 0));
        if (!message || message->GetType() == SDK_MSG_SCAN_DONE) break;
    }
    return 0;
}
