// The answer of one file dialog, given once: the chosen path, or nothing when the user cancelled. Whoever shows
// the dialog keeps the answer while the dialog is open and gives it when the dialog closes, on whatever thread
// that happens. An answer dropped without being given (a dialog that went away without closing, its window
// gone, a queue that was never run) gives nothing, as a cancelled dialog does, so whoever waits for it always
// goes on. Knows nothing of threads, windows or runtimes: what giving the answer does is the asker's business.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace relvo::shell {

class FileDialogAnswer {
public:
    // Answers nobody.
    FileDialogAnswer() = default;

    // `deliver` is called once with the answer, on the thread that gives it.
    template <class Deliver>
    requires std::invocable<Deliver&, std::optional<std::string>>
    explicit FileDialogAnswer(Deliver deliver) : receiver_(std::make_unique<Receiver<Deliver>>(std::move(deliver))) {}

    FileDialogAnswer(FileDialogAnswer&&) noexcept = default;
    FileDialogAnswer& operator=(FileDialogAnswer&& other) noexcept {
        if (this != &other) {
            give(std::nullopt);
            receiver_ = std::move(other.receiver_);
        }
        return *this;
    }
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;
    ~FileDialogAnswer() { give(std::nullopt); }

    // Delivers the answer the first time; later calls do nothing. One thread at a time.
    void give(std::optional<std::string> chosen) {
        if (auto receiver = std::move(receiver_)) {
            receiver->deliver(std::move(chosen));
        }
    }

    // True until the answer has been given.
    bool pending() const noexcept { return receiver_ != nullptr; }

private:
    struct ReceiverBase {
        virtual ~ReceiverBase() = default;
        virtual void deliver(std::optional<std::string> chosen) = 0;
    };
    template <class Deliver>
    struct Receiver final : ReceiverBase {
        explicit Receiver(Deliver d) : deliver_to(std::move(d)) {}
        void deliver(std::optional<std::string> chosen) override { deliver_to(std::move(chosen)); }
        Deliver deliver_to;
    };

    std::unique_ptr<ReceiverBase> receiver_;
};

}  // namespace relvo::shell
