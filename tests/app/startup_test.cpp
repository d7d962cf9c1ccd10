/*
 * Tests build_context_on_own_thread and fail_startup. The builder runs the given function on a
 * separate named thread with a large stack and turns anything it throws into an error result.
 * fail_startup prints its message and ends the process with status 101. The death tests run in
 * child processes; the last one caps the address space so that creating the thread itself fails.
 */
#include "app/startup.hpp"

#include <pthread.h>
#include <sys/resource.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace relvo::app {
namespace {

shell::AppContext small_context() {
    shell::AppContext context;
    context.package.product_name = "built";
    return context;
}

TEST(Startup, BuildsTheContextOnANamedThreadWithAnEightMebibyteStack) {
    const pthread_t caller = pthread_self();
    std::string thread_name;
    std::size_t stack_size = 0;
    bool other_thread = false;
    // The lambda records the thread's identity, name and stack size from inside the builder
    // thread, the only place where pthread_self refers to that thread.
    auto context = build_context_on_own_thread([&] {
        other_thread = pthread_equal(pthread_self(), caller) == 0;
        char name[16] = {};
        // Linux thread names fit in 16 bytes including the terminator, which sets the buffer size.
        pthread_getname_np(pthread_self(), name, sizeof name);
        thread_name = name;
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
        return small_context();
    });
    ASSERT_TRUE(context.ok()) << context.error();
    EXPECT_EQ(context->package.product_name, "built");
    EXPECT_TRUE(other_thread);
    EXPECT_EQ(thread_name, "context-builder");
    // 8 × 1024 × 1024 = 8388608 bytes; a greater-or-equal check allows the system to round the
    // stack size up.
    EXPECT_GE(stack_size, std::size_t{8 * 1024 * 1024});
}

TEST(Startup, AFaultWhileBuildingIsReportedNotThrown) {
    auto context = build_context_on_own_thread([]() -> shell::AppContext { throw std::runtime_error("boom"); });
    ASSERT_FALSE(context.ok());
    EXPECT_EQ(context.error(), "the generated application context failed during creation: boom");
}

TEST(StartupDeathTest, AFailedStartEndsWithStatus101AndItsMessage) {
    EXPECT_EXIT(fail_startup("error while running the application: cannot open the display"),
                ::testing::ExitedWithCode(101), "^error while running the application: cannot open the display\n$");
    // A thrown int carries no message, so the error ends in "unknown error"; the _Exit(0) below
    // turns a build that did not fail into status 0 rather than 101.
    EXPECT_EXIT(
        {
            auto context = build_context_on_own_thread([]() -> shell::AppContext { throw 7; });
            if (!context) {
                fail_startup(context.error());
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(101), "failed during creation: unknown error");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
std::size_t virtual_memory_size() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmSize:")) {
            // VmSize is given in kB: a line "VmSize:  100000 kB" gives 100000 × 1024 bytes, since
            // stoul skips the leading spaces and stops at " kB".
            return std::stoul(line.substr(7)) * 1024;
        }
    }
    // Without the line this returns 0, which leaves the cap at only 2 MiB.
    return 0;
}

// With the address space capped just above what the process uses, the 8 MiB stack cannot be mapped.
[[noreturn]] void start_with_capped_memory() {
    // 2 MiB of headroom is too little to map the 8 MiB stack, so thread creation fails with
    // EAGAIN, error 11.
    const rlim_t limit = virtual_memory_size() + 2 * 1024 * 1024;
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    auto context = build_context_on_own_thread(small_context);
    if (!context) {
        fail_startup(context.error());
    }
    // Reaching this line means the thread was created; the child then exits with status 0, which
    // the death test rejects.
    std::_Exit(0);
}

TEST(StartupDeathTest, AThreadThatCannotBeCreatedEndsWithStatus101) {
    EXPECT_EXIT(start_with_capped_memory(), ::testing::ExitedWithCode(101),
                "^unable to create thread with 8MiB stack: Resource temporarily unavailable \\(os error 11\\)\n$");
}
#endif

}  // namespace
}  // namespace relvo::app
