/*
 * Simulates a module's boot loader for firmware-update tests. A reboot handler on the SimModule
 * switches it into a BootLoaderMode, which answers probes with the ready byte once a scripted
 * number have been ignored. It collects records framed by the line-start byte and a carriage
 * return, and replies to each record with a byte, silence, or vanishing, as scripted. A non-probe
 * byte right after reset hands the module to the ordinary ModuleMode. Counters, records, timings
 * and received bytes live in a Shared block guarded by one mutex, whose condition variable wakes
 * the `wait_for` methods.
 */
#include "support/sim_boot_loader.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "firmware/boot_loader_protocol.hpp"

namespace relvo::test_support {

using Clock = std::chrono::steady_clock;

// Held through a shared pointer by both SimBootLoader and each mode it creates, so its totals run
// across resets. `probes` and `reboots` are never reset here.
struct SimBootLoader::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    BootLoaderScript script;
    std::size_t probes = 0;
    std::vector<std::string> records;
    std::vector<SimRecordTiming> timings;
    std::size_t reboots = 0;
    std::string received;
    bool in_boot_loader = false;
};

namespace {

// Parser state lives in the mode, so each reboot gets a fresh one that starts in Listening with no
// probes counted.
class BootLoaderMode : public PeerMode {
public:
    explicit BootLoaderMode(std::shared_ptr<SimBootLoader::Shared> shared) : shared_(std::move(shared)) {}

    void on_enter(SimModule& /*peer*/) override {
        const std::lock_guard lock(shared_->mutex);
        shared_->in_boot_loader = true;
    }

    void on_byte(SimModule& peer, std::uint8_t byte) override {
        {
            const std::lock_guard lock(shared_->mutex);
            // Every byte is kept before dispatch, framing bytes included.
            shared_->received.push_back(static_cast<char>(byte));
        }
        switch (state_) {
        case State::Listening: return listen(peer, byte);
        case State::Ready: return take_outside_record(peer, byte);
        case State::InRecord: return take_record_byte(peer, byte);
        }
    }

private:
    enum class State { Listening, Ready, InRecord };

    // Right after a reset: probes are counted (and answered once enough were ignored); any other byte
    // means nobody wants the boot loader, so the application starts and takes that byte.
    void listen(SimModule& peer, std::uint8_t byte) {
        if (byte != firmware::PROBE_BYTE) {
            {
                const std::lock_guard lock(shared_->mutex);
                shared_->in_boot_loader = false;
                // Removes the byte just pushed in `on_byte`, so `received_bytes` holds only what
                // the boot loader took.
                shared_->received.pop_back();  // the byte belongs to the application
            }
            auto application = std::make_unique<ModuleMode>();
            // The byte is fed to the new mode directly, and nothing of this object is used after
            // `switch_mode`.
            application->on_byte(peer, byte);
            peer.switch_mode(std::move(application));
            return;
        }
        // With `ignored_probes` of 2, the first two probes after a reset get no reply. The third
        // is answered and moves to Ready.
        if (count_probe()) {
            state_ = State::Ready;
            peer.write_to_host(std::string(1, static_cast<char>(firmware::READY_BYTE)));
        }
    }

    void take_outside_record(SimModule& peer, std::uint8_t byte) {
        if (byte == firmware::LINE_START_BYTE) {
            state_ = State::InRecord;
            record_.clear();
            started_ = Clock::now();
            return;
        }
        if (byte == firmware::PROBE_BYTE) {
            // Once Ready, every probe gets the ready byte; the result of `count_probe` matters
            // only in Listening.
            count_probe();
            peer.write_to_host(std::string(1, static_cast<char>(firmware::READY_BYTE)));
            return;
        }
        if (byte != '\r') {
            line_.push_back(static_cast<char>(byte));
            return;
        }
        // Any other text line is dropped. "X" returns to Listening in this same mode and counts a
        // reboot done inside the boot loader.
        if (line_ == "X") {
            const std::lock_guard lock(shared_->mutex);
            ++shared_->reboots;
            probes_since_reset_ = 0;
            state_ = State::Listening;
        }
        line_.clear();
        shared_->changed.notify_all();
    }

