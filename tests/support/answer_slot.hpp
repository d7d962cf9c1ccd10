// The responder of one command call in a test: keeps every answer the call gives, each as "resolve <json>" or
// "reject <json>", in order, and lets the test wait for the first and count them. It judges nothing: that a call
// is answered exactly once is for the test to check. Header-only; callable from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/invocation.hpp"

namespace relvo::test_support {

class AnswerSlot : public shell::Responder {
public:
    void resolve(std::string json_text) override { record("resolve " + std::move(json_text)); }
    void reject(std::string json_text) override { record("reject " + std::move(json_text)); }

    // The first answer once there is one; nothing when none came within the time.
    std::optional<std::string> first_answer(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return !answers_.empty(); })) {
            return std::nullopt;
        }
        return answers_.front();
    }

    // The first answer, or "no answer" when none came within the time.
    std::string wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return first_answer(timeout).value_or("no answer");
    }

    // How many answers the call has given so far.
    std::size_t count() {
        const std::lock_guard lock(mutex_);
        return answers_.size();
    }

private:
    void record(std::string answer) {
        {
            const std::lock_guard lock(mutex_);
            answers_.push_back(std::move(answer));
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> answers_;
};

}  // namespace relvo::test_support
