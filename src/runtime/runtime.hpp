// The async runtime: one io_context run by one worker per logical processor, plus a separate pool
// for blocking work. Owns its threads; knows nothing of commands, ports or windows.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

namespace relvo::runtime {

class Runtime {
public:
    // worker_count 0 means one worker per logical processor (at least one).
    explicit Runtime(std::size_t worker_count = 0, std::size_t blocking_threads = 2);
    ~Runtime();  // stops the context and joins the workers
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    boost::asio::io_context& context() noexcept { return context_; }
    boost::asio::io_context::executor_type executor() noexcept { return context_.get_executor(); }
    boost::asio::thread_pool& blocking_pool() noexcept { return blocking_pool_; }
    std::size_t worker_count() const noexcept { return workers_.size(); }

private:
    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::thread_pool blocking_pool_;
    std::vector<std::thread> workers_;
};

}  // namespace relvo::runtime
