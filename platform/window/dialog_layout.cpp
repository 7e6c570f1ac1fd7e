// Where a dialog template's controls go: base units from the dialog font,
// each control measured for what the toolkit needs, the template laid out
// around those needs, the up-down beside its field, and a client area that
// holds them all.
#include "platform/window/dialog_layout.h"

#include <gtk/gtk.h>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>

#include <algorithm>

#include "platform/window/list_rows.h"
#include "platform/window/template_layout.h"

namespace {

// A drop-down list grows for its longest entry up to this many times its
// template width (the opened list shows every entry whole anyway).
constexpr int kMaxComboGrowth = 2;
// The average letter width of the font the program's pixel column widths
// are given in.
constexpr int kTemplateFontCx = 6;
// What a window manager's frame usually takes around a dialog's client area:
// the room on the screen leaves it out also before the frame is known.
const wxSize kFrameAllowance(10, 40);

// The toolkit's least size of a widget, as its layout asks for it: its own,
// not the size the window layer last gave it (which the toolkit takes as a
// request and reports as the least while it stands).
wxSize ToolkitLeast(wxWindow* w) {
    GtkWidget* h = w->GetHandle();
    int minW = 0, natW = 0, minH = 0, natH = 0;
    if (h) {
        int requestW = -1, requestH = -1;
        gtk_widget_get_size_request(h, &requestW, &requestH);
        gtk_widget_set_size_request(h, -1, -1);
        gtk_widget_get_preferred_width(h, &minW, &natW);
        gtk_widget_get_preferred_height(h, &minH, &natH);
        gtk_widget_set_size_request(h, requestW, requestH);
    }
    return {minW, minH};
}

wxSize TextExtent(wxWindow* w, const wxString& text) {
    wxClientDC dc(w);
    dc.SetFont(w->GetFont());
    return dc.GetMultiLineTextExtent(text);
}

// List boxes and list views scroll their rows: a window smaller than their
// template may cut them back.
bool Scrolls(wxWindow* w) { return dynamic_cast<wxListBox*>(w) || dynamic_cast<wxListCtrl*>(w); }

// The widest value an up-down's field shows, at least three digits.
wxString WidestValue(wxSpinButton* spin) {
    wxString widest = "000";
    for (int v : {spin->GetMin(), spin->GetMax()}) {
        const wxString s = wxString::Format("%d", v);
        if (s.length() > widest.length()) widest = s;
    }
    return widest;
}

// The width a list view needs to show every column, and so every heading,
// whole before it is scrolled across: its columns, its border, and the room
// of its vertical scroll bar, whether or not that shows yet (its rows may
// grow past its height later; the header and the rows share the width the
// bar leaves). A list with no columns yet needs nothing of this.
int WidthForColumns(wxListCtrl* list) {
    int columns = 0;
    for (int c = 0; c < list->GetColumnCount(); ++c) columns += list->GetColumnWidth(c);
    if (columns == 0) return 0;
    return columns + list->GetWindowBorderSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
}

int FieldWidthFor(wxWindow* field, const wxString& value) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(field)) {
        // The value and the caret after it.
        const int digit = TextExtent(field, "0").x;
        return text->GetSizeFromTextSize(TextExtent(field, value).x + (digit + 1) / 2).x;
    }
    return 0;
}

}  // namespace

wxFont DialogFont() { return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT); }

DialogBaseUnits MeasureDialogBaseUnits(const wxFont& font) {
    wxScreenDC dc;
    dc.SetFont(font);
    // The average width of the 52 letters, rounded as the templates' system
    // rounds it, and the height of the font.
    const wxSize letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {(letters.x / 26 + 1) / 2, dc.GetCharHeight()};
}

DialogBaseUnits GetDialogBaseUnits() {
    static const DialogBaseUnits units = MeasureDialogBaseUnits(DialogFont());
    return units;
}

int DialogUnitsToPixelsX(int dlu) { return (dlu * GetDialogBaseUnits().cx + 2) / 4; }
int DialogUnitsToPixelsY(int dlu) { return (dlu * GetDialogBaseUnits().cy + 4) / 8; }

int ColumnWidthForHeading(wxListCtrl* list, const wxString& heading) {
    // The header draws its label 5 pixels in from either side.
    constexpr int kHeaderLabelMargin = 5;
    return heading.empty() ? 0 : list->GetTextExtent(heading).x + 2 * kHeaderLabelMargin;
}

int ColumnWidthInDialogFont(int width) {
    return (width * GetDialogBaseUnits().cx + kTemplateFontCx / 2) / kTemplateFontCx;
}

