/*
 * Serializes a Value to JSON text, either compact with no whitespace or pretty with two spaces of
 * indentation per level. write_string serves both forms for strings and object keys. It copies
 * runs of plain bytes in single appends, escapes quotes, backslashes and control bytes, and
 * replaces ill-formed UTF-8 with U+FFFD. write_pretty lays out arrays and objects itself and hands
 * every scalar to write_compact, which recurses through nested containers on one line. Members are
 * written in their stored order, and numbers are formatted by append_number_json.
 */
#include "json/writer.hpp"

#include <type_traits>
#include <variant>

#include "json/number_text.hpp"
#include "text/utf8.hpp"

namespace relvo::json {
namespace {

// Adds two spaces per level; a depth of 0 adds nothing, which keeps the top level flush left.
void append_indent(std::string& out, int depth) {
    if (depth > 0) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
}

}  // namespace

void write_string(std::string& out, std::string_view utf8) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    out += '"';
    // run_start marks the first byte not yet copied. Plain bytes are copied only when a byte
    // needing change is met, or at the end.
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // A byte of 0x80 or more starts a multi-byte sequence; decode_utf8_at reports its length
        // and whether it is well formed.
        if (byte >= 0x80) {
            // The text may come from outside (a file name, a device's description): what is not UTF-8 is
            // written as U+FFFD, so the page, which reads the JSON as Unicode, always gets the whole value.
            const auto decoded = text::decode_utf8_at(utf8, i);
            if (!decoded.well_formed) {
                out.append(utf8.substr(run_start, i - run_start));
                text::append_utf8(out, text::REPLACEMENT_CHARACTER);
                // The ill-formed bytes are dropped from the run, leaving only the replacement
                // character in their place.
                run_start = i + decoded.length;
            }
            // The loop's ++i adds the last byte, so a well-formed three-byte character moves i
            // forward by 3 and stays inside the current run.
            i += decoded.length - 1;
            continue;
        }
        // Printable ASCII other than the quote and backslash stays in the run, and 0x7F also
        // passes unescaped.
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            continue;
        }
        out.append(utf8.substr(run_start, i - run_start));
        run_start = i + 1;
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case 0x08: out += "\\b"; break;
        case 0x09: out += "\\t"; break;
        case 0x0A: out += "\\n"; break;
        case 0x0C: out += "\\f"; break;
        case 0x0D: out += "\\r"; break;
        default:
            out += "\\u00";
            out += HEX_DIGITS[byte >> 4];
            out += HEX_DIGITS[byte & 0xF];
            break;
        }
    }
    // Copies the final run, which is the whole input when nothing needed changing.
    out.append(utf8.substr(run_start));
    out += '"';
}

// std::visit picks the branch by the held type at compile time, and the final else covers Object,
// the only alternative left.
void write_compact(std::string& out, const Value& value) {
    std::visit(
        [&out](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::nullptr_t>) {
                out += "null";
            } else if constexpr (std::is_same_v<Held, bool>) {
                out += held ? "true" : "false";
            } else if constexpr (std::is_same_v<Held, Number>) {
                append_number_json(out, held);
            } else if constexpr (std::is_same_v<Held, std::string>) {
                write_string(out, held);
            } else if constexpr (std::is_same_v<Held, Array>) {
                out += '[';
                for (std::size_t i = 0; i < held.size(); ++i) {
                    if (i > 0) {
                        out += ',';
                    }
                    write_compact(out, held[i]);
                }
                out += ']';
            } else {
                out += '{';
                for (std::size_t i = 0; i < held.size(); ++i) {
                    if (i > 0) {
                        out += ',';
                    }
                    write_string(out, held[i].first);
                    out += ':';
                    write_compact(out, held[i].second);
                }
                out += '}';
            }
        },
        value.storage());
}

std::string to_compact(const Value& value) {
    std::string out;
    write_compact(out, value);
    return out;
}

// Empty containers print as [] or {}. Otherwise each element gets its own line, one level deeper,
// and the closing bracket returns to depth's indentation: [1,[]] at depth 0 gives [ newline, two
// spaces, 1, comma, newline, two spaces, [], newline, ].
void write_pretty(std::string& out, const Value& value, int depth) {
    if (value.is_array()) {
        const auto& elements = value.as_array();
        if (elements.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < elements.size(); ++i) {
            out += i > 0 ? ",\n" : "\n";
            append_indent(out, depth + 1);
            write_pretty(out, elements[i], depth + 1);
        }
        out += '\n';
        append_indent(out, depth);
        out += ']';
        return;
    }
    if (value.is_object()) {
        const auto& members = value.as_object();
        if (members.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        for (std::size_t i = 0; i < members.size(); ++i) {
            out += i > 0 ? ",\n" : "\n";
            append_indent(out, depth + 1);
            write_string(out, members[i].first);
            // Keys are followed by a colon and a space here, where the compact form writes a bare
            // colon.
            out += ": ";
            write_pretty(out, members[i].second, depth + 1);
        }
        out += '\n';
        append_indent(out, depth);
        out += '}';
        return;
    }
    // Scalars print the same in both forms.
    write_compact(out, value);
}

}  // namespace relvo::json
