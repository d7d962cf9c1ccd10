/*
 * Runs the context build on a pthread with a fixed stack and carries its outcome back through a
 * ThreadWork on the caller's stack. The thread writes either the context or a failure text, and
 * the caller reads it only after pthread_join. Exceptions from the build are caught on the thread,
 * so they become text instead of terminating the process.
 */
#include "app/startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "base/io_error.hpp"

namespace relvo::app {

namespace {

struct ThreadWork {
    // Points at the caller's function, which outlives the thread because the caller joins before
    // returning.
    const std::function<shell::AppContext()>* build;
    std::optional<shell::AppContext> context;
    std::string failure;
};

void* run_build(void* data) {
    auto& work = *static_cast<ThreadWork*>(data);
    // Named from inside, so the name stands before any of the work runs.
    pthread_setname_np(pthread_self(), CONTEXT_THREAD_NAME);
    try {
        work.context = (*work.build)();
    } catch (const std::exception& error) {
        work.failure = error.what();
    } catch (...) {
        work.failure = "unknown error";
    }
    return nullptr;
}

}  // namespace

Result<shell::AppContext, std::string> build_context_on_own_thread(const std::function<shell::AppContext()>& build) {
    ThreadWork work{&build, std::nullopt, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // If the stack size cannot be set, no thread is created and this code goes into the error
    // message.
    int code = pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK_SIZE);
    pthread_t thread{};
    if (code == 0) {
        code = pthread_create(&thread, &attributes, run_build, &work);
    }
    // The attributes are destroyed on both the success and failure paths, once pthread_create has
    // copied what it needs.
    pthread_attr_destroy(&attributes);
    if (code != 0) {
        return err("unable to create thread with 8MiB stack: " + os_error_text(code));
    }
    pthread_join(thread, nullptr);
    // An empty context means the build threw; failure then holds its what() or "unknown error".
    if (!work.context) {
        return err("the generated application context failed during creation: " + work.failure);
    }
    return std::move(*work.context);
}

void fail_startup(std::string_view message) {
    // %.* prints exactly size() bytes, because a string_view need not end in a NUL.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(101);  // the status of every fatal error, see startup.hpp
}

}  // namespace relvo::app