void DialogLayout::Add(wxWindow* w, const ControlResource& c) { controls_.push_back({w, c, nullptr, {}, {}, false}); }

void DialogLayout::AddSpinOnBuddy(wxSpinButton* spin, wxWindow* field) {
    if (Control* c = Find(field)) c->spin = spin;
}

void DialogLayout::KeepRoomFor(wxWindow* w, const wxString& text) {
    if (Control* c = Find(w)) c->texts.push_back(text);
}

DialogLayout::Control* DialogLayout::Find(wxWindow* w) {
    for (Control& c : controls_)
        if (c.window == w) return &c;
    return nullptr;
}

namespace {

// What one control needs, in the layout's terms.
LayoutItem Measure(wxWindow* w, const ControlResource& c, wxSpinButton* spin, const std::vector<wxString>& texts) {
    LayoutItem it;
    it.x = c.x;
    it.y = c.y;
    it.cx = c.cx;
    it.cy = c.cy;
    w->InvalidateBestSize();
    const wxSize least = ToolkitLeast(w), best = w->GetBestSize();
    it.needCx = least.x;
    it.needCy = least.y;
    auto roomForTexts = [&] {
        for (const wxString& t : texts) it.needCx = std::max(it.needCx, TextExtent(w, t).x);
    };
    switch (c.kind) {
        case ControlKind::Static:
            it.label = true;
            it.shortens = true;  // its text ends in an ellipsis where it is cut
            it.needCx = std::max(it.needCx, best.x);
            it.needCy = std::max(it.needCy, best.y);
            roomForTexts();
            break;
        case ControlKind::GroupBox:
            it.group = true;
            it.label = true;
            it.needCx = std::max(it.needCx, best.x);
            it.needCy = 0;
            it.titleCy = TextExtent(w, w->GetLabel()).y;
            break;
        case ControlKind::CheckBox:
        case ControlKind::Radio:
            it.label = true;
            it.needCx = std::max(it.needCx, best.x);
            it.needCy = std::max(it.needCy, best.y);
            roomForTexts();
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            it.ownWidth = true;
            it.needCx = std::max(it.needCx, best.x);
            break;
        case ControlKind::ComboBox:
            it.closedBand = true;
            it.needCx = std::max(it.needCx, std::min(best.x, kMaxComboGrowth * DialogUnitsToPixelsX(c.cx)));
            it.needCy = std::max(it.needCy, best.y);
            break;
        case ControlKind::ListView:
            if (auto* list = dynamic_cast<wxListCtrl*>(w)) it.needCx = std::max(it.needCx, WidthForColumns(list));
            break;
        case ControlKind::Edit:
            if (spin) {
                const wxSize s = ToolkitLeast(spin);
                it.needCx = std::max(it.needCx, FieldWidthFor(w, WidestValue(spin))) + s.x;
                it.needCy = std::max(it.needCy, s.y);
            }
            break;
        default: break;
    }
    return it;
}

}  // namespace

