#include "json/record_reader.hpp"

namespace relvo::json {

std::string record_expectation(const RecordShape& shape) {
    std::string text = "struct ";
    text += shape.name;
    return text;
}

std::string record_array_expectation(const RecordShape& shape) {
    std::string text = record_expectation(shape);
    text += " with ";
    text += std::to_string(shape.fields.size());
    text += shape.fields.size() == 1 ? " element" : " elements";
    return text;
}

std::string invalid_length_message(std::size_t length, std::string_view expectation) {
    std::string text = "invalid length ";
    text += std::to_string(length);
    text += ", expected ";
    text += expectation;
    return text;
}

std::string invalid_type_message(const Value& found, std::string_view expectation) {
    std::string text = "invalid type: ";
    text += describe_value(found);
    text += ", expected ";
    text += expectation;
    return text;
}

std::string duplicate_field_message(std::string_view key) {
    std::string text = "duplicate field `";
    text += key;
    text += '`';
    return text;
}

std::string missing_field_message(std::string_view key) {
    std::string text = "missing field `";
    text += key;
    text += '`';
    return text;
}

int field_index(const RecordShape& shape, std::string_view key) {
    for (std::size_t index = 0; index < shape.fields.size(); ++index) {
        if (shape.fields[index] == key) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace relvo::json
