// Built with ThreadSanitizer: the three threads of a real session at once for a few seconds.
// The audio thread processes and automates, a host thread saves and restores the state, and the
// message thread runs the editor (its own 30 Hz timer, painting, the teeth display being dragged).
// Any data race makes ThreadSanitizer fail the run.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/AutomatedAudio.h"
#include "support/EditorParts.h"
#include "ui/PluginEditor.h"

#include <atomic>
#include <iostream>
#include <thread>

int main (int argc, char* argv[])
{
    const auto seconds = argc > 1 ? juce::String (argv[1]).getDoubleValue() : 3.0;

    juce::ScopedJuceInitialiser_GUI gui;
    VantrelVorlProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, restores { 0 }, paints { 0 }, drags { 0 };

    std::thread audio ([&] { runAutomatedAudio (processor, stop, blocks, 1); });

    std::thread host (
        [&]
        {
            while (! stop)
            {
                juce::MemoryBlock blob;
                processor.getStateInformation (blob);
                processor.setStateInformation (blob.getData(), (int) blob.getSize());
                ++restores;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    {
        std::unique_ptr<VantrelVorlEditor> editor (static_cast<VantrelVorlEditor*> (processor.createEditor()));

        // The message loop runs for real (the editor's timer, the attachments' updates); this timer
        // paints the whole editor and drags the display back and forth like a user would.
        struct User : juce::Timer
        {
            juce::Component& editor;
            std::atomic<int>& paints;
            std::atomic<int>& drags;
            juce::uint32 end;
            int step = 0;

            User (juce::Component& e, std::atomic<int>& p, std::atomic<int>& d, double seconds)
                : editor (e),
                  paints (p),
                  drags (d),
                  end (juce::Time::getMillisecondCounter() + (juce::uint32) (seconds * 1000.0))
            {
            }

            void timerCallback() override
            {
                auto& display = editorParts::find (editor, "display");
                auto source = juce::Desktop::getInstance().getMainMouseSource();
                const juce::Point<float> press (300.0f, 100.0f);
                auto event = [&] (float dx)
                {
                    return juce::MouseEvent (source, press.translated (dx, 0.0f), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &display, &display,
                                             juce::Time::getCurrentTime(), press, juce::Time::getCurrentTime(), 1, true);
                };

                const auto phase = step++ % 8;
                if (phase == 0)
                    display.mouseDown (event (0.0f));
                else if (phase < 7)
                    display.mouseDrag (event ((float) (phase * 9 - 30)));
                else
                {
                    display.mouseUp (event (0.0f));
                    ++drags;
                }

                editor.createComponentSnapshot (editor.getLocalBounds(), true, 0.5f);
                ++paints;

                if (juce::Time::getMillisecondCounter() > end)
                {
                    stopTimer();
                    juce::MessageManager::getInstance()->stopDispatchLoop();
                }
            }
        } user (*editor, paints, drags, seconds);

        user.startTimer (15);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    stop = true;
    audio.join();
    host.join();

    std::cout << "concurrency: " << blocks << " audio blocks, " << restores << " state restores, " << paints << " editor paints, " << drags
              << " drags in " << seconds << " s" << std::endl;
    return blocks > 0 && restores > 0 && paints > 0 ? 0 : 1;
}
