// The round trip of one line through the serial link: send_line(">") → the simulated module on a
// pseudo-terminal answers ">" → the reader task → the "module://alive" event. The pseudo-terminal has no
// wire delay, so this is the link's own overhead.
#include <benchmark/benchmark.h>

#include <semaphore>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "commands/serial_commands.hpp"
#include "runtime/runtime.hpp"
#include "serial/link.hpp"
#include "support/sim_module.hpp"

namespace {

// Counts the alive events; nothing is recorded, so the measured path stays short.
class AliveCounter : public relvo::shell::AppHandle {
public:
    void emit(std::string_view event, std::string) override {
        if (event == "module://alive") {
            alive.release();
        }
    }
    void show_file_dialog(relvo::shell::FileDialogRequest, relvo::shell::FileDialogAnswer) override {}
    relvo::Result<std::filesystem::path, std::string> app_data_dir() const override {
        return relvo::err(std::string("none"));
    }
    relvo::runtime::Runtime& runtime() override { return runtime_; }

    std::counting_semaphore<1 << 20> alive{0};

private:
    relvo::runtime::Runtime runtime_{4};
};

template <class T>
T run_on(relvo::runtime::Runtime& runtime, boost::asio::awaitable<T> task) {
    return boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future).get();
}

void BM_LineRoundTrip(benchmark::State& bench) {
    relvo::test_support::SimModule sim;
    auto app = std::make_shared<AliveCounter>();
    auto state = std::make_shared<relvo::serial::SerialState>();
    if (!run_on(app->runtime(), relvo::commands::connect(app, state, sim.port_path())).ok()) {
        bench.SkipWithError("could not connect to the simulated module");
        return;
    }
    for (auto _ : bench) {
        if (!run_on(app->runtime(), relvo::serial::send_line(state, ">")).ok()) {
            bench.SkipWithError("send failed");
            break;
        }
        app->alive.acquire();
    }
    (void)run_on(app->runtime(), relvo::serial::close_connection(state));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the reader end before the runtime goes
}
BENCHMARK(BM_LineRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same exchange with plain blocking reads and writes on the terminal, for comparison: what the
// pseudo-terminal and the simulated module cost by themselves.
void BM_BarePseudoTerminalRoundTrip(benchmark::State& bench) {
    relvo::test_support::SimModule sim;
    const int fd = ::open(sim.port_path().c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
    for (auto _ : bench) {
        if (::write(fd, ">\r", 2) != 2) {
            bench.SkipWithError("write failed");
            break;
        }
        char answer[2];
        std::size_t got = 0;
        while (got < 2) {
            const auto n = ::read(fd, answer + got, 2 - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}
BENCHMARK(BM_BarePseudoTerminalRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
