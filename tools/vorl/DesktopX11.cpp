// The desktop on X11: Xlib for the screen's pixels, the desktop scale and waking a window.

#include "Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace vorl
{
    // A connection of the Desktop's own, opened by open() and closed by the destructor, apart from
    // the one the framework's windows use.
    struct Desktop::Connection
    {
        ::Display* display = nullptr;
    };

    Desktop::Desktop() : connection (std::make_unique<Connection>()) {}

    Desktop::~Desktop()
    {
        if (connection->display != nullptr)
            XCloseDisplay (connection->display);
    }

    std::unique_ptr<Desktop> Desktop::open (juce::String& error)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
        {
            const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
            error =
                name.isEmpty() ? "needs an X display and DISPLAY is not set (run it under xvfb-run)" : "cannot open the X display " + name;
            return nullptr;
        }

        // False makes the server create an atom it does not know yet. This has to happen before
        // the first window opens, so the Desktop comes before an EditorWindow.
        for (auto* name :
             { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE",
               "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
               "_NET_WM_STATE_SKIP_TASKBAR", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_ACTIVE_WINDOW" })
            XInternAtom (display, name, False);

        // Waits until the server has handled the requests above, before the Desktop is handed out.
        XSync (display, False);

        std::unique_ptr<Desktop> desktop (new Desktop());
        desktop->connection->display = display;
        return desktop;
    }

    juce::Image Desktop::grab (juce::Rectangle<int> area) const
    {
        auto* display = connection->display;
        XSync (display, False);

        juce::Image result (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
        // The area must lie within the root window, as XGetImage raises an X error for one that
        // reaches outside it.
        auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) result.getWidth(),
                                 (unsigned) result.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};

        for (int y = 0; y < result.getHeight(); ++y)
            for (int x = 0; x < result.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                // The shifts fit a screen whose masks are 0xff0000, 0xff00 and 0xff: pixel
                // 0x336699 gives 0x33, 0x66 and 0x99.
                result.setPixelAt (x, y,
                                   juce::Colour ((juce::uint8) ((pixel & image->red_mask) >> 16),
                                                 (juce::uint8) ((pixel & image->green_mask) >> 8),
                                                 (juce::uint8) (pixel & image->blue_mask)));
            }

        XDestroyImage (image);
        return result;
    }

    double Desktop::scale() const
    {
        // Xlib owns this string, so it is not freed here. It was read when the connection opened,
        // so a scale changed later does not show.
        const auto* resources = XResourceManagerString (connection->display);
        if (resources == nullptr)
            return 1.0;

        // Each line is split at its first colon: "Xft.dpi: 144" gives 144 / 96 = 1.5. A value
        // outside 48 to 480, or text that reads as 0, is passed over and the search goes on.
        for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (resources)))
            if (line.upToFirstOccurrenceOf (":", false, false).trim() == "Xft.dpi")
            {
                const auto dpi = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
                if (dpi >= 48.0 && dpi <= 480.0)
                    return dpi / 96.0;
            }

        return 1.0;
    }

    void Desktop::wake (const juce::Component& window) const
    {
        // A component that is not on the desktop has no native window to send anything to.
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return;

        auto* display = connection->display;
        const auto handle = (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());
        const auto atom = XInternAtom (display, "_VORL_WAKE", False);
        const long value = 1;
        // Replacing the property with the same value still raises a PropertyNotify event, so the
        // constant 1 is enough to wake the window each time. Xlib takes 32-bit items as an array
        // of long, even where long has 64 bits.
        XChangeProperty (display, handle, atom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
        // Without the flush the request could sit in this connection's output buffer and wake
        // nothing.
        XFlush (display);
    }
}
