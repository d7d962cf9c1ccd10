// The cancel flag of the firmware upload: one atomic boolean shared by `cancel_flash` and every running
// upload, registered at start-up with the value false. Read and written with single loads and stores; no lock.
#pragma once

#include <atomic>

namespace relvo::firmware {

struct FlashCancel {
    std::atomic<bool> cancelled{false};
};

}  // namespace relvo::firmware
