/*
 * Defines the wire format between the page and the shell. The injected script posts a JSON
 * envelope with "cmd" and "args", parse_call turns it into a CallRequest, and answers return as
 * JSON text behind a one-character tag. Events travel as one script passing name and payload-text
 * pairs to window.__shellDeliver. is_app_page_uri decides which pages may call at all.
 */
#include "shell/page_bridge_protocol.hpp"

#include "json/parser.hpp"
#include "json/writer.hpp"

namespace relvo::shell {

bool is_app_page_uri(std::string_view uri) {
    if (!uri.starts_with(APP_ORIGIN)) {
        return false;
    }
    // Accepts the origin alone or followed by '/', so an origin continued by ":8080" or ".other"
    // is refused.
    const std::string_view rest = uri.substr(APP_ORIGIN.size());
    return rest.empty() || rest.front() == '/';
}

std::string bridge_page_script() {
    // The handler, JSON and the Promise methods are captured before any page script runs, so page code that
    // replaces them later cannot change how calls travel.
    return R"JS((() => {
  'use strict';
  const channel = window.webkit.messageHandlers.relvo_invoke;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const listeners = new Map();
  const invoke = (cmd, args) => {
    let text;
    try {
      text = stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(text).then((reply) => {
      const answer = parse(reply.slice(1));
      if (reply[0] === 'r') return answer;
      throw answer;
    });
  };
  const listen = (event, handler) => {
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
    const name = String(event);
    let set = listeners.get(name);
    if (!set) {
      set = new Set();
      listeners.set(name, set);
    }
    const entry = (payload) => handler(payload);
    set.add(entry);
    return Promise.resolve(() => {
      const current = listeners.get(name);
      if (current && current.delete(entry) && current.size === 0) listeners.delete(name);
    });
  };
  const deliver = (batch) => {
    for (const [name, text] of batch) {
      const set = listeners.get(name);
      if (!set) continue;
      let payload;
      try {
        payload = parse(text);
      } catch (error) {
        continue;
      }
      for (const entry of [...set]) {
        try {
          entry(payload);
        } catch (error) {
          console.error(error);
        }
      }
    }
  };
  const fixed = { writable: false, configurable: false, enumerable: false };
  Object.defineProperty(window, '__shell', { ...fixed, value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, '__shellDeliver', { ...fixed, value: deliver });
})();
)JS";
}

// A missing "args" becomes an empty object, and any present "args" is kept whatever its JSON type;
// a non-string "cmd" is refused. E.g. {"cmd":"open"} gives command "open" with args {}.
Result<CallRequest, std::string> parse_call(std::string_view envelope_text) {
    auto parsed = json::parse_value(envelope_text);
    if (!parsed) {
        return err("invalid call: " + parsed.error());
    }
    const json::Value& envelope = parsed.value();
    const json::Value* command = envelope.find("cmd");
    if (command == nullptr || !command->is_string()) {
        return err(std::string("invalid call: no command name"));
    }
    CallRequest request{command->as_string(), json::Value(json::Object{})};
    if (const json::Value* args = envelope.find("args")) {
        request.args = *args;
    }
    return request;
}

// The page script reads the first character: 'r' resolves its promise with the parsed rest,
// anything else rejects with it. Resolving "42" sends "r42".
std::string encode_resolve(std::string_view json_text) {
    std::string out = "r";
    out += json_text;
    return out;
}

std::string encode_reject(std::string_view json_text) {
    std::string out = "j";
    out += json_text;
    return out;
}

// Wraps the text as a JSON string literal so the page's parse yields a string:
// unknown_command_rejection("x") sends "Command x not found" quoted.
std::string plain_text_rejection(std::string_view text) {
    std::string out;
    json::write_string(out, text);
    return out;
}

std::string unknown_command_rejection(std::string_view command) {
    return plain_text_rejection("Command " + std::string(command) + " not found");
}

// Name and payload are both written as JSON strings; the page parses the payload text again. One
// event "tick" with payload {"n":1} yields
// window.__shellDeliver&&window.__shellDeliver([["tick","{\"n\":1}"]]); the leading guard makes
// the script do nothing on a page without the bridge script.
std::string event_delivery_script(const std::vector<PageEvent>& events) {
    std::string script = "window.__shellDeliver&&window.__shellDeliver([";
    bool first = true;
    for (const PageEvent& event : events) {
        // A comma goes before every pair but the first.
        script += first ? "[" : ",[";
        first = false;
        json::write_string(script, event.name);
        script += ',';
        json::write_string(script, event.payload_json);
        script += ']';
    }
    script += "]);";
    return script;
}

}  // namespace relvo::shell
