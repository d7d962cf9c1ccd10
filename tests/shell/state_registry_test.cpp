/*
 * Checks that the registry hands back the very shared pointer stored for each type, that writes
 * through it reach the caller's object, and that an unmanaged type gives null. A second death test
 * checks that managing one type twice exits with code 101 and names the type.
 */
#include "shell/state_registry.hpp"

#include <gtest/gtest.h>

namespace {
struct Counter {
    int value = 0;
};
struct Flag {
    bool set = false;
};
}  // namespace

TEST(StateRegistry, GivesEachTypeItsOneSharedValue) {
    relvo::shell::StateRegistry registry;
    auto counter = std::make_shared<Counter>();
    registry.manage(counter);
    registry.manage(std::make_shared<Flag>());
    EXPECT_EQ(registry.get<Counter>(), counter);
    registry.get<Counter>()->value = 7;
    EXPECT_EQ(counter->value, 7);
    EXPECT_FALSE(registry.get<Flag>()->set);
    // `int` was never managed, so `get` gives a null pointer instead of failing.
    EXPECT_EQ(registry.get<int>(), nullptr);
}

TEST(StateRegistryDeathTest, RegisteringATypeTwiceEndsTheProcessNamingTheType) {
    EXPECT_EXIT(
        {
            relvo::shell::StateRegistry registry;
            registry.manage(std::make_shared<Counter>());
            registry.manage(std::make_shared<Counter>());
        },
        testing::ExitedWithCode(101), "state for type \\(anonymous namespace\\)::Counter is already managed");
}
