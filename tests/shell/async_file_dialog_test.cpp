#include "shell/async_file_dialog.hpp"

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_future.hpp>

#include "runtime/runtime.hpp"

// A task that awaits a file dialog gives its worker back until the answer comes, from whatever thread it
// comes, and then resumes on its own executor with it.
namespace relvo::shell {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

enum class Dialog { AnsweredAtOnce, CancelledAtOnce, Dropped, HeldOpen };

// An application handle with a runtime of one worker whose dialogs do what the test says with their answer.
class DialogHost final : public AppHandle {
public:
    explicit DialogHost(Dialog dialog) : dialog_(dialog) {}

    void emit(std::string_view, std::string) override {}
    void show_file_dialog(FileDialogRequest request, FileDialogAnswer answer) override {
        EXPECT_EQ(request.filter.name, "JSON");
        switch (dialog_) {
        case Dialog::AnsweredAtOnce: answer.give("/tmp/a.json"); break;
        case Dialog::CancelledAtOnce: answer.give(std::nullopt); break;
        case Dialog::Dropped: break;  // a dialog that went away without closing
        case Dialog::HeldOpen: {
            const std::lock_guard lock(mutex_);
            held_.emplace(std::move(answer));
            shown_.set_value();
            break;
        }
        }
    }
    Result<std::filesystem::path, std::string> app_data_dir() const override { return err(std::string("none")); }
    runtime::Runtime& runtime() override { return runtime_; }

    bool wait_until_shown() { return shown_future_.wait_for(10s) == std::future_status::ready; }
    // Gives the held dialog's answer on the calling thread.
    void answer_held(std::optional<std::string> chosen) {
        const std::lock_guard lock(mutex_);
        held_->give(std::move(chosen));
    }

private:
    runtime::Runtime runtime_{1};
    Dialog dialog_;
    std::mutex mutex_;
    std::promise<void> shown_;
    std::future<void> shown_future_ = shown_.get_future();
    std::optional<FileDialogAnswer> held_;  // after the runtime, so it goes (answering nothing) while that still runs
};

struct Resumed {
    std::optional<std::string> chosen;
    bool on_its_strand = false;
};

// Awaits the dialog on a strand of the host's runtime and tells where it resumed.
std::future<Resumed> ask(DialogHost& host) {
    auto strand = asio::make_strand(host.runtime().executor());
    return asio::co_spawn(
        strand,
        [&host, strand]() -> asio::awaitable<Resumed> {
            const FileDialogRequest request{DialogKind::Open, {"JSON", {"json"}}, std::nullopt};
            auto chosen = co_await async_show_file_dialog(host, request);
            co_return Resumed{std::move(chosen), strand.running_in_this_thread()};
        },
        asio::use_future);
}

TEST(AsyncFileDialog, AnAnswerGivenAtOnceOrDroppedResumesTheTaskOnItsStrand) {
    const struct {
        Dialog dialog;
        std::optional<std::string> chosen;
    } cases[] = {
        {Dialog::AnsweredAtOnce, "/tmp/a.json"},
        {Dialog::CancelledAtOnce, std::nullopt},
        {Dialog::Dropped, std::nullopt},  // dropped without an answer: the task goes on with nothing
    };
    for (const auto& dialog : cases) {
        DialogHost host(dialog.dialog);
        auto resumed = ask(host);
        ASSERT_EQ(resumed.wait_for(10s), std::future_status::ready) << static_cast<int>(dialog.dialog);
        const Resumed answer = resumed.get();
        EXPECT_EQ(answer.chosen, dialog.chosen) << static_cast<int>(dialog.dialog);
        EXPECT_TRUE(answer.on_its_strand) << static_cast<int>(dialog.dialog);
    }
}

// The dialog stays open while the one worker runs other work; the answer comes from another thread (as from
// the window thread) and the task resumes on its strand.
TEST(AsyncFileDialog, WhileTheDialogIsOpenTheOnlyWorkerIsFree) {
    DialogHost host(Dialog::HeldOpen);
    auto resumed = ask(host);
    ASSERT_TRUE(host.wait_until_shown()) << "no dialog was shown";

    auto other_work = asio::post(host.runtime().executor(), asio::use_future([] { return 7; }));
    ASSERT_EQ(other_work.wait_for(10s), std::future_status::ready) << "the open dialog holds the worker";
    EXPECT_EQ(other_work.get(), 7);
    EXPECT_EQ(resumed.wait_for(0ms), std::future_status::timeout) << "resumed before the answer";

    std::thread window_thread([&] { host.answer_held("/tmp/chosen.json"); });
    window_thread.join();
    ASSERT_EQ(resumed.wait_for(10s), std::future_status::ready);
    const Resumed answer = resumed.get();
    EXPECT_EQ(answer.chosen, std::optional<std::string>("/tmp/chosen.json"));
    EXPECT_TRUE(answer.on_its_strand);
}

}  // namespace
}  // namespace relvo::shell
