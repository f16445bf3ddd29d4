#pragma once
// The driver's questions to the job store: which function the job on a job button has.

#include <cstdint>

namespace model {

struct JobStoreClient {
    /// The function identifier of the job on button 1 to 3 (SCAN_TO_PC 0 ... NONE 8), or the
    /// store's default answer when it cannot be asked; never throws.
    static std::int32_t GetButtonFunction(std::int32_t button);
};

}  // namespace model
