#include "plugin/StateReader.h"

#include <expat.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

static_assert (std::is_same_v<XML_Char, char>, "expat must hand over UTF-8 text");

namespace
{
    // The framework's envelope: "VC2!" read as a little-endian 32-bit number.
    constexpr juce::uint32 stateMagic = 0x21324356;

    // The XML text of a state blob, as the framework's envelope reader takes it: after the magic
    // and the length field, as many bytes as the length says and the blob holds, up to the first
    // zero byte (the terminator our states end with). Empty when there is no state.
    std::string_view stateText (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
            return {};

        const auto* bytes = static_cast<const char*> (data);
        const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (declared <= 0)
            return {};

        const auto available = (size_t) juce::jmin (sizeInBytes - 8, declared);
        const auto* text = bytes + 8;
        const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
        return { text, zero != nullptr ? (size_t) (zero - text) : available };
    }

    struct ParserDeleter
    {
        void operator() (XML_ParserStruct* parser) const { XML_ParserFree (parser); }
    };

    // The tree under construction while expat reads. A callback that refuses the state stops the
    // parser; expat then reports the document as unreadable.
    struct TreeBuilder
    {
        XML_Parser parser = nullptr;
        juce::ValueTree root;
        std::vector<juce::ValueTree> open; // the elements entered and not yet left, outermost first
        bool refused = false;

        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        void enter (const XML_Char* name, const XML_Char** attributes)
        {
            if ((int) open.size() >= SavedState::deepestNesting)
                return refuse();

            juce::ValueTree element { juce::Identifier (juce::String::fromUTF8 (name)) };

            for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
                element.setProperty (juce::Identifier (juce::String::fromUTF8 (attribute[0])), juce::String::fromUTF8 (attribute[1]),
                                     nullptr);

            if (open.empty())
                root = element;
            else
                open.back().appendChild (element, nullptr);

            open.push_back (element);
        }

        void leave()
        {
            // expat may still report the end of an empty element whose start was refused.
            if (! refused)
                open.pop_back();
        }
    };

    // expat is C: nothing may unwind through it, so a failure to allocate refuses the state.
    void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& builder = *static_cast<TreeBuilder*> (userData);
        try
        {
            builder.enter (name, attributes);
        }
        catch (...)
        {
            builder.refuse();
        }
    }

    void XMLCALL endElement (void* userData, const XML_Char*) { static_cast<TreeBuilder*> (userData)->leave(); }

    void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (userData)->refuse();
    }

    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}

juce::ValueTree SavedState::read (const void* data, int sizeInBytes)
{
    const auto text = stateText (data, sizeInBytes);
    if (text.empty())
        return {};

    // UTF-8 whatever the text's XML declaration says: every state is written as UTF-8, and no other
    // decoder is ever reached.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser { XML_ParserCreate ("UTF-8") };
    if (parser == nullptr)
        return {};

    TreeBuilder builder;
    builder.parser = parser.get();
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);

    const auto status = XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE);

    if (status != XML_STATUS_OK || builder.refused || ! builder.open.empty())
        return {};

    return builder.root;
}

double SavedState::leadingNumber (std::string_view text)
{
    auto* first = text.data();
    auto* last = text.data() + text.size();

    while (first != last && isSpace (*first))
        ++first;

    if (first != last && *first == '+')
        ++first;

    double value = 0.0;
    const auto result = std::from_chars (first, last, value);
    // A number too large or too small for a double is no usable value: the parameter's default.
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();

    return result.ec == std::errc() ? value : 0.0;
}