void DialogLayout::Apply() {
    std::vector<LayoutItem> items;
    items.reserve(controls_.size());
    for (const Control& c : controls_) items.push_back(Measure(c.window, c.res, c.spin, c.texts));
    const DialogBaseUnits units = GetDialogBaseUnits();
    const wxSize room = RoomOnScreen(dialog_);
    const TemplateLayout layout = LayOutTemplate(items, res_->cx, res_->cy, units.cx, units.cy, {room.x, room.y});

    // What the controls other than the scrolled views reach to: a size the
    // program gives the dialog keeps them inside, those the layout placed
    // with the layout's margin.
    wxSize least(0, 0);
    views_.clear();
    for (size_t i = 0; i < controls_.size(); ++i) {
        Control& c = controls_[i];
        LayoutRect r = layout.rects[i];
        // A control the program placed itself keeps its place.
        // (A scrolled view is cut back by the layout itself.)
        if (laidOut_.x >= 0 && !Scrolls(c.window) && c.window->GetRect() != c.placed) c.programPlaced = true;
        int marginX = layout.marginCx, marginY = layout.marginCy;
        if (c.programPlaced) {
            const wxRect p = c.window->GetRect();
            r = {p.x, p.y, p.width, p.height};
            marginX = marginY = 0;
        } else if (c.spin) {
            // The up-down at its least size on the field's right edge.
            const wxSize s = ToolkitLeast(c.spin);
            c.window->SetSize(r.x, r.y, r.width - s.x, r.height);
            c.spin->SetSize(r.x + r.width - s.x, r.y + (r.height - s.y) / 2, s.x, s.y);
        } else {
            c.window->SetSize(r.x, r.y, r.width, r.height);
        }
        c.placed = c.window->GetRect();
        if (Scrolls(c.window)) {
            views_.push_back({c.window, wxRect(r.x, r.y, r.width, r.height), false, false});
        } else {
            least.x = std::max(least.x, r.x + r.width + marginX);
            least.y = std::max(least.y, r.y + r.height + marginY);
        }
    }

    // A view grows with the client area across, or down, where no control
    // lies beyond it that way.
    for (View& v : views_) {
        v.growsAcross = v.growsDown = true;
        for (const Control& c : controls_) {
            if (c.window == v.window) continue;
            const wxRect& o = c.placed;
            const bool sameRows = o.y < v.rect.GetBottom() + 1 && v.rect.y < o.GetBottom() + 1;
            const bool sameColumns = o.x < v.rect.GetRight() + 1 && v.rect.x < o.GetRight() + 1;
            if (sameRows && o.GetRight() > v.rect.GetRight()) v.growsAcross = false;
            if (sameColumns && o.GetBottom() > v.rect.GetBottom()) v.growsDown = false;
        }
    }

    // A size the program gave the dialog stays, as far as the controls
    // allow, also when the dialog is laid out again later.
    const wxSize full(layout.clientCx, layout.clientCy);
    const wxSize now = dialog_->GetClientSize();
    const bool firstDone = laidOut_.x >= 0;
    if (firstDone && now != laidOut_) programClient_ = now;
    dialog_->SetMinClientSize(wxDefaultSize);
    wxSize target = full;
    if (programClient_.x >= 0)
        target = wxSize(std::max(programClient_.x, least.x), std::max(programClient_.y, least.y));
    // A list box at the bottom shows whole rows down to its margin: the
    // client area takes the height of the whole rows nearest to the list's
    // (at most half a row more or less, never less than the other controls
    // need), so that no band wider than the margin is left below the list.
    for (const View& v : views_) {
        auto* list = dynamic_cast<wxListBox*>(v.window);
        if (!list || !v.growsDown) continue;
        const int row = ListRowHeight(list), frame = ListFrameHeight(list);
        if (row <= 0 || frame < 0) continue;
        const int margin = full.y - (v.rect.GetBottom() + 1);
        const int height = target.y - margin - v.rect.y;
        const int rows = std::max(1, (height - frame + row / 2) / row);
        target.y = std::max(least.y, v.rect.y + frame + rows * row + margin);
    }
    dialog_->SetClientSize(target);
    // The dialog keeps its controls from then on; while it first
    // initialises, the program may still size it and place its controls.
    if (firstDone && least.x > 0 && least.y > 0)
        dialog_->SetMinClientSize(wxSize(std::min(least.x, full.x), std::min(least.y, full.y)));
    laidOut_ = dialog_->GetClientSize();
    fullClient_ = full;
    FitViews();

    if (!sizeHandler_ && !views_.empty()) {
        sizeHandler_ = true;
        std::weak_ptr<DialogLayout> self = shared_from_this();
        dialog_->Bind(wxEVT_SIZE, [self](wxSizeEvent& e) {
            e.Skip();
            if (auto layout = self.lock()) layout->FitViews();
        });
    }
}

void DialogLayout::FitViews() {
    const wxSize now = dialog_->GetClientSize();
    for (const View& v : views_) {
        const wxRect& r = v.rect;
        const int right = fullClient_.x - (r.GetRight() + 1), bottom = fullClient_.y - (r.GetBottom() + 1);
        const int width = std::clamp(now.x - right - r.x, 1, v.growsAcross ? std::max(now.x, 1) : r.width);
        const int height = std::clamp(now.y - bottom - r.y, 1, v.growsDown ? std::max(now.y, 1) : r.height);
        v.window->SetSize(r.x, r.y, width, height);
    }
}

void DialogLayout::TextChanged(wxWindow* w) {
    const Control* c = Find(w);
    if (!c || c->res.kind == ControlKind::Edit || c->res.kind == ControlKind::ComboBox) return;
    // What the control needs for its new text, its frame and mark included
    // (a check box's box, a button's border), not the bare text.
    w->InvalidateBestSize();
    const wxSize best = w->GetBestSize(), least = ToolkitLeast(w);
    const wxRect r = w->GetRect();
    if (std::max(best.x, least.x) <= r.width && std::max(best.y, least.y) <= r.height) return;
    Apply();
    // Grown while shown, the dialog may reach past the screen's edge: back
    // on it. (Before it shows, the dialog places itself once it is laid out.)
    if (dialog_->IsShown()) KeepOnScreen(dialog_);
}

