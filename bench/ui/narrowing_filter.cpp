// The narrowing selector's filter at 50,000 path items (half of them
// locations) in a real dialog: the filter text goes from "l" to "login" and
// back to "", each step through OnFilterChanged. Reference, in the same run:
// a plain loop that lower-cases each item text and tests containment.
// Best of five passes each.
//
// Last line: filter / plain loop: R
#include "../BestOf.h"
#include "GuiBench.h"
#include "views/controls/ImageListBox.h"
#include "views/dialogs/NarrowingSelectorDialog.h"

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <iostream>
#include <vector>

namespace {

constexpr int kItems = 50000;

const char* const kSteps[] = {"l", "lo", "log", "logi", "login", "logi", "log", "lo", "l", ""};

} // namespace

int main(int argc, char** argv)
{
    if (!bench::StartQuietGui(argc, argv))
        return 1;
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);

    wxArrayString values, texts;
    const char* const folders[] = {"spec", "pages", "lib", "features", "spec/login"};
    const char* const names[] = {"login_spec.rb", "cart_page.rb", "helper.rb", "checkout.feature", "Logout.py"};
    for (int i = 0; i < kItems; ++i) {
        const wxString name = wxString::Format("%d_%s", i, names[i % 5]);
        const wxString path = wxString::Format("/home/tester/shop/%s/%s", folders[(i / 5) % 5], name);
        values.Add(i % 2 ? wxString::Format("%s:%d", path, i % 400 + 1) : path);
        texts.Add(i % 2 ? wxString::Format("%s - %s", name, folders[(i / 5) % 5]) : name);
    }

    auto* frame = new wxFrame(nullptr, wxID_ANY, "narrowing_filter");
    frame->Show();
    auto* dialog = new NarrowingSelectorDialog(frame);
    dialog->SetItems(values, texts);
    dialog->Show();
    bench::RunEventLoopOnce();

    std::vector<size_t> dialogRows, loopRows;
    wxCommandEvent changed(wxEVT_TEXT);
    const double filter = BestOf5([&] {
        dialogRows.clear();
        for (const char* step : kSteps) {
            dialog->GetFilterBox()->ChangeValue(step); // no event: the handler is called below
            dialog->OnFilterChanged(changed);
            dialogRows.push_back(dialog->GetList()->GetItemCount());
        }
    });
    const double plain = BestOf5([&] {
        loopRows.clear();
        for (const char* step : kSteps) {
            const wxString term = wxString(step).Lower();
            size_t kept = 0;
            for (const wxString& text : texts)
                if (text.Lower().Find(term) != wxNOT_FOUND)
                    ++kept;
            loopRows.push_back(kept);
        }
    });

    dialog->Destroy();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    if (dialogRows != loopRows) {
        std::cerr << "the filter and the loop kept different rows\n";
        return 1;
    }
    std::printf("items=%d steps=%zu rows_at_login=%zu\n", kItems, dialogRows.size(), dialogRows[4]);
    std::printf("filter_best_s=%.4f plain_loop_best_s=%.4f\n", filter, plain);
    std::printf("filter / plain loop: %.2f\n", filter / std::max(plain, 1e-6));
    wxEntryCleanup();
    return 0;
}
