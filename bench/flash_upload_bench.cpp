// The upload's own cost per record: a 10,000-line HEX file sent to the simulated boot loader, which answers
// every record at once over a pseudo-terminal (no wire pacing). The boot loader notes when it answered a
// record and when the first byte of the next one arrived; that gap is the program's time per record (with
// the two pseudo-terminal hops around it). At 9600 baud the wire alone needs ~47 ms for such a record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "firmware/flash_firmware.hpp"
#include "support/recording_app.hpp"
#include "support/sim_boot_loader.hpp"
#include "support/sim_module.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace relvo;
namespace asio = boost::asio;

constexpr std::size_t RECORD_COUNT = 10'000;

// Data records of 16 bytes with correct checksums, then the end-of-file record.
std::string hex_file_text(std::size_t lines) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    auto append_byte = [&](std::string& text, unsigned value) {
        text += DIGITS[(value >> 4) & 0x0F];
        text += DIGITS[value & 0x0F];
    };
    std::string text;
    for (std::size_t index = 0; index + 1 < lines; ++index) {
        const unsigned address = static_cast<unsigned>(index * 16) & 0xFFFF;
        unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
        text += ":10";
        append_byte(text, address >> 8);
        append_byte(text, address & 0xFF);
        text += "00";
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned value = static_cast<unsigned>(index + i) & 0xFF;
            sum += value;
            append_byte(text, value);
        }
        append_byte(text, (0x100 - (sum & 0xFF)) & 0xFF);
        text += "\r\n";
    }
    text += ":00000001FF\r\n";
    return text;
}

double micros(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

void BM_UploadTenThousandRecords(benchmark::State& state) {
    test_support::TempDir dir;
    const std::string path = (dir / "firmware.hex").string();
    std::ofstream(path, std::ios::binary) << hex_file_text(RECORD_COUNT);

    std::vector<double> gaps;
    double wall_per_record = 0;
    for (auto _ : state) {
        test_support::RecordingApp app(4);
        test_support::SimModule module;
        test_support::SimBootLoader boot_loader(module, {});
        auto cancel = std::make_shared<firmware::FlashCancel>();

        auto upload = [](asio::awaitable<Result<void, firmware::FlashError>> inner)
            -> asio::awaitable<std::optional<Result<void, firmware::FlashError>>> {
            co_return std::optional<Result<void, firmware::FlashError>>(co_await std::move(inner));
        };
        auto task = firmware::upload_hex_file(module.port_path(), path, app.handle(), cancel);
        auto answer = asio::co_spawn(app.runtime().executor(), upload(std::move(task)), asio::use_future).get();
        if (!answer || !answer->ok()) {
            state.SkipWithError(answer ? firmware::flash_error_display(answer->error()).c_str() : "no answer");
            return;
        }
        const auto timings = boot_loader.record_timings();
        if (timings.size() != RECORD_COUNT) {
            state.SkipWithError("not every record reached the boot loader");
            return;
        }
        for (std::size_t i = 1; i < timings.size(); ++i) {
            gaps.push_back(micros(timings[i].started - timings[i - 1].answered));
        }
        wall_per_record = micros(timings.back().answered - timings.front().started) / RECORD_COUNT;
    }
    std::sort(gaps.begin(), gaps.end());
    double sum = 0;
    for (const double gap : gaps) {
        sum += gap;
    }
    state.counters["records"] = static_cast<double>(RECORD_COUNT);
    state.counters["gap_mean_us"] = sum / static_cast<double>(gaps.size());
    state.counters["gap_p50_us"] = gaps[gaps.size() / 2];
    state.counters["gap_p99_us"] = gaps[gaps.size() * 99 / 100];
    state.counters["gap_max_us"] = gaps.back();
    state.counters["wall_per_record_us"] = wall_per_record;
}

BENCHMARK(BM_UploadTenThousandRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
