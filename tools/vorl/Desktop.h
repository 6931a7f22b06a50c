#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vorl
{
    // The desktop a plug-in's editor is shown on and its pixels read back from: the X server on
    // Linux (DesktopX11.cpp), GDI's screen on Windows (DesktopWindows.cpp).
    //
    // A bare X server (Xvfb, no window manager) lacks the atoms a window manager would create, and
    // the framework's window code asks for some of them; opening the desktop creates them and
    // holds the connection, so the server keeps them while windows exist.
    class Desktop
    {
    public:
        // Null, with `error` set, when there is no display to open.
        static std::unique_ptr<Desktop> open (juce::String& error);
        ~Desktop();

        // The screen's pixels in an area, as an opaque RGB image.
        juce::Image grab (juce::Rectangle<int> screenArea) const;

        // The desktop's scale: on X11 as the server's resources give it, Xft.dpi / 96, or 1 where
        // it is not set (desktops write Xft.dpi when the user picks a scale; 150 % is 144 dpi);
        // on Windows the screen's logical dots per inch / 96. JUCE's own X11 display code does not
        // read Xft.dpi, and in a program that is not a JUCEApplication it reports a scale of 1
        // whatever the desktop says, so a host built on it has to ask.
        double scale() const;

        // On X11, sends the window's own X connection an event (a change of a property of ours on
        // the window), so that its event loop wakes and delivers whatever events it holds. Nothing
        // on Windows, whose message loop needs no help.
        void wake (const juce::Component& window) const;

    private:
        struct Connection;
        std::unique_ptr<Connection> connection;
        Desktop();
    };

    // A plain top-level window without decorations that shows one component at a fixed place.
    //
    // A hosted plug-in's editor lives in an embedded X window, which the framework's window code
    // (JUCE 8) maps only once it has handled the X event telling it the plug-in's window exists.
    // Xlib often reads that event into its queue while the framework waits on another reply, and
    // the framework's loop dispatches X events only when the connection's socket has something to
    // read: on a desktop, pointer motion and a window manager make sure it soon has; on a bare X
    // server nothing may ever arrive, and the editor stays an unmapped grey area. The window
    // therefore wakes its connection on every tick of a 50 Hz timer while it is open.
    class EditorWindow : public juce::DocumentWindow, private juce::Timer
    {
    public:
        EditorWindow (const Desktop& desktop, juce::Component& content, juce::Point<int> topLeft);
        ~EditorWindow() override;

        // Stops the waking once the editor is mapped and nothing more is expected from the
        // embedding (a benchmark that must not count the waking as the editor's cost).
        void stopWaking() { stopTimer(); }

    private:
        void timerCallback() override;
        const Desktop& desktop;
    };

    // Runs the message loop until `done` returns true (polled every 20 ms) or the time is up, and
    // returns whether `done` became true. The framework's loop can be stopped only once in a
    // process, so this is for a program's single interactive phase.
    bool runMessageLoopUntil (std::function<bool()> done, int timeoutMs);
}
