/*
 * Shows a plug-in's editor in an undecorated window and runs the message loop for a limited time.
 * While the window is open, its timer asks the Desktop to wake it, and those ticks arrive only
 * while a message loop such as the one in runMessageLoopUntil is running. The window borrows both
 * the Desktop and the content component, so both must outlive it.
 */
#include "Desktop.h"

namespace vorl
{
    EditorWindow::EditorWindow (const Desktop& d, juce::Component& content, juce::Point<int> topLeft)
        : juce::DocumentWindow ("Vantrel Vorl", juce::Colours::black, 0, false),
          desktop (d)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&content, true);
        setTopLeftPosition (topLeft);
        addToDesktop (0);
        setVisible (true);
        desktop.wake (*this);
        startTimerHz (50);
    }

    EditorWindow::~EditorWindow()
    {
        stopTimer();
        clearContentComponent();
    }

    void EditorWindow::timerCallback() { desktop.wake (*this); }

    bool runMessageLoopUntil (std::function<bool()> done, int timeoutMs)
    {
        struct Poll : juce::Timer
        {
            std::function<bool()> done;
            juce::uint32 deadline = 0;
            bool finished = false;

            void timerCallback() override
            {
                finished = done();
                // The condition is asked before the clock, so one that comes true on the tick
                // after the deadline still counts as success.
                if (finished || juce::Time::getMillisecondCounter() > deadline)
                {
                    stopTimer();
                    juce::MessageManager::getInstance()->stopDispatchLoop();
                }
            }
        } poll;

        poll.done = std::move (done);
        poll.deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        poll.startTimer (20);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return poll.finished;
    }
}
