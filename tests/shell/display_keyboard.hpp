// Test helper: presses a key on the display's own keyboard (X11 XTEST), as a user would; the key goes to the
// window that has the keyboard. Kept apart so that X11's macros stay out of the test files.
#pragma once

namespace relvo::shell::test_support {

// `key_name` is an X key name ("Return", "Escape"); pressed and let go, and flushed to the display.
void press_display_key(const char* key_name);

}  // namespace relvo::shell::test_support
