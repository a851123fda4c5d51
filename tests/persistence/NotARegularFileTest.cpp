// A named pipe, reached directly or through a link, where a sample, a kit or a project is expected:
// refused at once as unreadable, without waiting for something to write to it, and nothing changes.
#include "persistence/LocalKit.h"
#include "persistence/ProjectFile.h"
#include "persistence/SampleFiles.h"
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

// Opens `pipe` for writing once the test has waited `patience` for its load, which lets a reader
// that blocked on it go on; whether it had to tells that the load waited.
class PipeWatch
{
public:
    explicit PipeWatch (const juce::File& pipe)
        : thread (
              [this, path = pipe.getFullPathName().toStdString()]
              {
                  // The first phase sleeps in 5 ms steps until the destructor sets finished or 3 s
                  // pass. A load that returns within that time ends the test without the pipe ever
                  // being opened from this side.
                  const auto until = std::chrono::steady_clock::now() + patience;
                  while (!finished && std::chrono::steady_clock::now() < until)
                      std::this_thread::sleep_for (5ms);
                  // A non-blocking open for writing on a FIFO fails while no reader has it open.
                  // So fd >= 0 means a reader is blocked in its own open, and this open lets that
                  // reader go on. The loop keeps trying until the destructor, in case the load
                  // opens the pipe again.
                  while (!finished)
                  {
                      if (const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                      {
                          // This is set only when a reader was actually waiting, which is the sign
                          // that the load blocked.
                          hadToUnblock = true;
                          ::close (fd);
                      }
                      std::this_thread::sleep_for (5ms);
                  }
              })
    {
    }

    // The destructor must set finished before join, or the second loop never ends and join hangs
    // the test.
    ~PipeWatch()
    {
        finished = true;
        thread.join();
    }

    // Both flags are declared before thread, so they are built before the lambda can read them.
    std::atomic<bool> finished{ false }, hadToUnblock{ false };

private:
    // A load that blocks is reported only after this wait, so a failing case costs at least 3 s.
    static constexpr auto patience = 3s;
    std::thread thread;
};

struct Load
{
    // Names the case, both when printed and in the generated test name.
    const char* label;
    // Loads with the pipe, or a link to it, in the place of the file; returns the status message.
    std::function<juce::String (TessaroProcessor&, const fixtures::TempFolder&)> load;
    // The exact status text the load must return.
    const char* message;
};

// Lets GoogleTest print a case by its label rather than by its raw bytes.
void PrintTo (const Load& load, std::ostream* out)
{
    *out << load.label;
}

// Builds a kit of numPads entries that all name ok.wav except pad 5, which names `sample`. The
// loop rewrites the same one-channel, 100-sample ok.wav each time, so every other entry is
// readable and only pad 5's file can fail.
juce::String kitNaming (const fixtures::TempFolder& folder, const char* sample, TessaroProcessor& p)
{
    juce::StringArray entries;
    for (int k = 0; k < TessaroProcessor::numPads; ++k)
    {
        EXPECT_TRUE (fixtures::writeAudio (folder.file ("ok.wav"), "WAV", 1, 100, 44100.0));
        entries.add (juce::String ("{ \"file\": \"") + (k == 5 ? sample : "ok.wav") + "\" }");
    }
    const auto kit = folder.file ("drums.tsrokit");
    kit.replaceWithText ("{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"pads\": [ " +
                         entries.joinIntoString (", ") + " ] }");
    juce::String error;
    // The kit load must fail, and its error text is what the test compares.
    EXPECT_FALSE (localKit::load (p, kit, error));
    return error;
}

// Imports into pad 2, the pad whose sample the test checks is unchanged.
juce::String sampleFrom (const juce::File& file, TessaroProcessor& p)
{
    juce::String error;
    EXPECT_FALSE (sampleFiles::load (p, 2, file, error));
    return error;
}

// link.wav reaches the pipe through a symbolic link. KitFile hands the pipe itself to the kit
// loader, and ProjectFile opens it through the link.
const Load loads[] = {
    { "KitSample",
      [] (TessaroProcessor& p, const fixtures::TempFolder& f) { return kitNaming (f, "pipe.wav", p); },
      "Sample not found or unreadable: pipe.wav" },
    { "KitSampleThroughALink",
      [] (TessaroProcessor& p, const fixtures::TempFolder& f) { return kitNaming (f, "link.wav", p); },
      "Sample not found or unreadable: link.wav" },
    { "KitFile",
      [] (TessaroProcessor& p, const fixtures::TempFolder& f)
      {
          juce::String error;
          EXPECT_FALSE (localKit::load (p, f.file ("pipe.wav"), error));
          return error;
      },
      "Local kit not found or too large." },
    { "ProjectFile",
      [] (TessaroProcessor& p, const fixtures::TempFolder& f)
      { return juce::String (projectFile::load (p, f.file ("link.wav")) ? "opened" : "Invalid project."); },
      "Invalid project." },
    { "ImportedSample",
      [] (TessaroProcessor& p, const fixtures::TempFolder& f) { return sampleFrom (f.file ("pipe.wav"), p); },
      "Unable to read the file." },
    { "ImportedSampleThroughALink",
      [] (TessaroProcessor& p, const fixtures::TempFolder& f) { return sampleFrom (f.file ("link.wav"), p); },
      "Unable to read the file." },
};

class NotARegularFile : public testing::TestWithParam<Load>
{
};

TEST_P (NotARegularFile, IsRefusedAtOnceAsUnreadable)
{
    fixtures::TempFolder folder;
    const auto pipe = folder.file ("pipe.wav");
    // mkfifo creates the named pipe, readable and writable by the owner only. The ASSERT stops the
    // case if the folder cannot hold one.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // Creates link.wav as a symbolic link pointing at the pipe.
    ASSERT_TRUE (pipe.createSymbolicLink (folder.file ("link.wav"), false));

    TessaroProcessor processor;
    // Pad 5's pitch is raised by 1 so that a load which applied any pad settings before failing
    // would change it.
    const auto before = processor.padSample (2);
    const auto pitch = processor.pads[5].pitch.load();
    processor.pads[5].pitch = pitch + 1.0f;

    juce::String message;
    {
        // The watch lives only in this block, so its destructor has joined the thread before the
        // message is compared.
        const PipeWatch watch (pipe);
        message = GetParam().load (processor, folder);
        EXPECT_FALSE (watch.hadToUnblock) << "the load waited for the pipe";
    }
    EXPECT_EQ (message, GetParam().message);
    EXPECT_EQ (processor.padSample (2), before);
    EXPECT_EQ (processor.pads[5].pitch.load(), pitch + 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Loads, NotARegularFile, testing::ValuesIn (loads),
                          [] (const auto& instance) { return std::string (instance.param.label); });
} // namespace
