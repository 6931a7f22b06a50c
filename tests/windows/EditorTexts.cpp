// Where the editor at a size draws the texts that scripts/test-windows.sh measures in its
// snapshots, worked out by the editor's own code: the faceplate's captions from its layout, the
// display's caption, the first knob's caption and its value box. For each text set in capitals,
// the box around the ink of its leading run of capitals and digits (where the cap height can be
// read), two points larger all round, in points; and the box holding both meters.
//
//   vorl_editor_texts WxH
//
// prints one line per text, tab-separated: "text", the face ("mono" or "regular"), the font's
// height, x0, y0, x1, y1, the text; then "meters", x0, y0, x1, y1.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "ui/PluginEditor.h"
#include "ui/VantrelLookAndFeel.h"
#include "ui/VorlDisplay.h"

#include <iostream>

namespace
{
    // The ink of the leading run of capitals, digits, spaces and points of an arranged text: the
    // bounds of its glyphs' outlines.
    juce::Rectangle<float> leadingCapitals (juce::GlyphArrangement& glyphs)
    {
        juce::Rectangle<float> ink;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            auto& glyph = glyphs.getGlyph (i);
            const auto c = glyph.getCharacter();
            if (! (juce::CharacterFunctions::isUpperCase (c) || juce::CharacterFunctions::isDigit (c) || c == ' ' || c == '.'))
                break;
            juce::Path outline;
            glyph.createPath (outline);
            if (! outline.isEmpty())
                ink = ink.isEmpty() ? outline.getBounds() : ink.getUnion (outline.getBounds());
        }
        return ink;
    }

    void print (const char* face, float height, juce::Rectangle<float> ink, const juce::String& text)
    {
        if (ink.isEmpty())
            return;
        const auto box = ink.expanded (2.0f);
        std::cout << "text\t" << face << "\t" << height << "\t" << box.getX() << "\t" << box.getY() << "\t" << box.getRight() << "\t"
                  << box.getBottom() << "\t" << text << "\n";
    }

    // As Graphics::drawText arranges a line of text in an area.
    void printDrawnText (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
        print ("mono", font.getHeight(), leadingCapitals (glyphs), text);
    }

    // As a label draws its text, in the editor's coordinates.
    void printLabel (juce::Label& label, juce::Component& editor)
    {
        const auto font = label.getLookAndFeel().getLabelFont (label);
        const auto area = label.getLookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              label.getJustificationType(), juce::jmax (1, (int) (area.getHeight() / font.getHeight())),
                              label.getMinimumHorizontalScale());
        const auto offset = editor.getLocalPoint (&label, juce::Point<float>());
        print ("regular", font.getHeight(), leadingCapitals (glyphs) + offset, label.getText());
    }
}

int main (int argc, char** argv)
{
    const auto size = juce::StringArray::fromTokens (argc == 2 ? argv[1] : "", "x", "");
    if (size.size() != 2 || size[0].getIntValue() <= 0 || size[1].getIntValue() <= 0)
    {
        std::cerr << "usage: vorl_editor_texts WxH" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    VantrelVorlProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setSize (size[0].getIntValue(), size[1].getIntValue());

    auto& lookAndFeel = dynamic_cast<VantrelLookAndFeel&> (editor->getLookAndFeel());
    const auto layout = VantrelVorlEditor::layoutFor (editor->getLocalBounds());
    for (const auto& caption : layout.captions)
        printDrawnText (lookAndFeel.getMonoFont (caption.height), caption.text, caption.area.toFloat(), caption.justification);

    if (auto* display = dynamic_cast<VorlDisplay*> (editor->findChildWithID ("display")))
    {
        const auto area = VorlDisplay::captionArea ((float) display->getWidth(), (float) display->getHeight());
        // At the default settings: the caption's face is monospaced, so its leading run (the note
        // and its frequency) takes the same room for every note with a two-character name.
        const auto params = readCombParams (processor.parameters);
        const auto text = VorlDisplay::captionFor (params.pitch, (int) params.chord, params.feedback);
        printDrawnText (display->captionFont, text, area + display->getPosition().toFloat(), juce::Justification::centredLeft);
    }

    if (auto* note = dynamic_cast<juce::Slider*> (editor->findChildWithID ("note")))
    {
        if (auto* caption = dynamic_cast<juce::Label*> (editor->findChildWithID ("noteLabel")))
            printLabel (*caption, *editor);
        for (auto* child : note->getChildren())
            if (auto* valueBox = dynamic_cast<juce::Label*> (child))
                printLabel (*valueBox, *editor);
    }

    const auto meters = layout.meterLeft.getUnion (layout.meterRight);
    std::cout << "meters\t" << meters.getX() << "\t" << meters.getY() << "\t" << meters.getRight() << "\t" << meters.getBottom() << "\n";
    return 0;
}
