#include <X11/Xlib.h>

#include <initializer_list>

// A bare X server has none of the atoms a window manager would make, and the framework's window
// code looks some of them up when it first connects: make them once, before it does, and keep the
// connection so the server keeps them.
bool openBareXDisplay()
{
    static ::Display* display = []
    {
        auto* d = XOpenDisplay (nullptr);
        if (d != nullptr)
        {
            for (auto* name :
                 { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                   "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                   "_NET_WM_STATE_SKIP_TASKBAR", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_ACTIVE_WINDOW" })
                XInternAtom (d, name, False);
            XSync (d, False);
        }
        return d;
    }();
    return display != nullptr;
}

// Before main, so the atoms exist when the framework first connects and looks them up.
static const bool displayOpenedFirst = openBareXDisplay();
