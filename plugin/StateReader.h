#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string_view>

// Reads a saved state that came from outside the plug-in: a project file, a preset, a host's undo
// history; any of them may be damaged on disk or crafted.
//
// The XML text is parsed by expat, never by the framework's own XML parser, which hangs forever on
// some inputs (malformed tags; a processing instruction followed by text, which is well-formed),
// reads past its buffer on broken UTF-8 and recurses once per nesting level. expat is a conforming
// parser that its maintainers fuzz continuously, and it is a library JUCE builds already carry:
// JUCE 8 links fontconfig, which links libexpat.so.1, so there the bundle needs nothing new; with
// Debian's JUCE 7.0.5 (no fontconfig) libexpat.so.1 is the one library the bundle adds.
//
// expat refuses everything that is not well-formed UTF-8 XML: bytes that are not UTF-8 or are
// overlong forms, unmatched or malformed tags, malformed or undefined references, an attribute
// named twice, text outside the root element. What it does not check, and the restore needs, is
// checked here, each for the fault named:
// - The envelope ("VC2!", a little-endian length, the text, a zero byte) is read as the framework
//   reads its own: a length of zero or less means no state, a length beyond the data means the
//   data that is there, and the text ends at the first zero byte. States saved by any earlier
//   version keep loading.
// - No document type declaration. No state has one; refusing it keeps entity definitions, and the
//   expansion of one entity into millions of characters, out of the reader altogether.
// - Elements nest at most `deepestNesting` deep (ours nest two). expat itself does not recurse, but
//   the value tree frees its children, and the framework's XML writer saves them, recursively: a
//   project nesting 200 000 elements would overflow the stack of whichever host thread restores
//   or saves it.
// - Attribute values stay text, names and all. The framework's own conversion decodes attributes
//   named "base64:..." into binary data and trusts the length written in front of the data, so
//   base64:x="-1.A" asks for an allocation of the whole address space.
// - leadingNumber reads the numbers, because the framework's number parser overflows a signed
//   integer on long exponents ("1e9999999999") and depends on the host's locale.
namespace SavedState
{
    // No state of ours nests deeper than PARAMETERS > PARAM; the limit leaves room for a future layout.
    constexpr int deepestNesting = 16;

    // The value tree in a state blob: one element per XML element (the tag is its type, every
    // attribute a text property; character data, comments and processing instructions are left
    // out), or an invalid tree when the blob is no readable state.
    juce::ValueTree read (const void* data, int sizeInBytes);

    // The leading decimal number of a state value, whatever the locale: optional whitespace and
    // '+', then what std::from_chars reads ("63abc" is 63, "abc" is 0). NaN for a number no double
    // can hold, so that the caller treats it as missing.
    double leadingNumber (std::string_view text);
}
