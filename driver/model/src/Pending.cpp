// Operations of the driver whose subject is not written yet: each says so when called.

#include <cstring>

#include "model/JobStoreClient.h"
#include "model/SDKDriverC.h"

namespace model {

// ---- window selection and tags ----

}  // namespace model

namespace model {
void SDKDriverC::Open(const char* connection) {
    transport::SDKSTIPassthroughC::Open(connection);
    m_bStiConnection = connection && std::strncmp(connection, "STI - ", 6) == 0;
}
}  // namespace model

namespace model {}  // namespace model

// The common commands still to be written.
namespace model {}  // namespace model

namespace model {
std::atomic<std::int32_t> SDKDriverC::s_lSimulatedNoPage{0};
}
namespace model {}  // namespace model
namespace model {}  // namespace model
namespace model {}  // namespace model
namespace model {}  // namespace model