    void take_record_byte(SimModule& peer, std::uint8_t byte) {
        if (byte != '\r') {
            record_.push_back(static_cast<char>(byte));
            return;
        }
        state_ = State::Ready;
        const auto completed = Clock::now();
        SimRecordAnswer answer;
        {
            const std::lock_guard lock(shared_->mutex);
            const std::size_t index = shared_->records.size();
            // The n-th record overall, counted from 0, gets `script.answers[n]`; with two scripted
            // answers, the third record gets `default_answer`. Reading the index and pushing the
            // record under one lock keeps them paired.
            answer = index < shared_->script.answers.size() ? shared_->script.answers[index]
                                                            : shared_->script.default_answer;
            shared_->records.push_back(record_);
        }
        switch (answer.kind) {
        case SimRecordAnswer::Kind::Byte: peer.write_to_host(std::string(1, static_cast<char>(answer.byte))); break;
        case SimRecordAnswer::Kind::Silence: break;
        case SimRecordAnswer::Kind::Vanish: peer.vanish(); break;
        }
        {
            const std::lock_guard lock(shared_->mutex);
            // The third stamp is taken after the reply (or vanish), next to the line-start and
            // carriage-return times.
            shared_->timings.push_back({started_, completed, Clock::now()});
        }
        shared_->changed.notify_all();
    }

    // Counts a probe; true when this one is to be answered with the ready byte.
    bool count_probe() {
        bool answer = false;
        {
            const std::lock_guard lock(shared_->mutex);
            ++shared_->probes;
            ++probes_since_reset_;
            // NEVER_READY makes every probe go unanswered; otherwise a probe is answered once the
            // count since reset exceeds the ignored count.
            answer = shared_->script.ignored_probes != BootLoaderScript::NEVER_READY &&
                     probes_since_reset_ > shared_->script.ignored_probes;
        }
        shared_->changed.notify_all();
        return answer;
    }

    std::shared_ptr<SimBootLoader::Shared> shared_;
    State state_ = State::Listening;
    std::size_t probes_since_reset_ = 0;
    std::string record_;
    std::string line_;
    Clock::time_point started_;
};

}  // namespace

SimBootLoader::SimBootLoader(SimModule& module, BootLoaderScript script)
    : module_(module), shared_(std::make_shared<Shared>()) {
    shared_->script = std::move(script);
    // The handler owns its own pointer to Shared, so each reboot builds a new BootLoaderMode over
    // the same totals.
    module_.set_reboot_handler(
        [shared = shared_](SimModule& peer) { peer.switch_mode(std::make_unique<BootLoaderMode>(shared)); });
}

SimBootLoader::~SimBootLoader() {
    // Later reboots no longer enter the boot loader; a mode already running keeps Shared alive
    // through its own pointer.
    module_.set_reboot_handler(nullptr);
}

std::size_t SimBootLoader::probe_count() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->probes;
}

std::vector<std::string> SimBootLoader::records() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->records;
}

std::vector<SimRecordTiming> SimBootLoader::record_timings() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->timings;
}

std::size_t SimBootLoader::reboots_in_boot_loader() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->reboots;
}

std::string SimBootLoader::received_bytes() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->received;
}

bool SimBootLoader::in_boot_loader() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->in_boot_loader;
}

bool SimBootLoader::wait_for_probes(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_->mutex);
    // Counts are totals since construction, so probes counted before the call also count toward
    // `count`.
    return shared_->changed.wait_for(lock, timeout, [&] { return shared_->probes >= count; });
}

bool SimBootLoader::wait_for_records(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, timeout, [&] { return shared_->records.size() >= count; });
}

bool SimBootLoader::wait_for_reboots(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, timeout, [&] { return shared_->reboots >= count; });
}

}  // namespace relvo::test_support
