#include "NativeDialogs.h"

// The one place the program speaks to GTK itself.
#include <gtk/gtk.h>

int CancelNativeDialogs()
{
    int answered = 0;
    // A dialog running its own loop is shown and modal while it runs. The
    // list holds no references: an answer may destroy a window of it.
    GList* windows = gtk_window_list_toplevels();
    g_list_foreach(windows, reinterpret_cast<GFunc>(g_object_ref), nullptr);
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (GTK_IS_DIALOG(window) && gtk_widget_get_visible(window) && gtk_window_get_modal(GTK_WINDOW(window))) {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            ++answered;
        }
    }
    g_list_free_full(windows, g_object_unref);
    return answered;
}
