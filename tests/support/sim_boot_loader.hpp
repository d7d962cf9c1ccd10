// The boot loader of the simulated module: installed on a SimModule, it takes over after the module's reboot
// line "X". It ignores a chosen number of probes, then answers the ready byte, takes records (the line-start
// byte, the line, CR), answers each one as scripted (an acknowledgement, any other byte, silence, or
// vanishing like an unplugged adapter) and records everything it received. A reboot line "X" in the boot
// loader reboots it again. A byte other than a probe right after a reboot starts the module's application
// instead (the module mode), so the module can be connected again afterwards.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/sim_module.hpp"

namespace relvo::test_support {

// How the boot loader answers one record.
struct SimRecordAnswer {
    enum class Kind { Byte, Silence, Vanish };
    Kind kind = Kind::Byte;
    std::uint8_t byte = 0xE0;

    static SimRecordAnswer with_byte(std::uint8_t byte) { return {Kind::Byte, byte}; }
    static SimRecordAnswer silence() { return {Kind::Silence, 0}; }
    static SimRecordAnswer vanish() { return {Kind::Vanish, 0}; }
};

struct BootLoaderScript {
    static constexpr std::size_t NEVER_READY = std::numeric_limits<std::size_t>::max();

    std::size_t ignored_probes = 0;        // probes left unanswered after each reboot before the ready byte
    std::vector<SimRecordAnswer> answers;  // for records 1, 2, ... in order; then default_answer
    SimRecordAnswer default_answer = SimRecordAnswer::with_byte(0xE0);
};

// When the boot loader saw one record: its first byte, its CR, and when it had answered.
struct SimRecordTiming {
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point completed;
    std::chrono::steady_clock::time_point answered;
};

class SimBootLoader {
public:
    // Installs the boot loader as the module's reboot handler. The module must outlive this object.
    SimBootLoader(SimModule& module, BootLoaderScript script);
    ~SimBootLoader();  // uninstalls it; a boot loader already running keeps its last script
    SimBootLoader(const SimBootLoader&) = delete;
    SimBootLoader& operator=(const SimBootLoader&) = delete;

    std::size_t probe_count() const;           // every probe received, over all reboots
    std::vector<std::string> records() const;  // each record without its line-start byte and CR
    std::vector<SimRecordTiming> record_timings() const;
    std::size_t reboots_in_boot_loader() const;  // "X" lines received while in the boot loader
    std::string received_bytes() const;          // every byte the boot loader received, in order
    bool in_boot_loader() const;                 // from the reboot until the application starts

    bool wait_for_probes(std::size_t count, std::chrono::milliseconds timeout) const;
    bool wait_for_records(std::size_t count, std::chrono::milliseconds timeout) const;
    bool wait_for_reboots(std::size_t count, std::chrono::milliseconds timeout) const;

    struct Shared;  // the state shared with the mode on the peer thread

private:
    SimModule& module_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace relvo::test_support
