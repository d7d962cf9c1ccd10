#include "shell/main_thread.hpp"

#include <glib.h>

namespace relvo::shell {

void post_to_main_thread(std::function<void()> work) {
    auto* boxed = new std::function<void()>(std::move(work));
    // An idle source of default priority: sources of one priority are dispatched in the order attached, and
    // default priority keeps answers from waiting behind painting.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

bool on_main_thread() {
    return g_main_context_is_owner(g_main_context_default()) != 0;
}

}  // namespace relvo::shell
