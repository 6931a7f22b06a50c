// Writes the state fuzzer's starting corpus: real states from the processor (default, every chord,
// extreme values) and crafted ones (foreign root, extra and missing children, huge and negative
// length fields, truncated text, bytes that are not UTF-8, deeply nested XML, non-finite values).

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"

#include <iostream>

namespace
{
    juce::MemoryBlock envelope (const juce::String& text, int lengthDelta = 0)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        const auto utf8 = text.toStdString();
        out.writeInt ((int) utf8.size() + lengthDelta);
        out.write (utf8.data(), utf8.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String textOf (const juce::MemoryBlock& blob)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vorl_fuzz_seeds DIR" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();
    int count = 0;

    auto write = [&] (const juce::String& name, const juce::MemoryBlock& blob)
    {
        dir.getChildFile (name).replaceWithData (blob.getData(), blob.getSize());
        ++count;
    };

    auto stateWith = [] (std::function<void (VantrelVorlProcessor&)> change)
    {
        VantrelVorlProcessor p;
        change (p);
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    };

    auto set = [] (VantrelVorlProcessor& p, const juce::String& id, float raw)
    {
        auto* param = p.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (raw));
    };

    const auto good = stateWith ([] (VantrelVorlProcessor&) {});
    write ("default", good);

    for (int chord = 0; chord < 7; ++chord)
        write ("chord-" + juce::String (chord), stateWith ([&] (VantrelVorlProcessor& p) { set (p, ParamIDs::chord, (float) chord); }));

    write ("minimum", stateWith ([] (VantrelVorlProcessor& p) { for (auto* q : p.getParameters()) q->setValueNotifyingHost (0.0f); }));
    write ("maximum", stateWith ([] (VantrelVorlProcessor& p) { for (auto* q : p.getParameters()) q->setValueNotifyingHost (1.0f); }));

    const auto text = textOf (good);
    write ("foreign-root", envelope (text.replace ("PARAMETERS", "SOMETHING_ELSE")));
    write ("extra-child", envelope (text.replace ("</PARAMETERS>", "<PARAM id=\"colour\" value=\"3\"/><OTHER/></PARAMETERS>")));
    write ("missing-children", envelope (text.substring (0, text.indexOf ("<PARAM ")) + "</PARAMETERS>"));
    write ("huge-length", envelope (text, 1 << 30));
    write ("negative-length", envelope (text, -(1 << 20)));
    write ("truncated", envelope (text.substring (0, text.length() / 2)));
    write ("non-finite", envelope (text.replace ("value=\"85.0\"", "value=\"nan\"").replace ("value=\"60.0\"", "value=\"-inf\"")));
    write ("out-of-range", envelope (text.replace ("value=\"85.0\"", "value=\"1e30\"").replace ("value=\"57\"", "value=\"-4000\"")));

    auto notUtf8 = envelope (text);
    static_cast<char*> (notUtf8.getData())[40] = (char) 0xff;
    static_cast<char*> (notUtf8.getData())[41] = (char) 0xc3;
    write ("not-utf8", notUtf8);

    juce::String nested;
    for (int i = 0; i < 3000; ++i)
        nested << "<a>";
    write ("deeply-nested", envelope (text.replaceFirstOccurrenceOf ("/>", ">" + nested + "</PARAM>")));

    std::cout << "wrote " << count << " seeds to " << dir.getFullPathName() << std::endl;
    return 0;
}
