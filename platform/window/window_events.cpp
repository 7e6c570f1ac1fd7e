// The toolkit's events brought to a window's handlers: paint (the window's
// drawing surface presented), keys (as virtual keys, with the key state
// recorded first and the server's auto-repeat seen through), mouse, size and
// focus; and the size of the screen, which a test may override.
#include <wx/display.h>
#include <wx/rawbmp.h>

#include <memory>

#include "platform/window/framework.h"
#include "platform/window/wx_bridge.h"

// ---------------------------------------------------------------- keys

namespace {

int g_screenOverrideW = 0, g_screenOverrideH = 0;

// Keys that are not characters: function, keypad, navigation, editing keys and
// the modifiers, by the toolkit's key code.
UINT NonCharacterKey(int k) {
    if (k >= WXK_F1 && k <= WXK_F12) return VK_F1 + UINT(k - WXK_F1);
    if (k >= WXK_NUMPAD0 && k <= WXK_NUMPAD9) return VK_NUMPAD0 + UINT(k - WXK_NUMPAD0);
    switch (k) {
        case WXK_BACK: return VK_BACK;
        case WXK_TAB: return VK_TAB;
        case WXK_RETURN: case WXK_NUMPAD_ENTER: return VK_RETURN;
        case WXK_ESCAPE: return VK_ESCAPE;
        case WXK_SPACE: return VK_SPACE;
        case WXK_SHIFT: return VK_SHIFT;
        case WXK_CONTROL: return VK_CONTROL;
        case WXK_ALT: return VK_MENU;
        case WXK_PAUSE: return VK_PAUSE;
        case WXK_CAPITAL: return VK_CAPITAL;
        case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return VK_PRIOR;
        case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return VK_NEXT;
        case WXK_END: case WXK_NUMPAD_END: return VK_END;
        case WXK_HOME: case WXK_NUMPAD_HOME: return VK_HOME;
        case WXK_LEFT: case WXK_NUMPAD_LEFT: return VK_LEFT;
        case WXK_UP: case WXK_NUMPAD_UP: return VK_UP;
        case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return VK_RIGHT;
        case WXK_DOWN: case WXK_NUMPAD_DOWN: return VK_DOWN;
        case WXK_INSERT: case WXK_NUMPAD_INSERT: return VK_INSERT;
        case WXK_DELETE: case WXK_NUMPAD_DELETE: return VK_DELETE;
        case WXK_NUMPAD_MULTIPLY: case WXK_MULTIPLY: return VK_MULTIPLY;
        case WXK_NUMPAD_ADD: case WXK_ADD: return VK_ADD;
        case WXK_NUMPAD_SUBTRACT: case WXK_SUBTRACT: return VK_SUBTRACT;
        case WXK_NUMPAD_DECIMAL: case WXK_DECIMAL: return VK_DECIMAL;
        case WXK_NUMPAD_DIVIDE: case WXK_DIVIDE: return VK_DIVIDE;
        default: return 0;
    }
}

// A character key by the character it gives (US codes): only for events that
// carry no hardware keycode.
UINT CharacterKey(int k) {
    if (k >= 'a' && k <= 'z') return UINT(k - 'a' + 'A');
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return UINT(k);
    switch (k) {
        case ';': case ':': return VK_OEM_1;
        case '=': case '+': return VK_OEM_PLUS;
        case ',': return VK_OEM_COMMA;
        case '-': case '_': return VK_OEM_MINUS;
        case '.': return VK_OEM_PERIOD;
        case '/': case '?': return VK_OEM_2;
        case '`': case '~': return VK_OEM_3;
        case '[': case '{': return VK_OEM_4;
        case '\\': case '|': return VK_OEM_5;
        case ']': case '}': return VK_OEM_6;
        case '\'': case '"': return VK_OEM_7;
        case '<': case '>': return VK_OEM_102;
        default: return 0;
    }
}

}  // namespace

// On GTK the raw key code is the X keysym (GDK's keyval) and the raw flags the
// hardware keycode.
UINT VirtualKeyFromEvent(const wxKeyEvent& e) {
    const int k = e.GetKeyCode();
    if (UINT vk = NonCharacterKey(k)) return vk;
    if (e.GetRawKeyFlags() != 0)
        if (UINT vk = VirtualKeyFromLayout(e.GetRawKeyCode(), e.GetRawKeyFlags(), KeyLayoutLanguage())) return vk;
    return CharacterKey(k);
}

// Runs a key message through the window's handlers; true when it reached
// default processing.
static bool DeliverKey(CWnd* o, UINT vk, bool down, bool sys) {
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    return o->Dispatch(msg, vk, 1, [o, vk, down, sys] {
        if (down) sys ? o->OnSysKeyDown(vk, 1, 0) : o->OnKeyDown(vk, 1, 0);
        else sys ? o->OnSysKeyUp(vk, 1, 0) : o->OnKeyUp(vk, 1, 0);
    });
}

