// The drop-down list boxes of dialogs: their lists open below the box, from
// their first entry, no taller than the template lets them be; and many
// entries cost no more each than a few.
#pragma once

#include <wx/choice.h>

// A drop-down list box. Its list opens below the box, its left edge on the
// box's (above the box instead where only there it fits whole; cut to the
// room on the screen, scrolling, where it fits nowhere), as wide as the box
// at least. It shows all its entries, or, when they are more, as many as the
// template's open height `openHeight` (box and list, in pixels) holds below
// the box, a line of the dialog font an entry, and scrolls. Adding, changing
// or removing an entry costs the same however many entries the list holds,
// and so does measuring the closed box, which measures only the entry it
// shows (the dialog's layout gives it the room its longest entry needs, as
// far as it may grow). Its list takes its entries when it opens or, once the
// box shows, in the program's idle time soon after, a few boxes at a time:
// an idle dialog's closed boxes hold all their entries, as an assistive tool
// reads them.
class DropDownBox : public wxChoice {
public:
    DropDownBox(wxWindow* parent, int id, const wxPoint& pos, int width, int openHeight);
    ~DropDownBox() override;
    void SetString(unsigned n, const wxString& text) override;

protected:
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned pos, void** clientData,
                      wxClientDataType type) override;
    void DoDeleteOneItem(unsigned n) override;
    void DoClear() override;

private:
    void EntriesChanging();
};
