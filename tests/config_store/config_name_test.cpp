#include "config_store/config_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace relvo::config_store {
namespace {

struct NameCase {
    std::string input;
    std::string trimmed;  // the accepted name, or the name the refusal carries
};

TEST(ConfigName, AcceptedNamesAreTrimmed) {
    const NameCase cases[] = {
        {"Kitchen", "Kitchen"},
        {"  Kitchen  ", "Kitchen"},
        {"\t\n\v\f\rKitchen \r\n", "Kitchen"},
        {"\u00A0Pump\u00A0", "Pump"},  // no-break space at the ends
        {"\u0085\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000x\u3000", "x"},
        {"-x", "-x"},
        {"Pump.", "Pump."},
        {"A_b-c.d e", "A_b-c.d e"},
        {"a  b", "a  b"},                      // spaces inside stay
        {"\u00D6lpumpe 2", "\u00D6lpumpe 2"},  // Ölpumpe 2
        {"\u6F22\u5B57", "\u6F22\u5B57"},      // 漢字
        {"x\u00B2", "x\u00B2"},                // x², No
        {"\u216B", "\u216B"},                  // Ⅻ, Nl
        {"\u00E9", "\u00E9"},                  // é as one character
        {"\u0661\u0662", "\u0661\u0662"},      // Arabic-Indic digits, Nd
        {"\u0928\u0947", "\u0928\u0947"},      // a vowel sign (Mn) with the Alphabetic property
        {"Line 2", "Line 2"},
    };
    for (const auto& name_case : cases) {
        const auto result = validate_config_name(name_case.input);
        ASSERT_TRUE(result.ok()) << name_case.input;
        EXPECT_EQ(result.value(), name_case.trimmed);
    }
}

TEST(ConfigName, EmptyAfterTrimming) {
    for (const std::string name : {"", "   ", "\t", "\u00A0\u3000 \n"}) {
        const auto result = validate_config_name(name);
        ASSERT_FALSE(result.ok()) << name;
        EXPECT_TRUE(std::holds_alternative<protocol::ConfigEmptyName>(result.error())) << name;
    }
}

TEST(ConfigName, ForbiddenNamesCarryTheTrimmedName) {
    const NameCase cases[] = {
        // Everything that could leave the directory or name a special entry:
        {"/", "/"},
        {"\\", "\\"},
        {"a/b", "a/b"},
        {" ../etc/passwd ", "../etc/passwd"},
        {"a\\b", "a\\b"},
        {"x:y", "x:y"},
        {"C:", "C:"},
        {".hidden", ".hidden"},
        {".", "."},
        {"..", ".."},
        {"  .x", ".x"},
        // Other ASCII punctuation and controls:
        {"what?", "what?"},
        {"a+b", "a+b"},
        {"a*b", "a*b"},
        {"a<b>", "a<b>"},
        {"a|b", "a|b"},
        {"a\"b", "a\"b"},
        {"a,b", "a,b"},
        {"a\tb", "a\tb"},
        {"a\nb", "a\nb"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        // Non-ASCII that is neither a letter nor a digit:
        {"e\u0301", "e\u0301"},                        // combining acute accent
        {"a\u00A0b", "a\u00A0b"},                      // no-break space inside
        {"\u0938\u094D\u0924", "\u0938\u094D\u0924"},  // the virama (Mn) is not Alphabetic
        {"a\u200Bb", "a\u200Bb"},                      // zero-width space (Cf)
        {"\u20AC5", "\u20AC5"},                        // €
        {"pump \U0001F600", "pump \U0001F600"},        // emoji
        {"\xFF", "\xFF"},                              // not UTF-8
        {"ab\xC3", "ab\xC3"},                          // truncated UTF-8 at the end is not trimmed away
    };
    for (const auto& name_case : cases) {
        const auto result = validate_config_name(name_case.input);
        ASSERT_FALSE(result.ok()) << name_case.input;
        const auto* unsafe = std::get_if<protocol::ConfigUnsafeName>(&result.error());
        ASSERT_NE(unsafe, nullptr) << name_case.input;
        EXPECT_EQ(unsafe->name, name_case.trimmed);
    }
}

TEST(ConfigName, FileName) {
    EXPECT_EQ(config_file_name("Pump."), "Pump..json");
    EXPECT_EQ(config_file_name("a b"), "a b.json");
}

}  // namespace
}  // namespace relvo::config_store
