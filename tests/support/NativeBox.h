#pragma once
// The toolkit's own window of a message box that is up, for what only the
// toolkit knows (its size and place on the screen) and for answering it.
#include <wx/dialog.h>
#include <wx/gdicmn.h>

#include <dlfcn.h>

namespace testsupport {

class NativeBox {
public:
    explicit NativeBox(wxDialog* box) : m_widget(box ? box->GetHandle() : nullptr) {}
    int Width() const { return Call<int>("gtk_widget_get_allocated_width"); }
    int Height() const { return Call<int>("gtk_widget_get_allocated_height"); }
    // Where the window manager (or, without one, the toolkit) put it.
    wxPoint Position() const
    {
        wxPoint at(-1, -1);
        if (auto* fn = reinterpret_cast<void (*)(void*, int*, int*)>(dlsym(RTLD_DEFAULT, "gtk_window_get_position")))
            if (m_widget)
                fn(m_widget, &at.x, &at.y);
        return at;
    }
    void AnswerOk() const
    {
        // GTK_RESPONSE_OK
        if (auto* respond = reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response")))
            respond(m_widget, -5);
    }

private:
    template <typename R>
    R Call(const char* name) const
    {
        auto* fn = reinterpret_cast<R (*)(void*)>(dlsym(RTLD_DEFAULT, name));
        return fn && m_widget ? fn(m_widget) : R(-1);
    }
    void* m_widget;
};

} // namespace testsupport
