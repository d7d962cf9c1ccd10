// Carries events from any thread to the page: a queue filled by emit and drained on the window thread, one
// batched script per drain, in the order emitted. Events that find no page are dropped.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/page_bridge_protocol.hpp"

namespace relvo::shell {

class EventPump : public std::enable_shared_from_this<EventPump> {
public:
    // The view that receives the events. Main thread only; nullptr detaches.
    void attach(WebKitWebView* view) { view_ = view; }

    // Any thread. Never blocks on the window thread and never fails the caller.
    void push(std::string_view event, std::string payload_json);

private:
    void drain();  // main thread

    std::mutex mutex_;
    std::vector<PageEvent> queued_;
    bool drain_posted_ = false;
    WebKitWebView* view_ = nullptr;
};

}  // namespace relvo::shell
