/*
 * Reads the factory preset table, reads and rewrites VST 3 preset data, and moves presets into and
 * out of a hosted plug-in. The functions that look inside a preset build on readContainer, which
 * checks its offsets and sizes first; readPresetInfo adds the demand for a plug-in state, and
 * readPresetFile and loadPreset rely on that. presetFolders gives the order in which findPreset
 * searches. Failures come back as an empty optional or false with the reason in `error`, except
 * from withMetaInfo, which returns an empty block.
 */
#include "Presets.h"
#include "PluginHost.h"

#include <cmath>
#include <cstring>
#include <set>

namespace vorl
{
    namespace
    {
        // The columns of the factory table besides the ten parameters.
        const char* const nameColumn = "name";
        const char* const characterColumn = "character";
        const char* const descriptionColumn = "description";

        // Characters no file name on Linux or Windows may hold.
        bool isFileName (const juce::String& name)
        {
            // Spaces at either end are refused, and so are dots: a leading one hides a file on
            // Linux and Windows drops a trailing one.
            return name.isNotEmpty() && ! name.containsAnyOf ("/\\:*?\"<>|") && name == name.trim() && ! name.endsWithChar ('.')
                   && ! name.startsWithChar ('.');
        }

        // The zeros go before the point, which shields the digits in front of it: 20 becomes
        // "20.0000", then "20.", then "20", and 0.5 becomes "0.5".
        juce::String numberText (float value) { return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

        // --- The VST 3 preset container: all numbers little-endian. ---
        constexpr size_t headerSize = 4 + 4 + 32 + 8; // 'VST3', version, class ID, list offset
        // An entry takes 20 bytes and the header 48. They are summed by hand because a struct with
        // the same fields could be padded to a larger size.
        constexpr size_t entrySize = 4 + 8 + 8;       // chunk ID, offset, size

        struct Chunk
        {
            juce::String id;
            // The offset counts from the start of the whole file, not from the end of the header.
            juce::int64 offset, size;
        };

        struct Container
        {
            juce::String classID;
            juce::int64 listOffset = 0;
            std::vector<Chunk> chunks;
        };

        // Each chunk in a returned container lies between the header and the chunk list, so
        // callers may read a chunk's bytes without checking again. A chunk placed behind the list
        // is refused.
        std::optional<Container> readContainer (const juce::MemoryBlock& data, juce::String& error)
        {
            const auto* bytes = static_cast<const char*> (data.getData());
            const auto total = (juce::int64) data.getSize();

            // The length is tested first, so memcmp does not read from data shorter than the four
            // bytes it compares.
            if (total < 4 || std::memcmp (bytes, "VST3", 4) != 0)
            {
                error = "not a VST 3 preset (.vstpreset) file";
                return {};
            }
            if (total < (juce::int64) headerSize)
            {
                error = "a VST 3 preset cut short (its header is incomplete)";
                return {};
            }

            Container c;
            // The class ID is 32 characters of text after the four-byte mark and the four-byte
            // version, which is not examined here.
            c.classID = juce::String (bytes + 8, 32);
            if (! c.classID.containsOnly ("0123456789ABCDEFabcdef"))
            {
                error = "not a VST 3 preset (its class ID is not hexadecimal)";
                return {};
            }
            c.listOffset = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + 40);

            // The 8 bytes leave room for "List" and the entry count, so the smallest file that
            // passes has 56. An offset with its top bit set turns negative in the cast and fails
            // the first test.
            const auto listFits = c.listOffset >= (juce::int64) headerSize && c.listOffset <= total - 8;
            if (! listFits || std::memcmp (bytes + c.listOffset, "List", 4) != 0)
            {
                error = "a VST 3 preset cut short or damaged (no chunk list where its header says)";
                return {};
            }

            const auto count = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + c.listOffset + 4);
            // Dividing the space that is left avoids multiplying a count from the file: with 200
            // bytes and the list at 140, (200 - 140 - 8) / 20 allows two entries.
            if (count < 0 || count > (total - c.listOffset - 8) / (juce::int64) entrySize)
            {
                error = "a VST 3 preset cut short or damaged (its chunk list runs past the end)";
                return {};
            }

