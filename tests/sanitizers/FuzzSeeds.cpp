// Writes the state fuzzer's starting corpus: real states from the processor (default, every chord,
// extreme values) and crafted ones (foreign root, extra and missing children, huge and negative
// length fields, truncated text, bytes that are not UTF-8, deeply nested XML, non-finite values), and
// states that hung, crashed or confused the restore when the framework's XML parser read them.

#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"
#include "support/PlainValues.h"
#include "support/StateBlob.h"

#include <iostream>
#include <iterator>

namespace
{
    // Lays text out as four bytes of fixed number, a four-byte length, the UTF-8 bytes and a
    // closing zero: "abc" gives 4 + 4 + 3 + 1 = 12 bytes with the length 3. lengthDelta changes
    // only the length that is written, never the bytes that follow, so a blob can lie about its
    // size.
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

    // The inverse of envelope: skips the 8 bytes in front and leaves out the closing zero, hence 9
    // fewer bytes than the blob holds. The blob must have at least those 9.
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

    // Must come before the first processor, whose parameter tree needs the message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    // juce::File wants an absolute path, so a relative argument is resolved against the working
    // directory; an absolute one is taken as it is.
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();
    int count = 0;

    auto write = [&] (const juce::String& name, const juce::MemoryBlock& blob)
    {
        dir.getChildFile (name).replaceWithData (blob.getData(), blob.getSize());
        ++count;
    };

    // Every state comes from a fresh processor, so a change made for one seed cannot leak into the
    // next.
    auto stateWith = [] (std::function<void (VantrelVorlProcessor&)> change)
    {
        VantrelVorlProcessor p;
        change (p);
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    };

    // Takes values in the parameter's own units, such as -40 for the feedback below, where
    // setValueNotifyingHost takes 0 to 1.
    auto set = [] (VantrelVorlProcessor& p, const juce::String& id, float raw) { plainValues::set (p.apvts, id, raw); };

    const auto good = stateWith ([] (VantrelVorlProcessor&) {});
    write ("default", good);

    for (int chord = 0; chord < 7; ++chord)
        write ("chord-" + juce::String (chord), stateWith ([&] (VantrelVorlProcessor& p) { set (p, ParamIDs::chord, (float) chord); }));

    write ("minimum", stateWith (
                          [] (VantrelVorlProcessor& p)
                          {
                              for (auto* q : p.getParameters())
                                  q->setValueNotifyingHost (0.0f);
                          }));
    write ("maximum", stateWith (
                          [] (VantrelVorlProcessor& p)
                          {
                              for (auto* q : p.getParameters())
                                  q->setValueNotifyingHost (1.0f);
                          }));

    // The crafted seeds below are mostly edits of this text. A replace that finds nothing returns
    // the text unchanged, and its seed would then just repeat the default, so the search strings
    // must match what the processor writes.
    const auto text = textOf (good);
    // Every occurrence is replaced, so the opening and closing tags still agree and only the
    // root's name is foreign.
    write ("foreign-root", envelope (text.replace ("PARAMETERS", "SOMETHING_ELSE")));
    write ("extra-child", envelope (text.replace ("</PARAMETERS>", "<PARAM id=\"colour\" value=\"3\"/><OTHER/></PARAMETERS>")));
    // The space after PARAM keeps the search from stopping at "<PARAMETERS". Cutting there drops
    // the children and everything after them, so the closing tag is put back.
    write ("missing-children", envelope (text.substring (0, text.indexOf ("<PARAM ")) + "</PARAMETERS>"));
    // About a gigabyte more than is there, yet the sum still fits an int.
    write ("huge-length", envelope (text, 1 << 30));
    // Takes 1048576 off the real length, which leaves it below zero for any text under a mebibyte.
    write ("negative-length", envelope (text, -(1 << 20)));
    // The length is computed from the cut text and so is correct; only the XML breaks off.
    write ("truncated", envelope (text.substring (0, text.length() / 2)));
    write ("non-finite", envelope (text.replace ("value=\"85.0\"", "value=\"nan\"").replace ("value=\"60.0\"", "value=\"-inf\"")));
    // 1e30 still fits a float, so this tests the range limits and not the handling of infinity.
    write ("out-of-range", envelope (text.replace ("value=\"85.0\"", "value=\"1e30\"").replace ("value=\"57\"", "value=\"-4000\"")));

    auto notUtf8 = envelope (text);
    // Offset 40 is byte 32 of the text, after the 8 in front. 0xff never occurs in UTF-8 and 0xc3
    // opens a two-byte character. Overwriting keeps the length field right.
    static_cast<char*> (notUtf8.getData())[40] = (char) 0xff;
    static_cast<char*> (notUtf8.getData())[41] = (char) 0xc3;
    write ("not-utf8", notUtf8);

