// A simulated Relvo module on a pseudo-terminal: the test (or the relvo-sim-module program) opens the slave
// side as its serial port, and a peer thread on the master side answers like a module. It records every line
// it receives, can be told to send raw bytes, to go silent and to vanish (an unplugged adapter).
//
// The peer is a small state machine: every received byte goes to the current mode's byte handler. The module
// mode speaks the line protocol; other modes (for example a boot loader entered after "X") can be added by
// deriving from PeerMode and switching to it from the reboot handler.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace relvo::test_support {

class SimModule;

// What the module knows about itself; the lines of its answer to "Q" are built from it.
struct SimModuleState {
    char suffix = 'B';
    std::string model = "E8R";  // the connector is the model's second character
    std::string version = "2.07";
    std::array<std::uint8_t, 8> serial_bytes{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x00};
    std::string name = "Halle 3";                                 // bytes as received (the host sends UTF-8)
    std::array<std::array<std::uint8_t, 8>, 8> channel_images{};  // [func, inputs, t1 v, t1 b, t2 v, t2 b, 0, negate]
    std::uint8_t watchdog_timeout_tenths = 0;
    std::uint8_t watchdog_outputs = 0;
    std::uint8_t inputs = 0;
    std::uint8_t outputs = 0;
    int reboot_count = 0;
};

// One behaviour of the peer. Called on the peer thread only.
class PeerMode {
public:
    virtual ~PeerMode() = default;
    virtual void on_enter(SimModule& /*peer*/) {}
    virtual void on_byte(SimModule& peer, std::uint8_t byte) = 0;
};

// The module's own line protocol: lines end at CR; every other byte (LF too) belongs to the line.
class ModuleMode : public PeerMode {
public:
    void on_byte(SimModule& peer, std::uint8_t byte) override;

private:
    std::string line_;
};

class SimModule {
public:
    SimModule();  // creates the pseudo-terminal and starts the peer thread in module mode
    ~SimModule();
    SimModule(const SimModule&) = delete;
    SimModule& operator=(const SimModule&) = delete;

    // The slave side's path, e.g. /dev/pts/7: the port name to connect to.
    const std::string& port_path() const { return port_path_; }

    // --- Called from the test -----------------------------------------------------------------------------
    // Writes bytes to the host exactly as given (no CR added), now, from the calling thread.
    void send_raw(std::string_view bytes);
    // Writes the line followed by CR.
    void send_line(std::string_view line) { send_raw(std::string(line) + '\r'); }
    // While silent the peer still records what it receives but answers nothing.
    void set_silent(bool silent);
    // Closes the master side: the host's reads end and its writes fail. Cannot be undone.
    void vanish();
    // Spaces the peer's own answers like a 9600-baud wire (about 1.04 ms per byte); off by default.
    void set_wire_pacing(bool on);

    // Every line received so far (without its CR; LF inside a line is kept as received).
    std::vector<std::string> received_lines() const;
    // Waits until at least count lines have been received.
    bool wait_for_lines(std::size_t count, std::chrono::milliseconds timeout) const;
    SimModuleState state() const;
    void update_state(const std::function<void(SimModuleState&)>& change);

    // Called on the peer thread after each "X" (after reboot_count has grown); may switch the mode.
    void set_reboot_handler(std::function<void(SimModule&)> handler);

    // --- Called from a mode (peer thread) -----------------------------------------------------------------
    void write_to_host(std::string_view bytes);  // honours silence and wire pacing
    void record_line(std::string line);
    void switch_mode(std::unique_ptr<PeerMode> mode);  // takes effect before the next received byte
    // Answers one received module-protocol line (used by ModuleMode).
    void answer_line(const std::string& line);

private:
    void run();
    bool vanished_now() const;
    void write_all(std::string_view bytes);

    std::string port_path_;
    int master_fd_ = -1;
    int slave_fd_ = -1;  // held open so the terminal keeps its settings and never reports a hang-up to us
    int wake_pipe_[2] = {-1, -1};

    mutable std::mutex mutex_;
    mutable std::condition_variable lines_changed_;
    std::vector<std::string> lines_;
    SimModuleState state_;
    bool silent_ = false;
    bool pacing_ = false;
    bool vanished_ = false;
    bool closed_ = false;
    mutable std::condition_variable closed_changed_;
    std::function<void(SimModule&)> reboot_handler_;

    std::mutex write_mutex_;  // one writer to the master at a time: answers and injected bytes never mix
    std::unique_ptr<PeerMode> mode_;
    std::unique_ptr<PeerMode> next_mode_;
    std::thread thread_;
};

// Two characters per byte, "@" + high nibble, then "@" + low nibble (the module's own encoding).
std::string sim_nibbles(const std::uint8_t* bytes, std::size_t count);

}  // namespace relvo::test_support
