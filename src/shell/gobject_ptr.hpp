// Holds one reference to a GLib object and gives it back when the holder goes: `GObjectPtr<T>` for types derived
// from GObject (released with g_object_unref), `GlibPtr<T, release>` for boxed types that have a release function
// of their own (a user script, application info, bytes, a paper size). The holder takes the reference it is
// given and adds none. A widget's floating reference must be sunk before a holder takes it, and a toplevel window
// still needs gtk_widget_destroy before its holder lets go.
#pragma once

#include <memory>

#include <glib-object.h>

namespace relvo::shell {

template <auto release>
struct GlibRelease {
    template <class T>
    void operator()(T* object) const noexcept {
        release(object);
    }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GlibRelease<g_object_unref>>;

// A boxed type is not a GObject: g_object_unref on one is an error, so each names its own release function.
template <class T, auto release>
using GlibPtr = std::unique_ptr<T, GlibRelease<release>>;

}  // namespace relvo::shell
