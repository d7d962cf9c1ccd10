// The link-opener part of the shell: its settings, the page script that hands outside links to the shell, and
// the rule of which addresses the shell hands on to the system's default handler. Opens nothing by itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace relvo::shell {

// The name of the script message handler (no reply) through which the page asks to open an address.
inline constexpr std::string_view OPEN_HANDLER_NAME = "relvo_open";

struct LinkOpenerPlugin {
    // Injects the page script that catches clicks on outside links.
    bool link_click_script = true;
    // Hands an address to the system; by default the desktop's default handler for its scheme. True when opened.
    std::function<bool(const std::string& uri)> open;
};

// True for web (plain or secure), e-mail ("mailto:") and telephone ("tel:") addresses, the scheme in any case.
// Every other address is refused.
bool is_openable_address(std::string_view uri);

// The page script: a click with the primary button and neither Meta nor Alt on a link with target "_blank", or a
// click on any link while Ctrl or Shift is held, to an openable address is not followed by the web view but
// sent to the shell.
std::string link_click_page_script();

}  // namespace relvo::shell
