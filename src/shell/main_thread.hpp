// The one hop from any thread to the window thread: work posted here runs on the GLib main loop, in the order
// posted. Nothing else in the program calls GTK or WebKit off the main thread.
#pragma once

#include <functional>

namespace relvo::shell {

// Queues `work` to run on the main loop (never inline, also when called on the main thread), so that work
// posted one after another runs in that order.
void post_to_main_thread(std::function<void()> work);

// True on the thread that runs the main loop's default context.
bool on_main_thread();

}  // namespace relvo::shell
