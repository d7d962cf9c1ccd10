#include "shell/link_opener.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace relvo::shell {

bool is_openable_address(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    std::string scheme(uri.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 4> ALLOWED{"http", "https", "mailto", "tel"};
    if (std::find(ALLOWED.begin(), ALLOWED.end(), scheme) == ALLOWED.end()) {
        return false;
    }
    // A web address needs its host part.
    if ((scheme == "http" || scheme == "https") && !uri.substr(colon + 1).starts_with("//")) {
        return false;
    }
    // Control characters and spaces never belong in an address the page hands over.
    return std::none_of(uri.begin(), uri.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

std::string link_click_page_script() {
    // Listens in the bubbling phase on the document, so the page's own handlers (the router among them) run first
    // and a click they already handled is left alone.
    return R"JS((() => {
  'use strict';
  const channel = window.webkit.messageHandlers.relvo_open;
  const post = channel.postMessage.bind(channel);
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  document.addEventListener('click', (event) => {
    if (event.defaultPrevented) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement && node.href);
    if (!link) return;
    const newWindow = link.target === '_blank' && event.button === 0 && !event.metaKey && !event.altKey;
    if (!newWindow && !event.ctrlKey && !event.shiftKey) return;
    let protocol;
    try {
      protocol = new URL(link.href).protocol;
    } catch (error) {
      return;
    }
    if (!schemes.includes(protocol)) return;
    event.preventDefault();
    post(link.href);
  });
})();
)JS";
}

}  // namespace relvo::shell