    juce::String nested;
    for (int i = 0; i < 3000; ++i)
        nested << "<a>";
    // Opens up the first self-closing element and puts 3000 unclosed tags inside it, so a
    // recursive parser goes 3000 levels down before it meets a closing tag that does not match.
    write ("deeply-nested", envelope (text.replaceFirstOccurrenceOf ("/>", ">" + nested + "</PARAM>")));

    // States that hung, crashed or confused the restore when the framework's XML parser read them.
    const auto utf8 = text.toStdString();
    // A byte offset, as the pieces are joined as raw bytes below. The text must contain this
    // attribute: substr throws when given npos.
    const auto cut = utf8.find ("id=\"fine\"");

    // The backslash keeps the compiler from reading a trigraph; the text itself holds two question
    // marks in a row.
    write ("pi-without-target", envelope ("<PARAMETERS><?\?>></PARAMETERS>"));
    write ("pi-then-text", envelope ("<PARAMETERS><?x?>text</PARAMETERS>"));
    write ("malformed-tags", envelope ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PAR=xchord\" vad=v<?xml version=\"1\". "
                                       "encoding=\"UTF-8\"?>!<PA0\"output\" valueS>"));
    write ("utf8-cut-at-end", makeStateBlobOfBytes (utf8.substr (0, utf8.size() - 2) + "\xc3"));
    // The two bytes work out to (1 << 6) + 0x32 = 0x72, a value that fits in one byte, and UTF-8
    // forbids the longer form.
    write ("utf8-overlong", makeStateBlobOfBytes (utf8.substr (0, cut) + "\xc1\xb2" + utf8.substr (cut)));
    // The first semicolon after the ampersand is in the next element's id, so a search for the end
    // of the reference runs out of its own attribute.
    write ("malformed-reference",
           envelope ("<PARAMETERS><PARAM id=\"mix\" value=\"100&0\"/><PARAM id=\"outpu;\" value=\"12.0\"/></PARAMETERS>"));
    write ("attribute-twice", envelope (text.replace ("id=\"damping\"", "id=\"damping\" id=\"note\"")));
    // Both exponents are too large for a 32-bit int, one towards infinity and one towards zero.
    write ("long-exponent",
           envelope (text.replace ("value=\"85.0\"", "value=\"1e9999999999\"").replace ("value=\"60.0\"", "value=\"-1e-9999999999\"")));
    write ("long-exponent-named-twice",
           envelope (text.replace ("</PARAMETERS>", "<PARAM id=\"mix\" value=\"-1e-9998999999\"/></PARAMETERS>")));
    // b expands to eight times the ten letters of a, 80 characters in the attribute.
    write ("entity-declarations", envelope ("<!DOCTYPE PARAMETERS [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                            "<PARAMETERS x=\"&b;\"/>"));
    // JUCE's base64 form puts the byte count before the dot: here -1 and two billion, each with
    // only four characters of data.
    write ("base64-attributes",
           envelope (text.replace ("<PARAMETERS>", "<PARAMETERS base64:all=\"-1.AAAA\" base64:big=\"2000000000.AAAA\">")));

    // The editor's size, one attribute of the root: a real one, then sizes that are out of the
    // editor's limits, not numbers, or not sizes at all.
    write ("editor-size", stateWith (
                              [&] (VantrelVorlProcessor& p)
                              {
                                  set (p, ParamIDs::note, 64.0f);
                                  set (p, ParamIDs::chord, 5.0f);
                                  set (p, ParamIDs::feedback, -40.0f);
                                  set (p, ParamIDs::lfoDepth, 33.0f);
                                  set (p, ParamIDs::mix, 80.0f);
                                  set (p, ParamIDs::output, -6.5f);
                                  p.setEditorSize ({ 1200, 800 });
                              }));
    const char* const oddSizes[] = { "99999x1", "0x0", "-1200x800",  "1200x99999999999999999999",    "1e3x8e2", "nanxinf",
                                     "1200",    "x",   "1200x800x3", "\xef\xbc\x91\xef\xbc\x92x800", "" };
    // The index is part of the file name, so a size inserted in the middle renames the seeds after
    // it. fromUTF8 is needed for the entry with bytes outside ASCII. The replace relies on a
    // default root tag without attributes.
    for (int i = 0; i < (int) std::size (oddSizes); ++i)
        write ("editor-size-odd-" + juce::String (i),
               envelope (text.replace ("<PARAMETERS>", "<PARAMETERS editorSize=\"" + juce::String::fromUTF8 (oddSizes[i]) + "\">")));
    // The inner element has the root's name and a size of its own, so a search by name can find
    // the wrong one.
    write ("editor-size-twice", envelope ("<PARAMETERS editorSize=\"1200x800\"><PARAMETERS editorSize=\"9x9\"/></PARAMETERS>"));

    std::cout << "wrote " << count << " seeds to " << dir.getFullPathName() << std::endl;
    return 0;
}