namespace {

// The work area of the display the window stands on (the first display while
// it stands on none).
wxRect WorkArea(wxWindow* window) {
    const int display = wxDisplay::GetFromWindow(window);
    return wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
}

}  // namespace

wxSize RoomOnScreen(wxWindow* dialog) {
    const wxRect area = WorkArea(dialog);
    // The window manager's frame, where it has put one already; at least
    // what a usual one takes.
    const wxSize frame = dialog->GetSize() - dialog->GetClientSize();
    return {area.width - std::max(frame.x, kFrameAllowance.x), area.height - std::max(frame.y, kFrameAllowance.y)};
}

void KeepOnScreen(wxWindow* dialog) {
    const wxRect area = WorkArea(dialog);
    const wxRect r = dialog->GetRect();
    const int x = std::max(area.x, std::min(r.x, area.GetRight() + 1 - r.width));
    const int y = std::max(area.y, std::min(r.y, area.GetBottom() + 1 - r.height));
    if (x != r.x || y != r.y) dialog->Move(x, y);
}

namespace {

// What the layer last did to a toolkit window it keeps on the screen: the
// size it last fitted the window at, and the size it last asked for.
struct ToolkitWindowFit {
    int width = -1, height = -1;
    int askedWidth = -1, askedHeight = -1;
};

// A shown toolkit window cut to the room on its screen's work area (its
// frame, or at least a usual frame, left out) and moved wholly onto it. It is
// placed by the size it has, not the size asked for: the window may keep a
// larger least size, and takes a new size only later anyway (then placed
// again). A size it did not take is not asked for again.
void FitToWorkArea(GtkWindow* window, ToolkitWindowFit& fit) {
    GtkWidget* widget = GTK_WIDGET(window);
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (gdk == nullptr || !gtk_widget_get_mapped(widget)) return;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
    if (monitor == nullptr) return;
    GdkRectangle area{}, frame{};
    gdk_monitor_get_workarea(monitor, &area);
    gdk_window_get_frame_extents(gdk, &frame);
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    fit.width = width;
    fit.height = height;
    const int frameX = std::max(frame.width - width, 0), frameY = std::max(frame.height - height, 0);
    const int roomX = area.width - std::max(frameX, kFrameAllowance.x);
    const int roomY = area.height - std::max(frameY, kFrameAllowance.y);
    const int fitX = std::min(width, roomX), fitY = std::min(height, roomY);
    if ((fitX != width || fitY != height) && (fitX != fit.askedWidth || fitY != fit.askedHeight)) {
        fit.askedWidth = fitX;
        fit.askedHeight = fitY;
        gtk_window_resize(window, fitX, fitY);
    }
    // The frame's top-left corner, where moving the window puts it.
    const int x = std::max(area.x, std::min(frame.x, area.x + area.width - (width + frameX)));
    const int y = std::max(area.y, std::min(frame.y, area.y + area.height - (height + frameY)));
    if (x != frame.x || y != frame.y) gtk_window_move(window, x, y);
}

ToolkitWindowFit& FitOf(GtkWidget* widget) {
    return *static_cast<ToolkitWindowFit*>(g_object_get_data(G_OBJECT(widget), "mc-toolkit-window-fit"));
}

gboolean FitOnMap(GtkWidget* widget, GdkEvent*, gpointer) {
    FitToWorkArea(GTK_WINDOW(widget), FitOf(widget));
    return FALSE;
}

// A configure event that only moved the window (the program, a user or a
// window manager moved it) leaves it where it went.
gboolean FitOnResize(GtkWidget* widget, GdkEvent*, gpointer) {
    ToolkitWindowFit& fit = FitOf(widget);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    if (width != fit.width || height != fit.height) FitToWorkArea(GTK_WINDOW(widget), fit);
    return FALSE;
}

}  // namespace

void KeepToolkitWindowOnScreen(wxWindow* window) {
    GtkWidget* widget = window->GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget)) return;
    g_object_set_data_full(G_OBJECT(widget), "mc-toolkit-window-fit", new ToolkitWindowFit,
                           [](gpointer fit) { delete static_cast<ToolkitWindowFit*>(fit); });
    // Mapped: first shown (without a window manager no configure event
    // comes for a window mapped where and as large as it asked). Resized: by
    // the toolkit (a chooser sets its own size once it has measured its
    // contents), by the layer's own cut, or by a user or the window manager.
    // The configure event is seen before the window's own handler, which
    // ends its emission: a handler connected after that one never runs.
    g_signal_connect_after(widget, "map-event", G_CALLBACK(FitOnMap), nullptr);
    g_signal_connect(widget, "configure-event", G_CALLBACK(FitOnResize), nullptr);
}
