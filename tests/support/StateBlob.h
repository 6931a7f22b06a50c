#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <set>

// Builds state blobs the way the plug-in's chunk envelope lays them out: the magic "VC2!", a
// little-endian 32-bit length, the text and a terminating zero. Tests use it to craft states that
// no running plug-in would write; the bytes need not be UTF-8.
inline juce::MemoryBlock makeStateBlobOfBytes (const std::string& bytes, std::optional<int> lengthField = {}, bool terminate = true)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (lengthField.value_or ((int) bytes.size()));
    out.write (bytes.data(), bytes.size());
    if (terminate)
        out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock makeStateBlob (const juce::String& text, std::optional<int> lengthField = {}, bool terminate = true)
{
    return makeStateBlobOfBytes (text.toStdString(), lengthField, terminate);
}

// The XML text inside a blob, as the envelope's reader takes it.
inline juce::String blobText (const juce::MemoryBlock& blob)
{
    if (blob.getSize() < 9)
        return {};
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4);
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) juce::jmin (length, blob.getSize() - 8));
}

// What a state blob written by the plug-in holds, whatever the order of its elements: the root's tag
// and attributes, then each child element as single-line XML. Two saves of the same parameter tree
// compare equal although a restore may have put the children in another order.
inline std::multiset<juce::String> stateContent (const juce::MemoryBlock& blob)
{
    std::multiset<juce::String> content;
    auto xml = juce::parseXML (blobText (blob));
    if (xml == nullptr)
        return content;

    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    for (auto* child : xml->getChildIterator())
        content.insert (child->toString (format));
    xml->deleteAllChildElements();
    content.insert ("root " + xml->toString (format));
    return content;
}