static void NoteModifierKeys(const wxKeyEvent& e, UINT vk, bool down) {
    // The event's modifier state is the one before the event: the message's
    // own modifier key is taken from the event itself.
    NoteKeyState(VK_SHIFT, vk == VK_SHIFT ? down : e.ShiftDown());
    NoteKeyState(VK_CONTROL, vk == VK_CONTROL ? down : (e.RawControlDown() || e.ControlDown()));
    NoteKeyState(VK_MENU, vk == VK_MENU ? down : e.AltDown());
}

int GetScreenWidth() {
    if (g_screenOverrideW > 0) return g_screenOverrideW;
    return GuiIsUp() ? wxDisplay().GetGeometry().GetWidth() : 0;
}
int GetScreenHeight() {
    if (g_screenOverrideH > 0) return g_screenOverrideH;
    return GuiIsUp() ? wxDisplay().GetGeometry().GetHeight() : 0;
}
void SetScreenSizeOverride(int width, int height) {
    g_screenOverrideW = width;
    g_screenOverrideH = height;
}

// ---------------------------------------------------------------- events

namespace {

KeyRepeatFilter& KeyRepeats() {
    static KeyRepeatFilter filter;
    return filter;
}

UINT MouseFlags(const wxMouseEvent& e) {
    UINT f = 0;
    if (e.LeftIsDown()) f |= MK_LBUTTON;
    if (e.RightIsDown()) f |= MK_RBUTTON;
    if (e.ShiftDown()) f |= MK_SHIFT;
    if (e.ControlDown()) f |= MK_CONTROL;
    return f;
}

CWnd* OwnerOf(wxWindow* w) {
    Bridge* b = BridgeOf(w);
    return b ? b->owner : nullptr;
}

}  // namespace

void PresentSurface(wxDC& dc, CBitmap* surface, const wxRegion& region) {
    const uint32_t* pixels = surface ? surface->DevicePixels() : nullptr;
    if (!pixels) return;
    const wxRect bounds(0, 0, surface->Width(), surface->Height());
    for (wxRegionIterator it(region); it; ++it) {
        const wxRect r = it.GetRect().Intersect(bounds);
        if (r.IsEmpty()) continue;
        wxImage img(r.width, r.height, false);
        unsigned char* rgb = img.GetData();
        for (int y = 0; y < r.height; ++y) {
            const uint32_t* row = pixels + size_t(r.y + y) * size_t(bounds.width) + size_t(r.x);
            for (int x = 0; x < r.width; ++x) {
                const uint32_t p = row[x];
                rgb[0] = uint8_t(p >> 16);
                rgb[1] = uint8_t(p >> 8);
                rgb[2] = uint8_t(p);
                rgb += 3;
            }
        }
        dc.DrawBitmap(wxBitmap(img), r.x, r.y, false);
    }
}

void KeepDrawingAttributes(wxWindow* w) {
    w->SetOwnFont(w->GetFont());
    w->SetOwnForegroundColour(w->GetForegroundColour());
    w->SetOwnBackgroundColour(w->GetBackgroundColour());
}

