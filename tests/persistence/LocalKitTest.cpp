// Local kits: eight sample files named by a JSON file in their folder, loaded all or nothing.
#include "persistence/LocalKit.h"
#include "InstrumentState.h"
#include "engine/PadSettings.h"
#include "persistence/SampleFiles.h"
#include "support/OggVorbisCrafting.h"

namespace
{
using namespace persistencetest;

const juce::String notFound = "Local kit not found or too large.";
const juce::String unrecognised = "Unrecognized local kit format.";
const juce::String notEightPads = "A kit must contain eight pads.";
const juce::String notRelative = "Kit files must use relative paths.";
const juce::String outside = "Sample is outside the local library.";
const juce::String unreadable = "Sample not found or unreadable: ";
const juce::String badSize = "Invalid sample size or duration.";
const juce::String readFailed = "Unable to read audio: ";

// A library folder with the kit's samples; the target instrument is distinct and playing.
class LocalKit : public testing::Test
{
public:
    // The eight entries s0.wav .. s7.wav, with `entry` replacing entry `index` when given.
    static juce::String kitText (int index = -1, const juce::String& entry = {})
    {
        juce::StringArray entries;
        for (int i = 0; i < 8; ++i)
            entries.add (i == index ? entry : "{ \"file\": \"s" + juce::String (i) + ".wav\" }");
        return "{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"pads\": [ " +
               entries.joinIntoString (", ") + " ] }";
    }

protected:
    LocalKit()
    {
        makeDistinct (processor);
        library.createDirectory();
        for (int i = 0; i < 8; ++i)
            writeSample ("s" + juce::String (i) + ".wav", 1 + i % 2, 300 + 10 * i);
        writeSample ("drums/snare.wav", 2, 400);
        writeSample ("kick.wav", 1, 100, temp.folder); // beside the library, not in it
    }

    void writeSample (const juce::String& path, int channels, int frames, juce::File folder = {})
    {
        const auto file = (folder == juce::File() ? library : folder).getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (
            fixtures::writeAudio (file, path.endsWith (".flac") ? "FLAC" : "WAV", channels, frames, 44100.0));
    }

    bool load (const juce::String& text)
    {
        kit.replaceWithText (text);
        return loadKit();
    }

    bool loadKit()
    {
        before = snapshot (processor);
        error = "previous";
        return localKit::load (processor, kit, error);
    }

    void expectRefused (const juce::String& message)
    {
        EXPECT_EQ (error, message);
        EXPECT_EQ (snapshot (processor), before);
    }

