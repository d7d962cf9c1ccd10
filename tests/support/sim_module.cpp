/*
 * Serves the simulated module from the master side of a pseudo-terminal on one peer thread. run()
 * polls the master and a wake pipe, passes each received byte to the current mode and, after that
 * byte, swaps in any mode queued by switch_mode and calls its on_enter. ModuleMode collects bytes
 * up to CR, then records the line and has answer_line reply from a snapshot of the state, in the
 * nibble encoding. vanish() and the destructor set vanished_ under mutex_ and write to the wake
 * pipe, so run() stops and closes both terminal descriptors; write_all serialises writes under
 * write_mutex_ and writes nothing once master_fd_ is -1.
 */
#include "support/sim_module.hpp"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace relvo::test_support {

namespace {

// Reverses sim_nibbles: each pair of characters from '@' to 'O' gives one byte, so "AB" gives
// 0x12. An odd length or any other character gives nullopt; empty text gives an empty vector.
std::optional<std::vector<std::uint8_t>> decode_sim_nibbles(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto high = static_cast<unsigned char>(text[i]);
        const auto low = static_cast<unsigned char>(text[i + 1]);
        if (high < '@' || high > 'O' || low < '@' || low > 'O') {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(((high - '@') << 4) | (low - '@')));
    }
    return bytes;
}

// For example {0x12, 0x0F} gives "AB@O".
std::string nibbles_of(std::initializer_list<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> copy(bytes);
    return sim_nibbles(copy.data(), copy.size());
}

}  // namespace

// Each byte gives two characters, so the text is twice count long: 0x9A gives "IJ".
std::string sim_nibbles(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char>('@' + (bytes[i] >> 4));
        text += static_cast<char>('@' + (bytes[i] & 0x0F));
    }
    return text;
}

void ModuleMode::on_byte(SimModule& peer, std::uint8_t byte) {
    if (byte != '\r') {  // an LF stays in the line: tests check the wire as it was
        line_ += static_cast<char>(byte);
        return;
    }
    // clear() is needed because a moved-from string is not guaranteed empty, and the next line
    // must start empty. The line is recorded whether or not an answer follows.
    std::string line = std::move(line_);
    line_.clear();
    peer.record_line(line);
    peer.answer_line(line);
}

SimModule::SimModule() {
    char name[128] = {};
    // openpty writes the slave's path into name.
    if (::openpty(&master_fd_, &slave_fd_, name, nullptr, nullptr) != 0 || ::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
        std::abort();  // no test can run without its terminal
    }
    ::fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
    port_path_ = name;
    // Raw from the start, so nothing is echoed back before the host sets its own modes. Software flow
    // control is on here too, as on the module's own wire: an XOFF sent by the peer holds the host's output.
    termios settings{};
    ::tcgetattr(slave_fd_, &settings);
    ::cfmakeraw(&settings);
    // IXON on the slave makes an XOFF written to the master stop the host's output until an XON.
    settings.c_iflag |= IXON;
    ::tcsetattr(slave_fd_, TCSANOW, &settings);
    // Every one of the eight channels starts with the same image.
    for (auto& image : state_.channel_images) {
        image = {0, 0, 0, 1, 0, 1, 0, 0};  // null, no inputs, 0 s, 0 s
    }
    // The mode exists before the thread starts, so run() never finds mode_ empty.
    mode_ = std::make_unique<ModuleMode>();
    thread_ = std::thread([this] { run(); });
}

// run() closes the terminal descriptors itself; the wake pipe is closed only after join, so the
// thread never polls a closed pipe.
SimModule::~SimModule() {
    {
        const std::lock_guard lock(mutex_);
        vanished_ = true;
    }
    const char wake = 's';
    [[maybe_unused]] const auto ignored = ::write(wake_pipe_[1], &wake, 1);
    thread_.join();
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
}

bool SimModule::vanished_now() const {
    const std::lock_guard lock(mutex_);
    return vanished_;
}

void SimModule::send_raw(std::string_view bytes) {
    write_all(bytes);
}

void SimModule::set_silent(bool silent) {
    const std::lock_guard lock(mutex_);
    silent_ = silent;
}

void SimModule::set_wire_pacing(bool on) {
    const std::lock_guard lock(mutex_);
    pacing_ = on;
}

// Waiting for closed_ on the peer thread would deadlock, because only that thread sets it.
void SimModule::vanish() {
    {
        const std::lock_guard lock(mutex_);
        vanished_ = true;
    }
    const char wake = 'v';
    [[maybe_unused]] const auto ignored = ::write(wake_pipe_[1], &wake, 1);
    if (std::this_thread::get_id() == thread_.get_id()) {
        return;  // called from a mode: the peer thread closes the master as soon as the byte is handled
    }
    std::unique_lock lock(mutex_);
    closed_changed_.wait(lock, [&] { return closed_; });
}

std::vector<std::string> SimModule::received_lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

bool SimModule::wait_for_lines(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return lines_changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
}

SimModuleState SimModule::state() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

// change runs with mutex_ held, so it must not call any member that takes mutex_.
void SimModule::update_state(const std::function<void(SimModuleState&)>& change) {
    const std::lock_guard lock(mutex_);
    change(state_);
}

void SimModule::set_reboot_handler(std::function<void(SimModule&)> handler) {
    const std::lock_guard lock(mutex_);
    reboot_handler_ = std::move(handler);
}

// Silence and pacing are read under mutex_, but the write itself happens outside it, so a paced
// answer does not block the test's calls.
void SimModule::write_to_host(std::string_view bytes) {
    bool pacing = false;
    {
        const std::lock_guard lock(mutex_);
        if (silent_) {
            return;
        }
        pacing = pacing_;
    }
    if (!pacing) {
        write_all(bytes);
        return;
    }
    for (const char byte : bytes) {
        write_all(std::string_view(&byte, 1));
        // About one byte time at 9600 baud: ten bits divided by 9600 is roughly 1.042 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(1042));
    }
}