            for (juce::int64 i = 0; i < count; ++i)
            {
                const auto* entry = bytes + c.listOffset + 8 + i * (juce::int64) entrySize;
                Chunk chunk { juce::String (entry, 4), (juce::int64) juce::ByteOrder::littleEndianInt64 (entry + 4),
                              (juce::int64) juce::ByteOrder::littleEndianInt64 (entry + 12) };
                // The size is compared with a difference because offset + size could overflow. The
                // offset is known by then not to pass the list, so the difference is not negative:
                // with the list at 140, a chunk at 100 may hold up to 40 bytes.
                if (chunk.offset < (juce::int64) headerSize || chunk.size < 0 || chunk.offset > c.listOffset
                    || chunk.size > c.listOffset - chunk.offset)
                {
                    error = "a VST 3 preset cut short or damaged (chunk '" + chunk.id + "' lies outside the file)";
                    return {};
                }
                c.chunks.push_back (chunk);
            }
            return c;
        }

        // Returns the first chunk with this ID, or null. The pointer leads into `c` and must not
        // outlive it.
        const Chunk* findChunk (const Container& c, const char* id)
        {
            for (const auto& chunk : c.chunks)
                if (chunk.id == id)
                    return &chunk;
            return nullptr;
        }

        // An attribute's value from the metadata's <Attr id="..." value="..."/> elements.
        juce::String metaAttribute (const juce::XmlElement* meta, const char* id)
        {
            // A null element is accepted, so metadata that could not be parsed gives empty
            // attributes rather than an error.
            if (meta != nullptr)
                for (auto* attr : meta->getChildWithTagNameIterator ("Attr"))
                    if (attr->getStringAttribute ("id") == id)
                        return attr->getStringAttribute ("value");
            return {};
        }

