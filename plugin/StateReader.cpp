#include "plugin/StateReader.h"

#include <expat.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

// std::from_chars for double where the C++ library has it (libstdc++ 11 and newer, Microsoft's);
// libc++ before 20 lacks it, and the clang and libc++ build in CI tests the portable reader.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define VORL_NUMBERS_BY_FROM_CHARS 1
#else
#define VORL_NUMBERS_BY_FROM_CHARS 0
#endif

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

#if ! VORL_NUMBERS_BY_FROM_CHARS
    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // Whether `text` starts with `word` (given in lower case), in any case.
    bool startsWithWord (std::string_view text, std::string_view word)
    {
        if (text.size() < word.size())
            return false;

        for (size_t i = 0; i < word.size(); ++i)
            if ((text[i] | 0x20) != word[i])
                return false;

        return true;
    }

    // What std::from_chars reads as a double in its general format: an optional '-', then "inf",
    // "infinity" or "nan" in any case, or decimal digits with an optional '.' and an exponent that
    // counts only when it has a digit ("1e+" reads as 1); 0 when nothing is readable. Only the value
    // is wanted, not where the number ends, so a word is known by its first three letters.
    //
    // The decimal prefix is converted by a string stream in the classic locale: standard C++ alone,
    // so it builds alike on every system (strtod_l is spelled differently on each), and the stream's
    // locale is its own, so neither the global C or C++ locale nor another thread changing them is
    // involved. The libraries underneath convert with strtod in the "C" locale, correctly rounded.
    // Out of range as libstdc++'s from_chars has it: a magnitude beyond the largest double, or a
    // nonzero number that rounds to zero, gives NaN; one that rounds to a subnormal reads as that
    // subnormal (the standard leaves underflow open, so other libraries' from_chars may differ there).
    double readNumber (std::string_view text)
    {
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        const auto negative = ! text.empty() && text.front() == '-';
        const auto body = text.substr (negative ? 1 : 0);

        if (startsWithWord (body, "inf"))
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

        if (startsWithWord (body, "nan"))
            return std::copysign (nan, negative ? -1.0 : 1.0);

        size_t end = 0, digits = 0;
        auto nonzero = false;
        auto skipDigits = [&]
        {
            for (; end < body.size() && isDigit (body[end]); ++end, ++digits)
                nonzero = nonzero || body[end] != '0';
        };

        skipDigits();
        if (end < body.size() && body[end] == '.')
        {
            ++end;
            skipDigits();
        }

        if (digits == 0)
            return 0.0;

        if (end < body.size() && (body[end] | 0x20) == 'e')
        {
            auto exponent = end + 1;
            if (exponent < body.size() && (body[exponent] == '+' || body[exponent] == '-'))
                ++exponent;

            if (exponent < body.size() && isDigit (body[exponent]))
            {
                end = exponent;
                while (end < body.size() && isDigit (body[end]))
                    ++end;
            }
        }

        try
        {
            std::istringstream stream (std::string (text.substr (0, text.size() - body.size() + end)));
            stream.imbue (std::locale::classic());
            auto value = 0.0;
            stream >> value;

            // On overflow libstdc++'s stream gives the largest double and fails, libc++'s gives
            // infinity; on underflow libc++'s fails too, with the value strtod rounded to.
            if (std::isinf (value) || (stream.fail() && std::abs (value) >= std::numeric_limits<double>::min())
                || (value == 0.0 && nonzero))
                return nan;

            return value;
        }
        catch (...)
        {
            return nan;
        }
    }
#endif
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
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);

    if (! text.empty() && text.front() == '+')
        text.remove_prefix (1);

#if VORL_NUMBERS_BY_FROM_CHARS
    double value = 0.0;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), value);
    // A number too large or too small for a double is no usable value: the parameter's default.
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();

    return result.ec == std::errc() ? value : 0.0;
#else
    return readNumber (text);
#endif
}
