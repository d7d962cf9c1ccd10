/*
 * Starts the worker threads that run the shared io_context and tears them down before the blocking
 * pool.
 */
#include "runtime/runtime.hpp"

#include <algorithm>

namespace relvo::runtime {

namespace {
std::size_t resolve_worker_count(std::size_t requested) {
    if (requested != 0) {
        return requested;
    }
    // hardware_concurrency may report 0, so at least one worker is used.
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}
}  // namespace

Runtime::Runtime(std::size_t worker_count, std::size_t blocking_threads)
    : context_(static_cast<int>(resolve_worker_count(worker_count))),
      work_(boost::asio::make_work_guard(context_)),
      blocking_pool_(std::max<std::size_t>(1, blocking_threads)) {
    const std::size_t count = resolve_worker_count(worker_count);
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        workers_.emplace_back([this] { context_.run(); });
    }
}

Runtime::~Runtime() {
    // Dropping the work guard lets run() return once idle, stop() then ends it at once, and the
    // workers are joined before the pool stops.
    work_.reset();
    context_.stop();
    for (auto& worker : workers_) {
        worker.join();
    }
    blocking_pool_.stop();
    blocking_pool_.join();
}

}  // namespace relvo::runtime
