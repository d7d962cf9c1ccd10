#!/usr/bin/env bash
# The virtual display of with_xvfb.sh (run inside it) stays as it is when its last client leaves. An X server
# that resets then drops every client connecting during the reset ("cannot open the display"): the tests poll
# the display with short clients (xwininfo) while the program is still starting. A property set on the root
# window by one client is still there for the next one only if the server did not reset in between.
set -euo pipefail
xprop -root -f RELVO_WITH_XVFB_TEST 8s -set RELVO_WITH_XVFB_TEST kept
value=$(xprop -root RELVO_WITH_XVFB_TEST)
[ "$value" = 'RELVO_WITH_XVFB_TEST(STRING) = "kept"' ] ||
  { echo "the display was reset when its last client left: $value" >&2; exit 1; }