    fixtures::TempFolder temp;
    juce::File library = temp.file ("library");
    juce::File kit = library.getChildFile ("my.tsrokit");
    Processor processor;
    std::map<std::string, std::string> before;
    juce::String error;
};

TEST_F (LocalKit, InstallsEightSamplesWithDefaultSettings)
{
    processor.playing = true;
    processor.stopRequested = false;
    ASSERT_TRUE (load (kitText())) << error;
    EXPECT_EQ (error, "");

    auto after = snapshot (processor);
    for (int i = 0; i < 8; ++i)
    {
        const auto sample = processor.padSample (i);
        EXPECT_EQ (sample->name, "s" + juce::String (i));
        EXPECT_EQ (sample->buffers[0].getNumChannels(), 1 + i % 2);
        EXPECT_EQ (sample->buffers[0].getNumSamples(), 300 + 10 * i);
        EXPECT_EQ (sample->rates[0], 44100.0);

        const auto& pad = processor.pads[(size_t)i];
        EXPECT_EQ (pad.rate.load(), 0);
        EXPECT_EQ (pad.chokeGroup.load(), 0) << "a kit without groups cuts nothing";
        EXPECT_EQ (pad.level.load(), 1.0f);
        EXPECT_EQ (pad.releaseMs.load(), 80.0f);
        EXPECT_FALSE (pad.mute.load());
        EXPECT_FALSE (pad.solo.load());
        EXPECT_FALSE (pad.reverse.load());
        const auto key = "pad" + std::to_string (i) + ".pattern";
        EXPECT_EQ (after[key], before[key]);
    }
    EXPECT_TRUE (processor.stopRequested.load());
    EXPECT_EQ (processor.resetPads.load(), 0xffu);
    EXPECT_TRUE (processor.playing.load()) << "the pattern keeps playing";
    EXPECT_EQ (after["parameter.tempo"], before["parameter.tempo"]);
}

TEST_F (LocalKit, TakesSubfoldersNamesAndOneFileForManyPads)
{
    juce::StringArray entries{ "{ \"file\": \"drums/snare.wav\", \"name\": \"Snare\" }",
                               "{ \"file\": \"./drums/../s1.wav\", \"name\": \"\" }",
                               "{ \"file\": \"drums/snare.wav\", \"name\": \"" +
                                   juce::String::repeatedString ("n", 100) + "\" }" };
    for (int i = 3; i < 8; ++i)
        entries.add ("{ \"file\": \"drums/snare.wav\" }");
    ASSERT_TRUE (
        load ("{ \"format\": \"tessaro-local-kit\", \"version\": \"1\", \"extra\": [1, 2], \"pads\": [ " +
              entries.joinIntoString (", ") + " ] }"))
        << error;

    EXPECT_EQ (processor.padSample (0)->name, "Snare");
    EXPECT_EQ (processor.padSample (1)->name, "s1");
    EXPECT_EQ (processor.padSample (2)->name, juce::String::repeatedString ("n", 80));
    EXPECT_EQ (processor.padSample (3)->name, "snare");
    for (int i = 3; i < 8; ++i)
    {
        EXPECT_EQ (processor.padSample (i)->buffers[0].getNumChannels(), 2);
        EXPECT_EQ (processor.padSample (i)->buffers[0].getNumSamples(), 400);
        EXPECT_EQ (processor.padSample (i)->buffers[0].getSample (1, 99),
                   processor.padSample (0)->buffers[0].getSample (1, 99));
    }
}

// A pad's optional "chokeGroup" or "output" as the kit writes it (nothing: no key), and the value
// the pad gets.
struct KitGroupCase
{
    const char* label;
    const char* stored;
    int expected;
    const char* key = "chokeGroup";
};

std::ostream& operator<< (std::ostream& os, const KitGroupCase& c)
{
    return os << c.label;
}

class KitChokeGroups : public LocalKit, public testing::WithParamInterface<KitGroupCase>
{
};

TEST_P (KitChokeGroups, AreReadWhereGivenAndLimited)
{
    const auto& c = GetParam();
    const juce::String extra = c.stored == nullptr
                                   ? juce::String()
                                   : ", \"" + juce::String (c.key) + "\": " + juce::String (c.stored);
    ASSERT_TRUE (load (kitText (2, "{ \"file\": \"s2.wav\"" + extra + " }"))) << error;
    const auto& setting =
        *std::find_if (padsettings::table.begin(), padsettings::table.end(),
                       [&] (const padsettings::Setting& s) { return juce::String (s.key) == c.key; });
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (setting.load (processor.pads[(size_t)i]), i == 2 ? c.expected : 0) << "pad " << i;
}

INSTANTIATE_TEST_SUITE_P (Values, KitChokeGroups,
                          testing::Values (KitGroupCase{ "missingIsNone", nullptr, 0 },
                                           KitGroupCase{ "one", "1", 1 }, KitGroupCase{ "eight", "8", 8 },
                                           KitGroupCase{ "nineIsEight", "9", 8 },
                                           KitGroupCase{ "minusOneIsNone", "-1", 0 },
                                           KitGroupCase{ "fractionIsTruncated", "2.7", 2 },
                                           KitGroupCase{ "numberAsTextIsRead", "\"4\"", 4 },
                                           KitGroupCase{ "wordIsNone", "\"hat\"", 0 },
                                           KitGroupCase{ "nullIsNone", "null", 0 },
                                           KitGroupCase{ "outputMissingIsMain", nullptr, 0, "output" },
                                           KitGroupCase{ "outputOwn", "1", 1, "output" },
                                           KitGroupCase{ "outputTwoIsOwn", "2", 1, "output" },
                                           KitGroupCase{ "outputMinusOneIsMain", "-1", 0, "output" },
                                           KitGroupCase{ "outputWordIsMain", "\"own\"", 0, "output" }),
                          labelOf);

TEST_F (LocalKit, ReadsSingleQuotedValuesAndBracketsInsideStrings)
{
    // The parser takes single-quoted values too; brackets, quotes and minus signs inside strings
    // are text, not structure.
    const auto text = kitText (0, "{ \"file\": 's0.wav', \"name\": '\"Big\" [kick] {1} \\' -' }")
                          .replace ("\"s1.wav\" }", "\"s1.wav\", \"name\": \"]]]]}}}}'-\" }");
    ASSERT_TRUE (load (text)) << error;
    EXPECT_EQ (processor.padSample (0)->name, "\"Big\" [kick] {1} ' -");
    EXPECT_EQ (processor.padSample (1)->name, "]]]]}}}}'-");
}

TEST_F (LocalKit, RefusesLinksThatLeadOutOfTheLibrary)
{
    const auto outsideFile = temp.folder.getChildFile ("kick.wav");
    ASSERT_TRUE (outsideFile.createSymbolicLink (library.getChildFile ("linked.wav"), true));
    ASSERT_TRUE (temp.folder.createSymbolicLink (library.getChildFile ("elsewhere"), true));

    for (const auto* entry : { "{ \"file\": \"linked.wav\" }", "{ \"file\": \"elsewhere/kick.wav\" }" })
    {
        SCOPED_TRACE (entry);
        EXPECT_FALSE (load (kitText (5, entry)));
        expectRefused (outside);
    }
}

TEST_F (LocalKit, FollowsLinksThatStayInsideTheLibrary)
{
    ASSERT_TRUE (
        library.getChildFile ("s3.wav").createSymbolicLink (library.getChildFile ("alias.wav"), true));
    const auto linkedLibrary = temp.file ("linked-library");
    ASSERT_TRUE (library.createSymbolicLink (linkedLibrary, true));
    linkedLibrary.getChildFile ("my.tsrokit").replaceWithText (kitText (5, "{ \"file\": \"alias.wav\" }"));

    kit = linkedLibrary.getChildFile ("my.tsrokit");
    ASSERT_TRUE (loadKit()) << error;
    EXPECT_EQ (processor.padSample (5)->name, "alias");
    EXPECT_EQ (processor.padSample (5)->buffers[0].getNumSamples(), 330);
}

TEST_F (LocalKit, UsesALongFileNameUncut)
{
    const auto longName = juce::String::repeatedString ("f", 100);
    writeSample (longName + ".wav", 1, 50);
    ASSERT_TRUE (load (kitText (4, "{ \"file\": \"" + longName + ".wav\" }"))) << error;
    EXPECT_EQ (processor.padSample (4)->name, longName);
}

TEST_F (LocalKit, ReadsAKitOfExactly65536Bytes)
{
    auto text = kitText();
    text += juce::String::repeatedString (" ", 65536 - text.getNumBytesAsUTF8());
    EXPECT_TRUE (load (text)) << error;
}

TEST_F (LocalKit, RefusesAKitOf65537Bytes)
{
    auto text = kitText();
    text += juce::String::repeatedString (" ", 65537 - text.getNumBytesAsUTF8());
    EXPECT_FALSE (load (text));
    expectRefused (notFound);
}

TEST_F (LocalKit, RefusesAMissingKitOrAFolder)
{
    EXPECT_FALSE (loadKit());
    expectRefused (notFound);
    kit.createDirectory();
    EXPECT_FALSE (loadKit());
    expectRefused (notFound);
}

TEST_F (LocalKit, AcceptsExactly120SecondsAndRefusesOneFrameMore)
{
    ASSERT_TRUE (fixtures::writeAudio (library.getChildFile ("long.wav"), "WAV", 1, 120 * 1000, 1000.0, 8));
    ASSERT_TRUE (
        fixtures::writeAudio (library.getChildFile ("longer.wav"), "WAV", 1, 120 * 1000 + 1, 1000.0, 8));
    EXPECT_TRUE (load (kitText (3, "{ \"file\": \"long.wav\" }"))) << error;
    EXPECT_FALSE (load (kitText (3, "{ \"file\": \"longer.wav\" }")));
    expectRefused (badSize);
}

TEST_F (LocalKit, RefusesASampleFileAbove30MiB)
{
    // 16-bit stereo at 192 kHz: 31,457,280 bytes of data take 40.96 seconds.
    ASSERT_TRUE (fixtures::writeAudio (library.getChildFile ("big.wav"), "WAV", 2, 31457280 / 4, 192000.0));
    EXPECT_FALSE (load (kitText (2, "{ \"file\": \"big.wav\" }")));
    expectRefused (badSize);
}

struct KitCase
{
    const char* label;
    juce::String text;
    juce::String message;
};

std::ostream& operator<< (std::ostream& os, const KitCase& c)
{
    return os << c.label;
}

class RefusedKits : public LocalKit, public testing::WithParamInterface<KitCase>
{
};

TEST_P (RefusedKits, ChangeNothingAndSayWhy)
{
    // The entries before the failing one are valid, so they must have been staged and dropped.
    EXPECT_FALSE (load (GetParam().text));
    expectRefused (GetParam().message);
}

const auto entry5 = [] (const juce::String& entry) { return LocalKit::kitText (5, entry); };
// A kit whose "name" value is `value`, followed by 60,000 opening brackets.
const auto deepAfter = [] (const juce::String& value)
{
    return "{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"name\": [ " + value + ", " +
           juce::String::repeatedString ("[", 60000);
};

INSTANTIATE_TEST_SUITE_P (
    Causes, RefusedKits,
    testing::Values (
        KitCase{ "notJson", "this is not json", unrecognised },
        KitCase{ "anArray", "[1, 2, 3]", unrecognised },
        KitCase{ "formatInOtherCase", LocalKit::kitText().replace ("tessaro-local-kit", "Tessaro-Local-Kit"),
                 unrecognised },
        KitCase{ "versionTwo", LocalKit::kitText().replace ("\"version\": 1", "\"version\": 2"),
                 unrecognised },
        KitCase{ "versionMissing", LocalKit::kitText().replace ("\"version\": 1,", ""), unrecognised },
        KitCase{ "versionHuge", LocalKit::kitText().replace ("\"version\": 1", "\"version\": 1e999"),
                 unrecognised },
        KitCase{ "deeplyNested", juce::String::repeatedString ("[", 60000), unrecognised },
        // Texts that once hid their brackets from the depth check, which then let the parser
        // recurse until the stack ran out: a double quote inside a single-quoted string, an
        // escaped quote inside one, and a minus sign that the parser reads as a digit.
        KitCase{ "bracketsAfterASingleQuotedQuote", deepAfter ("'\"'"), unrecognised },
        KitCase{ "bracketsAfterAnEscapedQuote", deepAfter ("'\\\"'"), unrecognised },
        KitCase{ "bracketsAfterAMinusAndAQuote", deepAfter ("-\""), unrecognised },
        KitCase{ "minusBeforeASpaceAndAQuote", deepAfter ("- \""), unrecognised },
        KitCase{ "minusAtTheEnd", "[ -", unrecognised },
        KitCase{ "sevenPads", LocalKit::kitText().replace (", { \"file\": \"s7.wav\" }", ""), notEightPads },
        KitCase{ "ninePads",
                 LocalKit::kitText().replace ("\"s7.wav\" }", "\"s7.wav\" }, { \"file\": \"s0.wav\" }"),
                 notEightPads },
        KitCase{ "padsMissing", "{ \"format\": \"tessaro-local-kit\", \"version\": 1 }", notEightPads },
        KitCase{ "padsAnObject", "{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"pads\": {} }",
                 notEightPads },
        KitCase{ "absolutePath", entry5 ("{ \"file\": \"/tmp/s0.wav\" }"), notRelative },
        KitCase{ "homePath", entry5 ("{ \"file\": \"~/s0.wav\" }"), notRelative },
        KitCase{ "noFile", entry5 ("{ \"name\": \"x\" }"), notRelative },
        KitCase{ "emptyFile", entry5 ("{ \"file\": \"\" }"), notRelative },
        KitCase{ "plainString", entry5 ("\"s0.wav\""), notRelative },
        KitCase{ "parentFolder", entry5 ("{ \"file\": \"../kick.wav\" }"), outside },
        KitCase{ "outOfASubfolder", entry5 ("{ \"file\": \"drums/../../kick.wav\" }"), outside },
        KitCase{ "theFolderItself", entry5 ("{ \"file\": \"drums/..\" }"), outside },
        KitCase{ "missingSample", entry5 ("{ \"file\": \"snare.wav\" }"), unreadable + "snare.wav" },
        KitCase{ "missingInSubfolder", entry5 ("{ \"file\": \"drums/tom.wav\" }"), unreadable + "tom.wav" },
        KitCase{ "notAudio", entry5 ("{ \"file\": \"my.tsrokit\" }"), unreadable + "my.tsrokit" }),
    labelOf);

// A WAV file of 16-bit audio that claims `frames` frames of `channels` channels at `rate` but
// holds only a few.
void writeClaimingWav (const juce::File& file, int channels, juce::uint32 frames, int rate)
{
    auto bytes = fixtures::wavHeader (channels, rate, 16, frames * (juce::uint32)channels * 2);
    bytes.append (juce::String::repeatedString ("x", 128).toRawUTF8(), 128);
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

TEST_F (LocalKit, RefusesMoreValuesThanADocumentCanHold)
{
    // 384 kHz stereo for 60 seconds is the most a sample may hold; within 120 seconds, one frame
    // more is too much. (The file itself is short, so the exact count reads and then fails.)
    writeClaimingWav (library.getChildFile ("dense.wav"), 2, 23040001, 384000);
    EXPECT_FALSE (load (kitText (5, "{ \"file\": \"dense.wav\" }")));
    expectRefused (badSize);

    writeClaimingWav (library.getChildFile ("dense.wav"), 2, 23040000, 384000);
    EXPECT_FALSE (load (kitText (5, "{ \"file\": \"dense.wav\" }")));
    expectRefused (readFailed + "dense.wav");
}

TEST_F (LocalKit, RefusesAFileThatCannotBeReadWhole)
{
    writeClaimingWav (library.getChildFile ("cut.wav"), 1, 1000, 44100);
    EXPECT_FALSE (load (kitText (5, "{ \"file\": \"cut.wav\" }")));
    expectRefused (readFailed + "cut.wav");
}

// Ogg Vorbis files made to exhaust the decoder: codebooks of 2^22 entries in the setup header, or
// more links than a file may have.
TEST_F (LocalKit, RefusesOggFilesThatAskTooMuchOfTheDecoder)
{
    const std::pair<const char*, oggcrafting::Bytes> files[] = {
        { "book.ogg", oggcrafting::withBooks ({}, { 1L << 22 }, 1) },
        { "books.ogg", oggcrafting::withBooks ({}, { 1L << 22 }, 200) },
        { "links.ogg", oggcrafting::chained ({}, 17) },
        { "riff.wav", oggcrafting::inRiff (oggcrafting::withBooks ({}, { 1L << 22 }, 1)) },
    };
    for (const auto& [name, bytes] : files)
    {
        ASSERT_TRUE (library.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
        EXPECT_FALSE (load (kitText (5, juce::String ("{ \"file\": \"") + name + "\" }")));
        expectRefused (unreadable + name);
    }
}

TEST_F (LocalKit, ImportRefusesWhatAKitRefusesForSize)
{
    writeClaimingWav (library.getChildFile ("dense.wav"), 2, 23040001, 384000);
    juce::String message;
    EXPECT_FALSE (sampleFiles::load (processor, 0, library.getChildFile ("dense.wav"), message));
    EXPECT_EQ (message, "Maximum: 120 seconds and 30 MB per sample.");
}
} // namespace
