#include "NativeDialogs.h"

#include <dlfcn.h>

namespace {

// GLib's list cell, as GTK hands out its windows.
struct List {
    void* data;
    List* next;
    List* prev;
};

// GTK is in the process through the toolkit: its few functions needed here
// are looked up there, so the build needs no headers of its own for them.
template <typename Function>
Function Find(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

constexpr int kResponseCancel = -6; // GTK_RESPONSE_CANCEL

} // namespace

int CancelNativeDialogs()
{
    const auto toplevels = Find<List* (*)()>("gtk_window_list_toplevels");
    const auto dialogType = Find<unsigned long (*)()>("gtk_dialog_get_type");
    const auto isA = Find<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    const auto visible = Find<int (*)(void*)>("gtk_widget_get_visible");
    const auto modal = Find<int (*)(void*)>("gtk_window_get_modal");
    const auto respond = Find<void (*)(void*, int)>("gtk_dialog_response");
    const auto ref = Find<void* (*)(void*)>("g_object_ref");
    const auto unref = Find<void (*)(void*)>("g_object_unref");
    const auto freeList = Find<void (*)(List*)>("g_list_free");
    if (!toplevels || !dialogType || !isA || !visible || !modal || !respond || !ref || !unref || !freeList)
        return 0;
    int answered = 0;
    // A dialog running its own loop is shown and modal while it runs. The
    // list holds no references: an answer may destroy a window of it.
    List* windows = toplevels();
    for (List* item = windows; item; item = item->next)
        ref(item->data);
    const unsigned long dialog = dialogType();
    for (List* item = windows; item; item = item->next) {
        void* window = item->data;
        if (isA(window, dialog) && visible(window) && modal(window)) {
            respond(window, kResponseCancel);
            ++answered;
        }
    }
    for (List* item = windows; item; item = item->next)
        unref(item->data);
    freeList(windows);
    return answered;
}
