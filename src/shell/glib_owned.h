// One owner for each GLib reference the shell takes: released once, by the
// owner going, whichever way a function returns.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

template<auto Release>
struct GReleaseWith {
    template<typename T>
    void operator()(T* object) const { Release(object); }
};

// A reference released with `Release`; a GObject's by default.
template<typename T, auto Release = g_object_unref>
using GOwned = std::unique_ptr<T, GReleaseWith<Release>>;

// A reference of its own to a GObject that someone else owns.
template<typename T>
GOwned<T> g_owned_ref(T* object)
{
    return GOwned<T>(static_cast<T*>(g_object_ref(object)));
}

// Hands the object to GLib as bytes, freed when GLib is done with them.
template<typename Owned>
GOwned<GBytes, g_bytes_unref> bytes_of(Owned owned)
{
    auto* kept = new Owned(std::move(owned));
    return GOwned<GBytes, g_bytes_unref>(g_bytes_new_with_free_func(kept->data(), kept->size(),
        [](gpointer data) { delete static_cast<Owned*>(data); }, kept));
}

// A text GLib hands over (transfer full) as a string; null as "".
inline std::string owned_text(gchar* owned)
{
    std::string text = owned ? owned : "";
    g_free(owned);
    return text;
}
