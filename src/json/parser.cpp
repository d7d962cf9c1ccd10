/*
 * Builds a Value tree from one JSON text by recursive descent over a Reader, which does the
 * byte-level reading and builds the positioned error texts. parse_any looks at the first non-blank
 * byte and hands literals, strings and numbers to the Reader. It hands arrays and objects to
 * parse_array_rest or parse_object_rest, which call parse_any back for each element.
 * remaining_depth_ is shared across that recursion to bound nesting. Each object's members are
 * collected in text order and made canonical only when its '}' is read, and parse_document then
 * requires nothing but white space after the value.
 */
#include "json/parser.hpp"

#include <algorithm>

#include "json/messages.hpp"
#include "json/reader.hpp"

namespace relvo::json {
namespace {

// Sorts the members by key and keeps only the last member of each key.
Object canonical_object(Object members) {
    // stable_sort keeps members with equal keys in their text order, so the loop below lets the
    // later one overwrite the earlier. For example, {"b":1,"a":2,"b":3} sorts to a:2, b:1, b:3 and
    // comes out as a:2, b:3.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
    Object result;
    result.reserve(members.size());
    for (auto& member : members) {
        if (!result.empty() && result.back().first == member.first) {
            result.back().second = std::move(member.second);
        } else {
            result.push_back(std::move(member));
        }
    }
    return result;
}

class ValueParser {
public:
    explicit ValueParser(std::string_view text) : reader_(text) {}

    ReadResult<Value> parse_document() {
        auto value = parse_any();
        if (!value) {
            return value;
        }
        if (auto end = reader_.finish(); !end) {
            return err(std::move(end).error());
        }
        return value;
    }

private:
    ReadResult<Value> parse_any() {
        const auto byte = reader_.skip_whitespace();
        if (!byte) {
            return err(reader_.error_at_next(EOF_WHILE_PARSING_A_VALUE));
        }
        switch (*byte) {
        case 'n': return literal("ull", Value(nullptr));
        case 't': return literal("rue", Value(true));
        case 'f': return literal("alse", Value(false));
        case '"': {
            reader_.advance();
            auto text = reader_.read_string_rest();
            if (!text) {
                return err(std::move(text).error());
            }
            return Value(std::move(text).value());
        }
        case '[':
        case '{': {
            // The count goes down from MAX_NESTING before it is checked, so 127 nested openings
            // pass and the 128th brings it to zero and fails. The increment below gives the level
            // back once the container ends, so sibling containers do not use up depth.
            if (--remaining_depth_ == 0) {
                return err(reader_.error_at_next(RECURSION_LIMIT_EXCEEDED));
            }
            reader_.advance();
            auto container = *byte == '[' ? parse_array_rest() : parse_object_rest();
            ++remaining_depth_;
            return container;
        }
        default:
            if (*byte == '-' || (*byte >= '0' && *byte <= '9')) {
                auto number = reader_.read_number();
                if (!number) {
                    return err(std::move(number).error());
                }
                return Value(*number);
            }
            return err(reader_.error_at_next(EXPECTED_VALUE));
        }
    }

    // The switch already matched the first letter, so it is consumed here and the Reader checks
    // the rest of the literal. A wrong letter, as in "nulx", gives "expected ident".
    ReadResult<Value> literal(std::string_view rest, Value value) {
        reader_.advance();
        if (auto read = reader_.read_literal_rest(rest); !read) {
            return err(std::move(read).error());
        }
        return value;
    }

    ReadResult<Value> parse_array_rest() {
        Array elements;
        while (true) {
            auto byte = reader_.skip_whitespace();
            // A ']' ends the array whether the array is empty or the ']' follows an element. The
            // comma check below runs only once an element exists.
            if (byte == ']') {
                reader_.advance();
                return Value(std::move(elements));
            }
            if (!elements.empty()) {
                if (!byte) {
                    return err(reader_.error_at_next(EOF_WHILE_PARSING_A_LIST));
                }
                if (*byte != ',') {
                    return err(reader_.error_at_next(EXPECTED_COMMA_OR_LIST_END));
                }
                reader_.advance();
                byte = reader_.skip_whitespace();
                // A ']' right after a comma is reported as a trailing comma, not read as an empty
                // element.
                if (byte == ']') {
                    return err(reader_.error_at_next(TRAILING_COMMA));
                }
            } else if (!byte) {
                return err(reader_.error_at_next(EOF_WHILE_PARSING_A_LIST));
            }
            auto element = parse_any();
            if (!element) {
                return element;
            }
            elements.push_back(std::move(element).value());
        }
    }

    ReadResult<Value> parse_object_rest() {
        Object members;
        while (true) {
            auto byte = reader_.skip_whitespace();
            if (byte == '}') {
                reader_.advance();
                return Value(canonical_object(std::move(members)));
            }
            if (!members.empty()) {
                if (!byte) {
                    return err(reader_.error_at_next(EOF_WHILE_PARSING_AN_OBJECT));
                }
                if (*byte != ',') {
                    return err(reader_.error_at_next(EXPECTED_COMMA_OR_OBJECT_END));
                }
                reader_.advance();
                byte = reader_.skip_whitespace();
            } else if (!byte) {
                return err(reader_.error_at_next(EOF_WHILE_PARSING_AN_OBJECT));
            }
            // This is reachable only after a comma, because the empty-object case already failed
            // at end of input above. Here, end of input means a member is missing.
            if (!byte) {
                return err(reader_.error_at_next(EOF_WHILE_PARSING_A_VALUE));
            }
            // Likewise, a '}' here can only follow a comma, since a '}' before the first member
            // returned above.
            if (*byte == '}') {
                return err(reader_.error_at_next(TRAILING_COMMA));
            }
            if (*byte != '"') {
                return err(reader_.error_at_next(KEY_MUST_BE_A_STRING));
            }
            reader_.advance();
            auto key = reader_.read_string_rest();
            if (!key) {
                return err(std::move(key).error());
            }
            if (auto colon = reader_.read_object_colon(); !colon) {
                return err(std::move(colon).error());
            }
            auto value = parse_any();
            if (!value) {
                return value;
            }
            members.emplace_back(std::move(key).value(), std::move(value).value());
        }
    }

    Reader reader_;
    int remaining_depth_ = MAX_NESTING;
};

}  // namespace

Result<Value, std::string> parse_value(std::string_view text) {
    return ValueParser(text).parse_document();
}

}  // namespace relvo::json
