// How the program ends without a question: on a signal to end (SIGTERM,
// SIGINT, SIGHUP) and after an error that reached the message loop. Either
// goes the way of the Quit command, the main window's close, minus its
// question: the exit work then closes the sound and writes the settings, and
// the process ends with its exit status, also when the close comes from a
// loop inside the message loop (a modal dialog's, a message box's, a file
// chooser's: EndMessageLoop ends the program there).
//
// A signal's handler is GLib's (g_unix_signal_add): it only wakes the GUI
// thread's loop, which then runs the handling here like any other event.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/window/framework.h"
#include "platform/window/wx_bridge.h"

namespace {

// Tells on stderr what ended the program (the exception being handled).
void TellError(const char* context) {
    std::string what = "an exception of unknown type";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    CWinApp* app = AfxGetApp();
    const std::string name = app && !app->m_pszAppName.empty() ? app->m_pszAppName : "MorvelCanopy I";
    std::fprintf(stderr, "%s: an unexpected error %s: %s\n", name.c_str(), context, what.c_str());
    std::fflush(stderr);
}

// Closes the message boxes that show (the toolkit's own dialogs of that kind,
// which only the program's message boxes use) with the answer of their close
// box; each one's run returns once the loop runs again.
void CloseMessageBoxes() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_DELETE_EVENT);
    g_list_free(windows);
}

[[noreturn]] void EndAtOnce() {
    std::fflush(nullptr);
    std::_Exit(kExitAfterError);
}

gboolean OnSignalToEnd(gpointer) {
    try {
        if (CWinApp* app = AfxGetApp()) app->EndWithoutQuestions(0);
    } catch (...) {
        TellError("ended the program while it ended on a signal");
        EndAtOnce();
    }
    return G_SOURCE_CONTINUE;  // a later one, while it ends, changes nothing
}

}  // namespace

void EndOnSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        g_unix_signal_add(signal, OnSignalToEnd, nullptr);
    }
}

void EndAfterErrorInMessageLoop() {
    CWinApp* app = AfxGetApp();
    if (!app || !app->CanEndWithoutQuestions()) {
        TellError("ended the program");
        EndAtOnce();
    }
    TellError("ends the program");
    try {
        app->EndWithoutQuestions(kExitAfterError);
    } catch (...) {
        TellError("ended the program while it ended");
        EndAtOnce();
    }
}

void CWinApp::EndWithoutQuestions(int exitCode) {
    if (stage_ == Stage::Ending) return;  // under way already
    if (stage_ == Stage::Starting) {
        // A box of the start that shows now (a warning, a song that cannot
        // be opened) closes as its close box would close it, and no other
        // shows: the start then goes on to its end, and the end comes.
        endAsked_ = true;
        endAskedCode_ = exitCode;
        CloseMessageBoxes();
        return;
    }
    stage_ = Stage::Ending;
    withoutQuestions_ = true;
    m_exitCode = exitCode;
    // The main window's close, as Quit sends it; its going ends the message
    // loop (or, from a loop inside it, the program: EndMessageLoop).
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
    // Nothing refuses a close without questions; one refused all the same
    // does not keep the program.
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
}