void BindCommonEvents(wxWindow* w, CWnd* /*owner*/, bool ownerDraws) {
    if (ownerDraws) {
        w->SetBackgroundStyle(wxBG_STYLE_PAINT);
        KeepDrawingAttributes(w);
        w->Bind(wxEVT_PAINT, [w](wxPaintEvent&) {
            wxPaintDC pdc(w);
            CWnd* o = OwnerOf(w);
            if (!o) return;
            CWnd::Impl* impl = o->GetImpl();
            const wxRegion update = w->GetUpdateRegion();
            wxRegion due;
            if (!impl->invalid.IsEmpty() && !update.IsEmpty()) {
                due = impl->invalid;
                due.Intersect(update);
                impl->invalid.Subtract(update);
            }
            const bool first = !impl->painted;
            bool ran = false;
            if (first || !due.IsEmpty()) {
                impl->painted = true;
                impl->drawnInPaint.Clear();
                o->SetInPaint(true);
                o->Dispatch(WM_PAINT, 0, 0, [o] { o->OnPaint(); });
                if ((o = OwnerOf(w)) == nullptr) return;
                o->SetInPaint(false);
                impl = o->GetImpl();
                ran = true;
            }
            CBitmap* surface = o->DrawSurface();
            const wxRegion whole = surface ? wxRegion(0, 0, surface->Width(), surface->Height()) : wxRegion();
            PresentSurface(pdc, surface, update.IsEmpty() ? whole : update);
            // The toolkit reports as the update region the bounding box of
            // what it repaints, and lets the paint reach the screen only where
            // it repaints: what the handler drew (the whole picture at the
            // first paint) is presented by one more paint, which finds nothing
            // due and only presents.
            if (ran) {
                const wxRegion drawn = first ? whole : impl->drawnInPaint;
                impl->drawnInPaint.Clear();
                for (wxRegionIterator it(drawn); it; ++it) w->RefreshRect(it.GetRect(), false);
            }
        });
    }
    // A key message reaches the owner's handler after the key state (the
    // message's own key included) has been recorded.
    auto key = [w](wxKeyEvent& e, bool down) {
        UINT vk = VirtualKeyFromEvent(e);
        const bool sys = e.AltDown() || vk == VK_MENU;
        const uint32_t keycode = e.GetRawKeyFlags();
        const uint32_t time = uint32_t(e.GetTimestamp());
        CWnd* o = OwnerOf(w);
        if (down) {
            // A press right after the release of the same key with the same
            // time stamp is the server's auto-repeat: the release never happened.
            KeyRepeats().Press(keycode, time);
        } else if (keycode != 0 && vk != 0 && o) {
            KeyRepeats().HoldRelease(keycode, time, [o, alive = o->LifeToken(), vk, sys] {
                if (!*alive) return;
                NoteKeyState(vk, false);
                DeliverKey(o, vk, false, sys);
            });
            wxTheApp->CallAfter([] { KeyRepeats().Flush(); });
            return;
        }
        NoteModifierKeys(e, vk, down);
        NoteKeyState(vk, down);
        if (!o || vk == 0) {
            e.Skip();
            return;
        }
        if (DeliverKey(o, vk, down, sys)) e.Skip();
    };
    w->Bind(wxEVT_KEY_DOWN, [key](wxKeyEvent& e) { key(e, true); });
    w->Bind(wxEVT_KEY_UP, [key](wxKeyEvent& e) { key(e, false); });
    w->Bind(wxEVT_CHAR, [w](wxKeyEvent& e) {
        CWnd* o = OwnerOf(w);
        UINT ch = UINT(e.GetUnicodeKey() != WXK_NONE ? e.GetUnicodeKey() : e.GetKeyCode());
        if (!o) {
            e.Skip();
            return;
        }
        if (o->Dispatch(WM_CHAR, ch, 1, [o, ch] { o->OnChar(ch, 1, 0); })) e.Skip();
    });
    auto mouse = [w](wxMouseEvent& e, UINT msg) {
        CWnd* o = OwnerOf(w);
        if (!o) {
            e.Skip();
            return;
        }
        UINT flags = MouseFlags(e);
        CPoint pt(e.GetX(), e.GetY());
        LPARAM lp = LPARAM((pt.x & 0xFFFF) | ((pt.y & 0xFFFF) << 16));
        bool defaulted = o->Dispatch(msg, flags, lp, [o, msg, flags, pt] {
            switch (msg) {
                case WM_LBUTTONDOWN: o->OnLButtonDown(flags, pt); break;
                case WM_LBUTTONUP: o->OnLButtonUp(flags, pt); break;
                case WM_LBUTTONDBLCLK: o->OnLButtonDblClk(flags, pt); break;
                case WM_RBUTTONDOWN: o->OnRButtonDown(flags, pt); break;
                default: o->OnMouseMove(flags, pt); break;
            }
        });
        if (defaulted) e.Skip();
    };
    // A double click is two presses: down, up, double click, up. GDK may pass
    // the second press on before its double-click event; then that press was
    // the second one and the double click, arriving with the button still
    // down, is dropped.
    auto leftDown = std::make_shared<bool>(false);
    w->Bind(wxEVT_LEFT_DOWN, [mouse, w, leftDown](wxMouseEvent& e) {
        *leftDown = true;
        if (w->AcceptsFocus() && wxWindow::FindFocus() != w) w->SetFocus();
        mouse(e, WM_LBUTTONDOWN);
    });
    w->Bind(wxEVT_LEFT_UP, [mouse, leftDown](wxMouseEvent& e) {
        *leftDown = false;
        mouse(e, WM_LBUTTONUP);
    });
    w->Bind(wxEVT_LEFT_DCLICK, [mouse, leftDown](wxMouseEvent& e) {
        if (*leftDown) return;
        *leftDown = true;
        mouse(e, WM_LBUTTONDBLCLK);
    });
    w->Bind(wxEVT_RIGHT_DOWN, [mouse](wxMouseEvent& e) { mouse(e, WM_RBUTTONDOWN); });
    w->Bind(wxEVT_MOTION, [mouse](wxMouseEvent& e) { mouse(e, WM_MOUSEMOVE); });
    w->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    if (ownerDraws)
        w->Bind(wxEVT_SIZE, [w](wxSizeEvent& e) {
            if (CWnd* o = OwnerOf(w)) o->SyncSurfaceSize();
            e.Skip();
        });
    w->Bind(wxEVT_SET_FOCUS, [w](wxFocusEvent& e) {
        CWnd* o = OwnerOf(w);
        if (o) {
            CWnd* old = WndFromToolkit(e.GetWindow());
            o->Dispatch(WM_SETFOCUS, 0, 0, [o, old] { o->OnSetFocus(old); });
        }
        e.Skip();
    });
    w->Bind(wxEVT_KILL_FOCUS, [w](wxFocusEvent& e) {
        CWnd* o = OwnerOf(w);
        if (o) {
            CWnd* next = WndFromToolkit(e.GetWindow());
            o->Dispatch(WM_KILLFOCUS, 0, 0, [o, next] { o->OnKillFocus(next); });
        }
        e.Skip();
    });
}

