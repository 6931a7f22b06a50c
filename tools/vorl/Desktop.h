#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vorl
{
    // A connection to the X server for showing a plug-in's editor and reading back its pixels.
    // A bare server (Xvfb, no window manager) lacks the atoms a window manager would create, and
    // the framework's window code asks for some of them; opening the desktop creates them and
    // holds the connection, so the server keeps them while windows exist.
    class Desktop
    {
    public:
        // Null, with `error` set, when there is no X display.
        static std::unique_ptr<Desktop> open (juce::String& error);
        ~Desktop();

        // The screen's pixels in an area, as an opaque RGB image.
        juce::Image grab (juce::Rectangle<int> screenArea) const;

    private:
        struct Connection;
        std::unique_ptr<Connection> connection;
        Desktop();
    };

    // A plain top-level window without decorations that shows one component at a fixed place.
    class EditorWindow : public juce::DocumentWindow
    {
    public:
        EditorWindow (juce::Component& content, juce::Point<int> topLeft);
        ~EditorWindow() override;
    };

    // Runs the message loop until `done` returns true (polled every 20 ms) or the time is up, and
    // returns whether `done` became true. The framework's loop can be stopped only once in a
    // process, so this is for a program's single interactive phase.
    bool runMessageLoopUntil (std::function<bool()> done, int timeoutMs);
}