void SimModule::record_line(std::string line) {
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    lines_changed_.notify_all();
}

void SimModule::switch_mode(std::unique_ptr<PeerMode> mode) {
    // Only stored here; run() makes it current after the byte being handled.
    next_mode_ = std::move(mode);
}

// A bare CR gives an empty line and no answer. A line that fails to parse changes nothing and gets
// no answer.
void SimModule::answer_line(const std::string& line) {
    if (line.empty()) {
        return;
    }
    const char letter = line[0];
    const std::string_view rest = std::string_view(line).substr(1);
    // One snapshot, so the lines of an answer agree even if the state changes meanwhile.
    const SimModuleState now = state();
    std::string answer;
    switch (letter) {
    case 'Q': {
        answer += 'U';
        answer += now.suffix;
        answer += now.model + '\r';
        answer += 'V' + now.version + '\r';
        answer += 'S' + sim_nibbles(now.serial_bytes.data(), now.serial_bytes.size()) + '\r';
        answer += 'N' + now.name + '\r';
        for (std::size_t index = 0; index < now.channel_images.size(); ++index) {
            answer += 'Z';
            answer += static_cast<char>('0' + index);
            answer += sim_nibbles(now.channel_images[index].data(), 8) + '\r';
        }
        answer += 'D' + nibbles_of({now.watchdog_timeout_tenths, now.watchdog_outputs}) + '\r';
        break;
    }
    case '>': answer = ">\r"; break;
    case 'I': answer = 'I' + nibbles_of({now.inputs}) + '\r'; break;
    case 'O': answer = 'O' + nibbles_of({now.outputs}) + '\r'; break;
    case 'n':
        update_state([&](SimModuleState& s) { s.name = std::string(rest); });
        answer = 'N' + std::string(rest) + '\r';
        break;
    case 'd': {
        const auto bytes = decode_sim_nibbles(rest);
        // Exactly four nibble characters are accepted; the echo repeats them as received.
        if (bytes && bytes->size() == 2) {
            update_state([&](SimModuleState& s) {
                s.watchdog_timeout_tenths = (*bytes)[0];
                s.watchdog_outputs = (*bytes)[1];
            });
            answer = 'D' + std::string(rest) + '\r';
        }
        break;
    }
    case 'z': {
        // For example "z3" followed by sixteen nibble characters replaces channel 3's image.
        if (rest.empty() || rest[0] < '0' || rest[0] > '7') {
            break;
        }
        const auto index = static_cast<std::size_t>(rest[0] - '0');
        const auto bytes = decode_sim_nibbles(rest.substr(1));
        if (bytes && bytes->size() == 8) {
            update_state([&](SimModuleState& s) {
                for (std::size_t i = 0; i < 8; ++i) {
                    s.channel_images[index][i] = (*bytes)[i];
                }
            });
            answer = 'Z' + std::string(rest) + '\r';
        }
        break;
    }
    case 'X': {
        // The handler is copied under the lock and called without it, because it may itself take
        // mutex_ (state, update_state, set_reboot_handler), which would otherwise deadlock.
        std::function<void(SimModule&)> handler;
        {
            const std::lock_guard lock(mutex_);
            ++state_.reboot_count;
            handler = reboot_handler_;
        }
        if (handler) {
            handler(*this);
        }
        break;
    }
    default: break;  // the module ignores lines it does not know
    }
    if (!answer.empty()) {
        write_to_host(answer);
    }
}

void SimModule::run() {
    unsigned char buffer[256];
    for (;;) {
        bool stop = false;
        {
            const std::lock_guard lock(mutex_);
            stop = vanished_;
        }
        if (stop) {
            break;
        }
        pollfd watched[2] = {{master_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        // A timeout of -1 waits until a byte or a wake-up arrives; a signal only restarts the
        // loop.
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // The wake pipe wins over pending input, so vanished_ is checked before another byte is
        // handled.
        if ((watched[1].revents & POLLIN) != 0) {
            char drained[16];
            [[maybe_unused]] const auto ignored = ::read(wake_pipe_[0], drained, sizeof drained);
            continue;  // re-test the flags first
        }
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const auto count = ::read(master_fd_, buffer, sizeof buffer);
        if (count <= 0) {
            // EIO while the host has the slave closed; our own slave descriptor keeps this rare.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        for (ssize_t i = 0; i < count; ++i) {
            // Once a mode has called vanish(), the rest of the buffer is dropped.
            if (vanished_now()) {
                break;
            }
            mode_->on_byte(*this, buffer[i]);
            if (next_mode_) {
                mode_ = std::move(next_mode_);
                mode_->on_enter(*this);
            }
        }
    }
    // Closing the master hangs the terminal up: the host's reads end and its writes fail. Our own slave
    // descriptor goes first, so that once the host sees the hang-up, any descriptor of the terminal still
    // open in this process is the host's.
    const std::lock_guard write_lock(write_mutex_);
    ::close(slave_fd_);
    ::close(master_fd_);
    // These are set with write_mutex_ held, so any write_all that runs afterwards finds master_fd_
    // negative and writes nothing.
    master_fd_ = -1;
    slave_fd_ = -1;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    closed_changed_.notify_all();
}

// Partial writes are continued; EINTR and EAGAIN retry at once, and any other error drops the rest
// of the bytes.
void SimModule::write_all(std::string_view bytes) {
    const std::lock_guard write_lock(write_mutex_);
    std::size_t done = 0;
    while (done < bytes.size() && master_fd_ >= 0) {
        const auto written = ::write(master_fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace relvo::test_support
