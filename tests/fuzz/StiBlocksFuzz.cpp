// Both ends of the still-image pass-through: the packed request block as the device's minidriver
// receives it (on the simulated scanner), and the reply with its status block as the driver's
// transport takes it apart. The first byte chooses the end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "../sim/core/Rig.h"
#include "simcore/Wire.h"
#include "transport/StiRequest.h"

namespace {

void RunRequest(fuzz::Input& in) {
    simtest::Rig rig;
    rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain)));
    // The reply buffer is the caller's, of a size the caller chose; the request is what it sent.
    std::vector<std::uint8_t> reply(in.Word() % 0x4000);
    const auto request = in.Rest();
    simcore::RunPacked(request, reply, rig, 'P');
}

void TakeReply(fuzz::Input& in) {
    const std::uint32_t direction = in.Pick(3);
    const std::uint32_t dataLength = in.Word();
    const std::size_t returned = in.Word();
    std::vector<std::uint8_t> reply(transport::PackedReplySize(direction, dataLength));
    const auto bytes = in.Rest();
    std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), reply.size()), reply.begin());
    std::vector<std::uint8_t> data(dataLength);
    transport::STI_SCSI_STATUS status{};
    transport::UnpackReply(direction, reply, returned, status, data);
    transport::UnpackReply(direction, reply, reply.size(), status, data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    if (in.Byte() & 1)
        TakeReply(in);
    else
        RunRequest(in);
    return 0;
}
