// Awaits a file dialog of the application handle: the asking task gives its worker back to the runtime while
// the dialog is open, and resumes on its own executor with the answer (the chosen path, or nothing). The
// dialog itself is the handle's business; this only carries the answer back to the task.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "shell/app_handle.hpp"
#include "shell/file_dialog_answer.hpp"

namespace relvo::shell {

// The handle must outlive the wait (a task's handle does: the task holds it).
inline boost::asio::awaitable<std::optional<std::string>> async_show_file_dialog(AppHandle& app,
                                                                                 FileDialogRequest request) {
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(std::optional<std::string>)>(
        [&app](auto handler, FileDialogRequest pending) {
            // Keeps the task's executor from running out of work while nothing of the task is queued on it.
            auto work_guard = boost::asio::make_work_guard(boost::asio::get_associated_executor(handler));
            app.show_file_dialog(
                std::move(pending), FileDialogAnswer([handler = std::move(handler), work_guard = std::move(work_guard)](
                                                         std::optional<std::string> chosen) mutable {
                    // Posted, never run where the answer comes from: that may be the window thread, or the
                    // asking task itself when the answer is scripted.
                    auto executor = work_guard.get_executor();
                    boost::asio::post(executor, [handler = std::move(handler), chosen = std::move(chosen)]() mutable {
                        std::move(handler)(std::move(chosen));
                    });
                }));
        },
        boost::asio::use_awaitable, std::move(request));
}

}  // namespace relvo::shell
