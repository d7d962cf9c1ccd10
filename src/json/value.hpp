// The in-memory JSON value: null, boolean, number (unsigned, signed or floating), string, array, object.
// Objects keep their members in a vector: a value parsed from text holds each key once, sorted by key
// (bytes ascending, the last of duplicate keys wins); a value built by a writer keeps the order it was built in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace relvo::json {

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

// A JSON number as it was written: an integer without fraction or exponent keeps its exact value
// (Unsigned for 0 and above, Signed for negative ones), anything else is Float.
struct Number {
    enum class Kind { Unsigned, Signed, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0.0;

    static Number from_unsigned(std::uint64_t v) { return {Kind::Unsigned, v, 0, 0.0}; }
    static Number from_signed(std::int64_t v) { return {Kind::Signed, 0, v, 0.0}; }
    static Number from_float(double v) { return {Kind::Float, 0, 0, v}; }
    friend bool operator==(const Number&, const Number&) = default;
};

class Value {
public:
    using Storage = std::variant<std::nullptr_t, bool, Number, std::string, Array, Object>;

    Value() : storage_(nullptr) {}
    Value(std::nullptr_t) : storage_(nullptr) {}
    Value(bool b) : storage_(b) {}
    Value(Number n) : storage_(n) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(Array a) : storage_(std::move(a)) {}
    Value(Object o) : storage_(std::move(o)) {}

    static Value from_unsigned(std::uint64_t v) { return Value(Number::from_unsigned(v)); }

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(storage_); }
    bool is_bool() const { return std::holds_alternative<bool>(storage_); }
    bool is_number() const { return std::holds_alternative<Number>(storage_); }
    bool is_string() const { return std::holds_alternative<std::string>(storage_); }
    bool is_array() const { return std::holds_alternative<Array>(storage_); }
    bool is_object() const { return std::holds_alternative<Object>(storage_); }

    bool as_bool() const { return std::get<bool>(storage_); }
    const Number& as_number() const { return std::get<Number>(storage_); }
    const std::string& as_string() const { return std::get<std::string>(storage_); }
    const Array& as_array() const { return std::get<Array>(storage_); }
    Array& as_array() { return std::get<Array>(storage_); }
    const Object& as_object() const { return std::get<Object>(storage_); }
    Object& as_object() { return std::get<Object>(storage_); }

    // The member of an object with this key, or nullptr (also when this is not an object).
    const Value* find(std::string_view key) const;

    const Storage& storage() const { return storage_; }
    friend bool operator==(const Value&, const Value&) = default;

private:
    Storage storage_;
};

}  // namespace relvo::json