        juce::String presetSubfolder() { return juce::String::fromUTF8 (VORL_PRESET_SUBFOLDER); }
    }

    // Stops at the first mistake and returns no rows at all, with the file name and line in
    // `error`. Rows that are returned have a usable, unique name, a character, a description and a
    // value for each parameter.
    std::optional<std::vector<PresetRow>> readPresetTable (const juce::File& table, juce::String& error)
    {
        juce::StringArray lines;
        if (! table.existsAsFile())
        {
            error = table.getFullPathName() + ": no such file";
            return {};
        }
        lines.addLines (table.loadFileAsString());

        std::vector<PresetRow> rows;
        juce::StringArray columns;
        std::set<juce::String> names;

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto line = lines[i].trim();
            // Counts from 1 over all lines of the file, including the blank lines and comments
            // that are skipped, so it agrees with an editor.
            const auto where = table.getFileName() + ":" + juce::String (i + 1) + ": ";
            if (line.isEmpty() || line.startsWithChar ('#'))
                continue;

            juce::StringArray fields;
            // Nothing between two bars still makes a field, so a value left out does not shift the
            // ones after it into the wrong columns.
            fields.addTokens (line, "|", "");
            fields.trim();

            if (columns.isEmpty())
            {
                // The first line that is not a comment names the columns.
                columns = fields;
                // Columns may stand in any order, since rows look them up by name. Checking both
                // ways, for unknown and for missing ones, means the lookups below cannot come back
                // empty-handed.
                juce::StringArray needed { nameColumn, characterColumn, descriptionColumn };
                for (const auto& p : ParameterSpec::parameters)
                    needed.add (toString (p.id));
                for (const auto& column : columns)
                    if (! needed.contains (column))
                    {
                        error = where + "unknown column '" + column + "' (the columns are: " + needed.joinIntoString (", ") + ")";
                        return {};
                    }
                for (const auto& column : needed)
                    if (! columns.contains (column))
                    {
                        error = where + "the column '" + column + "' is missing";
                        return {};
                    }
                continue;
            }

            // With as many fields as columns, each column index is also a valid field index.
            if (fields.size() != columns.size())
            {
                error = where + "has " + juce::String (fields.size()) + " fields, the header " + juce::String (columns.size());
                return {};
            }

            PresetRow row;
            row.line = i + 1;
            row.name = fields[columns.indexOf (nameColumn)];
            row.character = fields[columns.indexOf (characterColumn)];
            row.description = fields[columns.indexOf (descriptionColumn)];

            if (! isFileName (row.name))
            {
                error = where + "the name '" + row.name + "' cannot be a file name";
                return {};
            }
            // Compared in lower case, because names that differ only in case would be the same
            // file on Windows and findPreset ignores case as well.
            if (! names.insert (row.name.toLowerCase()).second)
            {
                error = where + "the name '" + row.name + "' is used twice";
                return {};
            }
            if (row.character.isEmpty() || row.description.isEmpty())
            {
                error = where + "'" + row.name + "' needs a character and a description";
                return {};
            }

            // Goes by the parameter table, not by the columns, so settings and values have the
            // same order however the file is arranged.
            for (size_t p = 0; p < ParameterSpec::count; ++p)
            {
                const auto& param = ParameterSpec::parameters[p];
                const auto id = toString (param.id);
                const auto text = fields[columns.indexOf (id)];
                juce::String settingError;
                auto setting = parseSetting (id + "=" + text, settingError);
                if (! setting)
                {
                    error = where + settingError;
                    return {};
                }

                // A value between the parameter's steps would be saved as a neighbour: the table
                // must say what the preset holds.
                const auto range = rangeOf (param);
                // Mapping the normalised value back and snapping it gives the value the plug-in
                // would read from the preset.
                const auto plain = range.snapToLegalValue (range.convertFrom0to1 (setting->normalised));
                // Only a parameter of this kind has a number in its field that can be compared
                // with the snapped value.
                if (param.kind == ParameterSpec::Kind::number)
                {
                    const auto given = parseNumber (text);
                    // Allows for float rounding: 0.0001 up to a size of 1, in proportion above it,
                    // so 440 may be off by 0.044. With steps of 1, a given 2.4 snaps to 2, misses
                    // by 0.4 and is refused.
                    if (! given || std::abs (*given - (double) plain) > 1.0e-4 * juce::jmax (1.0, std::abs (*given)))
                    {
                        error =
                            where + id + ": " + text + " lies between the parameter's steps (the nearest is " + numberText (plain) + ")";
                        return {};
                    }
                }

                row.settings.push_back (*setting);
                row.values[p] = plain;
            }

            rows.push_back (std::move (row));
        }

        // A table with only a header, or only comments, counts as a mistake and not as an empty
        // bank.
        if (rows.empty())
        {
            error = table.getFileName() + ": no presets";
            return {};
        }
        return rows;
    }

    // The "Comp" chunk with the plug-in's state is required; the "Info" chunk is optional, and
    // without it the name and character stay empty.
    std::optional<PresetInfo> readPresetInfo (const juce::MemoryBlock& data, juce::String& error)
    {
        const auto container = readContainer (data, error);
        if (! container)
            return {};

        if (findChunk (*container, "Comp") == nullptr)
        {
            error = "a VST 3 preset without a plug-in state";
            return {};
        }

        PresetInfo info;
        // Put into one case so that loadPreset can compare two IDs as plain text, whichever case
        // each was written in.
        info.classID = container->classID.toUpperCase();
        if (const auto* meta = findChunk (*container, "Info"))
        {
            // readContainer has already checked that this offset and size stay inside the data.
            const auto xml = juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + meta->offset, (int) meta->size);
            const auto parsed = juce::parseXML (xml);
            info.name = metaAttribute (parsed.get(), "Name");
            info.character = metaAttribute (parsed.get(), "MusicalCharacter");
        }
        return info;
    }

    // Builds the XML that withMetaInfo stores in the "Info" chunk; the "Name" and
    // "MusicalCharacter" entries are the ones readPresetInfo reads back.
    juce::String presetMetaInfo (const juce::String& pluginName, const juce::String& category, const juce::String& name,
                                 const juce::String& character)
    {
        juce::XmlElement meta ("MetaInfo");
        auto add = [&meta] (const char* id, const juce::String& value, bool writeProtected)
        {
            auto* attr = meta.createNewChildElement ("Attr");
            attr->setAttribute ("id", id);
            attr->setAttribute ("value", value);
            attr->setAttribute ("type", "string");
            attr->setAttribute ("flags", writeProtected ? "writeProtected" : "");
        };
        add ("MediaType", "VstPreset", true);
        add ("PlugInName", pluginName, true);
        add ("PlugInCategory", category, true);
        add ("Name", name, true);
        // The character is the one entry that is not marked as write-protected.
        add ("MusicalCharacter", character, false);
        // One attribute per line, Unix line ends, the same on every system.
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";
        format.lineWrapLength = 1000;
        return meta.toString (format);
    }

    // Returns a copy with new metadata, or an empty block if `preset` is not a valid container;
    // the reason is dropped, so the caller has to check for the empty block.
    juce::MemoryBlock withMetaInfo (const juce::MemoryBlock& preset, const juce::String& xml)
    {
        juce::String error;
        const auto container = readContainer (preset, error);
        if (! container)
            return {};

        // The chunks' data stay where they are; the metadata goes after the last of them (in
        // place of an earlier one) and a new chunk list after it.
        juce::int64 end = (juce::int64) headerSize;
        std::vector<Chunk> kept;
        // Chunks need not be listed in file order, so the furthest end is sought, not that of the
        // last entry. With chunks at 48 to 148 and 148 to 168, the end is 168. Old metadata behind
        // that point is cut off; between other chunks its bytes remain but are no longer listed.
        for (const auto& chunk : container->chunks)
            if (chunk.id != "Info")
            {
                kept.push_back (chunk);
                end = juce::jmax (end, chunk.offset + chunk.size);
            }

        juce::MemoryOutputStream out;
        out.write (preset.getData(), (size_t) end);
        const auto text = xml.toUTF8();
        const auto infoOffset = (juce::int64) out.getPosition();
        // sizeInBytes counts the closing zero, which does not belong in the file. With the end at
        // 168 and 200 bytes of text, the metadata starts at 168 and the list at 368.
        out.write (text.getAddress(), text.sizeInBytes() - 1);
        kept.push_back ({ "Info", infoOffset, (juce::int64) (text.sizeInBytes() - 1) });

        const auto listOffset = (juce::int64) out.getPosition();
        // The stream's writeInt and writeInt64 write little-endian on every system, as the
        // container requires.
        out.write ("List", 4);
        out.writeInt ((int) kept.size());
        for (const auto& chunk : kept)
        {
            out.write (chunk.id.toRawUTF8(), 4);
            out.writeInt64 (chunk.offset);
            out.writeInt64 (chunk.size);
        }

        // The header's last field: where the list now starts.
        auto result = out.getMemoryBlock();
        const auto offsetLE = juce::ByteOrder::swapIfBigEndian ((juce::uint64) listOffset);
        // Bytes 40 to 47 were copied with the old header and still hold the old list's place, so
        // they are overwritten once the new one is known.
        std::memcpy (static_cast<char*> (result.getData()) + 40, &offsetLE, 8);
        return result;
    }

    // The instance calls the visitor back with its VST 3 client during getExtensions. An instance
    // that is not a VST 3 plug-in makes no such call, and the block stays empty.
    juce::MemoryBlock presetOf (juce::AudioPluginInstance& instance)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
            juce::MemoryBlock preset;
        } visitor;
        instance.getExtensions (visitor);
        return visitor.preset;
    }

    // The preset is checked, then its class compared with the plug-in's, and only then is it
    // applied, so a preset refused by these checks does not reach the plug-in's state.
    bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset, juce::String& error)
    {
        const auto info = readPresetInfo (preset, error);
        if (! info)
            return false;

        // The loaded plug-in's class, from the header of a preset of its own.
        const auto own = presetOf (instance);
        juce::String ownError;
        // Reading the plug-in's own preset the same way gives both class IDs in the same form.
        const auto ownInfo = readPresetInfo (own, ownError);
        if (! ownInfo)
        {
            error = "the plug-in could not write a preset of its own (" + ownError + ")";
            return false;
        }
        if (ownInfo->classID != info->classID)
        {
            error = "a preset of another plug-in (class " + info->classID + "), not of " + instance.getName();
            return false;
        }

        struct Visitor : juce::ExtensionsVisitor
        {
            explicit Visitor (const juce::MemoryBlock& p) : preset (p) {}
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (preset); }
            // A reference is enough, as the visitor is used only within this call.
            const juce::MemoryBlock& preset;
            // Stays false when visitVST3Client is not called, which is then reported like a
            // refusal.
            bool loaded = false;
        } visitor (preset);
        instance.getExtensions (visitor);

        if (! visitor.loaded)
            error = "the plug-in did not accept the preset";
        return visitor.loaded;
    }

    // The user's folder comes first, so findPreset prefers a user's preset to a factory one of the
    // same name. The folders are not checked for existence.
    std::vector<PresetFolder> presetFolders()
    {
        std::vector<PresetFolder> folders;
        const auto sub = presetSubfolder();
        auto add = [&folders] (const juce::File& folder, bool factory)
        {
            // The bank beside an installed program can be one of the system folders already added;
            // listing it twice would show its presets twice. The first entry stays, with its
            // factory flag.
            for (const auto& known : folders)
                if (known.folder == folder)
                    return;
            folders.push_back ({ folder, factory });
        };

#if JUCE_WINDOWS
        add (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VST3 Presets").getChildFile (sub), false);
        add (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("VST3 Presets").getChildFile (sub),
             true);
#else
        add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets").getChildFile (sub), false);
        add (juce::File ("/usr/share/vst3/presets").getChildFile (sub), true);
        add (juce::File ("/usr/local/share/vst3/presets").getChildFile (sub), true);
#endif

        // Beside the program: inside a build tree the bank that tree made, else the bank installed
        // with it (a prefix other than the system's).
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        for (auto dir = program.getParentDirectory(); ! dir.isRoot(); dir = dir.getParentDirectory())
            if (dir.getChildFile ("CMakeCache.txt").existsAsFile())
            {
                // An empty path means there is no built bank to add. The early return then leaves
                // out the installed bank, while the user and system folders stay in the list.
                if (const juce::String built = juce::String::fromUTF8 (VORL_BUILT_PRESETS); built.isNotEmpty())
                    add (dir.getChildFile (built), true);
                return folders;
            }
        add (program.getParentDirectory().getChildFile (juce::String::fromUTF8 (VORL_INSTALLED_PRESETS)), true);
        return folders;
    }

    // What is returned has passed readPresetInfo, so it is a well-formed container with a plug-in
    // state; whether it belongs to this plug-in is left to loadPreset.
    std::optional<juce::MemoryBlock> readPresetFile (const juce::File& file, juce::String& error)
    {
        juce::MemoryBlock data;
        if (! file.existsAsFile() || ! file.loadFileAsData (data))
        {
            error = "cannot read " + file.getFullPathName();
            return {};
        }
        // Kept apart from `error` so that the file's path can be put in front of it.
        juce::String why;
        if (! readPresetInfo (data, why))
        {
            error = file.getFullPathName() + ": " + why;
            return {};
        }
        return data;
    }

    std::optional<juce::File> findPreset (const juce::String& nameOrFile, juce::String& error)
    {
        const auto asFile = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
        // An argument with the extension or a slash is a path and is not looked up by name:
        // "Pad.vstpreset" means a file in the working directory, "Pad" a preset in the folders.
        if (nameOrFile.endsWithIgnoreCase (".vstpreset") || nameOrFile.containsAnyOf ("/\\"))
        {
            if (asFile.existsAsFile())
                return asFile;
            error = "no preset file " + asFile.getFullPathName();
            return {};
        }

        // The first match in folder order wins. Subfolders are not searched, so a preset has to
        // lie directly in one of the folders.
        for (const auto& folder : presetFolders())
            for (const auto& file : folder.folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
                if (file.getFileNameWithoutExtension().equalsIgnoreCase (nameOrFile))
                    return file;

        error = "no preset named '" + nameOrFile + "' in the preset folders (vorl presets lists them)";
        return {};
    }
}
