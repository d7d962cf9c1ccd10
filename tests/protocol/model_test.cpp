/*
 * Checks the protocol model's name tables and diagnostic text. Each Func and TimeBase value from
 * zero up to its MAX constant must map, by number, to a lowercase JSON name and a capitalised
 * enumerator name. The diagnostic strings must list fields in declaration order and use the
 * enumerator names.
 */
#include "protocol/model.hpp"

#include <gtest/gtest.h>

namespace relvo::protocol {
namespace {

TEST(ModelNames, JsonAndEnumeratorNamesInNumberOrder) {
    const char* json_names[] = {"null", "direct", "anzug", "abfall", "blink", "period", "puls", "puls0", "cross"};
    const char* enumerators[] = {"Null", "Direct", "Anzug", "Abfall", "Blink", "Period", "Puls", "Puls0", "Cross"};
    // The loop runs to FUNC_MAX inclusive, so the nine-entry tables must grow with any new
    // function code.
    for (std::uint8_t i = 0; i <= FUNC_MAX; ++i) {
        EXPECT_EQ(func_json_name(static_cast<Func>(i)), json_names[i]);
        EXPECT_EQ(func_enumerator_name(static_cast<Func>(i)), enumerators[i]);
    }
    const char* base_names[] = {"ms", "s", "min", "h"};
    const char* base_enumerators[] = {"Ms", "S", "Min", "H"};
    for (std::uint8_t i = 0; i <= TIME_BASE_MAX; ++i) {
        EXPECT_EQ(time_base_json_name(static_cast<TimeBase>(i)), base_names[i]);
        EXPECT_EQ(time_base_enumerator_name(static_cast<TimeBase>(i)), base_enumerators[i]);
    }
}

TEST(ModelDiagnostics, FieldsInOrderWithEnumeratorNames) {
    // A nested time prints as a full Time record inside the Channel text, not as a bare value.
    EXPECT_EQ(time_diagnostic(Time{3, TimeBase::S}), "Time { value: 3, base: S }");
    EXPECT_EQ(channel_diagnostic(Channel{Func::Direct, 1, {0, TimeBase::Ms}, {255, TimeBase::H}, 0}),
              "Channel { func: Direct, inputs: 1, t1: Time { value: 0, base: Ms }, t2: Time { value: 255, base: H }, "
              "negate: 0 }");
}

}  // namespace
}  // namespace relvo::protocol
