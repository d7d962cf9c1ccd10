#include "serial/module_events.hpp"

#include <optional>

#include "json/writer.hpp"
#include "protocol/model_json.hpp"
#include "protocol/module_identity.hpp"
#include "protocol/protocol_error.hpp"
#include "protocol/reply_decoder.hpp"
#include "text/quoted.hpp"

namespace relvo::serial {

namespace {

// The bytes are read as Latin-1 and converted to UTF-8 before being written as a JSON string.
std::string latin1_string_payload(std::string_view latin1) {
    std::string payload;
    json::write_string(payload, text::latin1_to_utf8(latin1));
    return payload;
}

std::string utf8_string_payload(std::string_view utf8) {
    std::string payload;
    json::write_string(payload, utf8);
    return payload;
}

// A JSON integer in decimal: a mask of 5 gives the payload 5.
std::string mask_payload(std::uint8_t mask) {
    return std::to_string(mask);
}

// Each arm gives the event name and its payload.
struct EventOf {
    // Each name given is a string literal in MessageToEvent, so the view stays valid after the
    // visitor returns.
    std::string_view name;
    std::string payload;
};

// Returning nullopt means the line produces no event at all.
struct MessageToEvent {
    std::optional<EventOf> operator()(const protocol::Identity& message) const {
        std::string payload;
        protocol::module_identity_to_json(payload, message.identity);
        return EventOf{"module://identity", std::move(payload)};
    }
    std::optional<EventOf> operator()(const protocol::Version& message) const {
        return EventOf{"module://version", latin1_string_payload(message.text)};
    }
    std::optional<EventOf> operator()(const protocol::Serial& message) const {
        std::string payload = "[";
        // A comma goes before every element except the first: bytes 1, 2 and 3 give [1,2,3].
        for (std::size_t i = 0; i < message.bytes.size(); ++i) {
            if (i != 0) {
                payload += ',';
            }
            // std::to_string writes each byte as a decimal number, not as a character.
            payload += std::to_string(message.bytes[i]);
        }
        payload += ']';
        return EventOf{"module://serial", std::move(payload)};
    }
    std::optional<EventOf> operator()(const protocol::Name& message) const {
        return EventOf{"module://name", utf8_string_payload(message.text)};  // UTF-8 already
    }
    std::optional<EventOf> operator()(const protocol::ChannelMessage& message) const {
        std::string payload;
        channel_event_to_json(payload, ChannelEvent{message.index, message.channel});
        return EventOf{"module://channel", std::move(payload)};
    }
    std::optional<EventOf> operator()(const protocol::WatchdogMessage& message) const {
        std::string payload;
        protocol::watchdog_to_json(payload, message.watchdog);
        return EventOf{"module://watchdog", std::move(payload)};
    }
    std::optional<EventOf> operator()(const protocol::Inputs& message) const {
        return EventOf{"module://inputs", mask_payload(message.mask)};
    }
    std::optional<EventOf> operator()(const protocol::Outputs& message) const {
        return EventOf{"module://outputs", mask_payload(message.mask)};
    }
    // The payload is the JSON literal null.
    std::optional<EventOf> operator()(const protocol::Alive&) const { return EventOf{"module://alive", "null"}; }
    std::optional<EventOf> operator()(const protocol::Unknown&) const { return std::nullopt; }
};

}  // namespace

// Appends to out without clearing it: index 3 gives {"index":3,"channel":…}.
void channel_event_to_json(std::string& out, const ChannelEvent& event) {
    out += "{\"index\":";
    out += std::to_string(event.index);
    out += ",\"channel\":";
    protocol::channel_to_json(out, event.channel);
    out += '}';
}

void write_progress_to_json(std::string& out, const WriteProgress& progress) {
    if (const auto* writing = std::get_if<WriteProgressWriting>(&progress)) {
        out += "{\"kind\":\"writing\",\"index\":";
        out += std::to_string(writing->index);
        out += '}';
    } else if (std::holds_alternative<WriteProgressRebooting>(progress)) {
        out += "{\"kind\":\"rebooting\"}";
    } else {
        out += "{\"kind\":\"done\"}";
    }
}

void handle_module_line(shell::AppHandle& app, std::string_view latin1_line) {
    auto decoded = protocol::parse_module_line(latin1_line);
    if (!decoded) {
        std::string payload;
        json::write_string(payload, protocol::protocol_error_display(decoded.error()));
        app.emit("module://parse-error", std::move(payload));
        return;
    }
    // Emits only when the visitor gave an event, so Unknown lines stay silent.
    if (auto event = std::visit(MessageToEvent{}, decoded.value())) {
        app.emit(event->name, std::move(event->payload));
    }
}

}  // namespace relvo::serial
