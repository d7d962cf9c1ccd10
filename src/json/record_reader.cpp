/*
 * Finds a key's position among a RecordShape's fields by linear scan, returning the first match or
 * -1.
 */
#include "json/record_reader.hpp"

namespace relvo::json {

int field_index(const RecordShape& shape, std::string_view key) {
    for (std::size_t index = 0; index < shape.fields().size(); ++index) {
        if (shape.fields()[index] == key) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace relvo::json
