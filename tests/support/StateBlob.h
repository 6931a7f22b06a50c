#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Builds state blobs the way the plug-in's chunk envelope lays them out: the magic "VC2!", a
// little-endian 32-bit length, the text and a terminating zero. Tests use it to craft states that
// no running plug-in would write.
inline juce::MemoryBlock makeStateBlob (const juce::String& text, std::optional<int> lengthField = {}, bool terminate = true)
{
    const auto utf8 = text.toStdString();
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (lengthField.value_or ((int) utf8.size()));
    out.write (utf8.data(), utf8.size());
    if (terminate)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// The XML text inside a blob, as the envelope's reader takes it.
inline juce::String blobText (const juce::MemoryBlock& blob)
{
    if (blob.getSize() < 9)
        return {};
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4);
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
                                   (int) juce::jmin (length, blob.getSize() - 8));
}
