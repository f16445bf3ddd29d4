#pragma once
// Internal switches of the event library for what this platform never takes: on systems without
// named pipes, the shared-mapping transport and the library's shared block for the reminder's
// fields; and the trace's file sink. Both are off in the product;
// a test may turn them on before the first event.

namespace svc {

struct ServiceSettings {
    bool namedPipes = true;  ///< the platform test: every system this runs on has named pipes
    bool fileTrace = false;
};

ServiceSettings& Settings();

}  // namespace svc
