#include "json/record_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <type_traits>

#include "json/parser.hpp"
#include "json/scalar_reader.hpp"

namespace relvo::json {
namespace {

// Each field of a record is marked in one bit of a word, so a shape longer than the word has bits cannot be built;
// nor can one from a list whose length is known only at run time, or from a list that would be gone at once.
TEST(RecordShape, IsBuiltOnlyFromAFixedListThatFitsTheFieldMask) {
    static_assert(MAX_RECORD_FIELDS == 32);
    EXPECT_TRUE((std::is_constructible_v<RecordShape, std::string_view, const std::array<std::string_view, 32>&>));
    EXPECT_FALSE((std::is_constructible_v<RecordShape, std::string_view, const std::array<std::string_view, 33>&>));
    EXPECT_FALSE((std::is_constructible_v<RecordShape, std::string_view, std::span<const std::string_view>>));
    EXPECT_FALSE((std::is_constructible_v<RecordShape, std::string_view, std::array<std::string_view, 2>>));
}

// The widest record, f0 … f31: its last field takes the word's last bit, on both read paths.
class WideRecord : public ::testing::Test {
protected:
    WideRecord() {
        for (std::size_t index = 0; index < fields_.size(); ++index) {
            keys_[index] = "f" + std::to_string(index);
            fields_[index] = keys_[index];
        }
    }

    // The record as an object whose member fN holds N, without the member left_out, with the member twice twice.
    static std::string object_text(std::size_t left_out = 32, std::size_t twice = 32) {
        std::string text = "{";
        for (std::size_t index = 0; index < 32; ++index) {
            if (index == left_out) {
                continue;
            }
            for (int copy = 0; copy < (index == twice ? 2 : 1); ++copy) {
                text += (text.size() > 1 ? "," : "") + std::string("\"f") + std::to_string(index) +
                        "\":" + std::to_string(index);
            }
        }
        return text + "}";
    }

    std::string read_from_text(const std::string& text) const {
        std::array<int, 32> got{};
        auto read = read_document(text, [&](Reader& reader) {
            return read_record(reader, shape(), [&](std::size_t index) -> ReadResult<void> {
                auto value = read_u8(reader);
                if (!value) {
                    return err(std::move(value).error());
                }
                got[index] = *value;
                return {};
            });
        });
        return read ? describe(got) : read.error();
    }

    std::string read_from_value(const std::string& text) const {
        auto value = parse_value(text);
        if (!value) {
            return value.error();
        }
        std::array<int, 32> got{};
        auto read = record_from_value(*value, shape(), [&](std::size_t index, const Value& member) {
            auto field = u8_from_value(member);
            if (!field) {
                return Result<void, std::string>(err(std::move(field).error()));
            }
            got[index] = *field;
            return Result<void, std::string>{};
        });
        return read ? describe(got) : read.error();
    }

private:
    RecordShape shape() const { return RecordShape("Wide", fields_); }

    static std::string describe(const std::array<int, 32>& got) {
        for (std::size_t index = 0; index < got.size(); ++index) {
            if (got[index] != static_cast<int>(index)) {
                return "field " + std::to_string(index) + " holds " + std::to_string(got[index]);
            }
        }
        return "ok";
    }

    std::array<std::string, 32> keys_;
    std::array<std::string_view, 32> fields_{};
};

TEST_F(WideRecord, ReadsAllThirtyTwoFieldsAndMissesTheLast) {
    EXPECT_EQ(read_from_text(object_text()), "ok");
    EXPECT_EQ(read_from_value(object_text()), "ok");
    EXPECT_EQ(read_from_text(object_text(31)),
              "missing field `f31` at line 1 column " + std::to_string(object_text(31).size()));
    EXPECT_EQ(read_from_value(object_text(31)), "missing field `f31`");
    EXPECT_EQ(read_from_text(object_text(0)),
              "missing field `f0` at line 1 column " + std::to_string(object_text(0).size()));
    const std::string twice = object_text(32, 31);
    EXPECT_EQ(read_from_text(twice),
              "duplicate field `f31` at line 1 column " + std::to_string(twice.size() - std::string(":31}").size()));
}

}  // namespace
}  // namespace relvo::json
