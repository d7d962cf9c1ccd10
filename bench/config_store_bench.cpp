// Listing and matching against 1,000 saved configurations, beside the I/O floor: reading the same 1,000
// files whole and doing nothing with them. Both commands run on the window thread, so they must stay
// close to that floor (matching) and in single-digit milliseconds (listing).
#include <benchmark/benchmark.h>

#include <memory>

#include "base/whole_file.hpp"
#include "commands/config_commands.hpp"
#include "commands/config_matching.hpp"
#include "config_store/config_files.hpp"
#include "config_store/config_list.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace relvo;

constexpr int CONFIG_COUNT = 1000;

// Only the application-data folder is needed here.
class FolderApp final : public shell::AppHandle {
public:
    explicit FolderApp(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void emit(std::string_view, std::string) override {}
    void show_file_dialog(shell::FileDialogRequest, shell::FileDialogAnswer) override {}  // answers nothing
    Result<std::filesystem::path, std::string> app_data_dir() const override { return folder_; }
    runtime::Runtime& runtime() override { std::abort(); }

private:
    std::filesystem::path folder_;
};

protocol::StoredConfig generated(int index) {
    protocol::StoredConfig config;
    config.module_name = "Module " + std::to_string(index);
    for (std::size_t channel = 0; channel < protocol::CHANNEL_COUNT; ++channel) {
        config.channels[channel].func = static_cast<protocol::Func>((index + static_cast<int>(channel)) % 9);
        config.channels[channel].inputs = static_cast<std::uint8_t>(1u << channel);
        config.channels[channel].t1 = {static_cast<std::uint8_t>(index % 256), protocol::TimeBase::S};
    }
    // Every tenth configuration matches the module state used below.
    if (index % 10 == 0) {
        config.channels = {};
    }
    return config;
}

struct Collection {
    test_support::TempDir temp;
    FolderApp app{temp.path()};
    std::filesystem::path directory = temp / "configs";
    std::vector<std::filesystem::path> files;

    Collection() {
        for (int index = 0; index < CONFIG_COUNT; ++index) {
            const std::string name = "Config " + std::to_string(index);
            if (!config_store::write_config_file(directory, name, generated(index)).ok()) {
                std::abort();
            }
            files.push_back(directory / (name + ".json"));
        }
    }
};

Collection& collection() {
    static Collection instance;
    return instance;
}

void BM_ListConfigs(benchmark::State& state) {
    auto& store = collection();
    for (auto _ : state) {
        auto answer = config_store::config_list_to_json(commands::list_configs(store.app));
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ListConfigs)->Unit(benchmark::kMillisecond);

void BM_FindMatchingConfigs(benchmark::State& state) {
    auto& store = collection();
    const protocol::ChannelList channels{};
    std::size_t matched = 0;
    for (auto _ : state) {
        auto names = commands::find_matching_configs(store.app, channels, protocol::Watchdog{});
        matched = names.ok() ? names->size() : 0;
        benchmark::DoNotOptimize(names);
    }
    state.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_FindMatchingConfigs)->Unit(benchmark::kMillisecond);

// The floor: open and read every file whole, nothing else.
void BM_ReadAllFilesFloor(benchmark::State& state) {
    auto& store = collection();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& file : store.files) {
            const auto content = read_whole_file(file, config_store::MAX_CONFIG_FILE_SIZE);
            bytes += content.ok() ? content->size() : 0;
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadAllFilesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
