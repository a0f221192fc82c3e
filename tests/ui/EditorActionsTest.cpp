#include "engine/EditingState.h"
#include "engine/MessageThreadLock.h"
#include "engine/PngEncoding.h"
#include "engine/ProcessingRun.h"
#include "engine/ResultComposition.h"
#include "localisation/LocalisedStringTables.h"
#include "tests/localisation/LocaleFolder.h"
#include "tests/localisation/ScopedEnvironment.h"
#include "tests/support/TestHelpers.h"
#include "tests/ui/EditorTestFixture.h"
#include "tests/ui/ScopedTmpfs.h"
#include "tests/ui/ScopedUnprivilegedUser.h"
#include "tests/ui/StandInZenity.h"
#include "ui/EditorActions.h"
#include "ui/FileDialogBlock.h"
#include "ui/FontFallbackLookAndFeel.h"
#include "ui/LeftComponentsSidePanel.h"
#include "ui/MainComponent.h"
#include "ui/RightComponentsSidePanel.h"
#include "ui/ZoomedImageComponent.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::mediaFile;
using testing_support::mouseEventAt;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;
using testing_support::samePixels;
using testing_support::TemporaryFolder;

namespace
{
// A smooth RGB image, so that its JPEG stays close to it.
juce::Image makeGradient (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 5), (juce::uint8) 90));

    return image;
}

juce::Image makeFlat (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

enum class Kind
{
    png,
    jpeg
};

// What Save writes: the program's PNG encoder, the framework's JPEG writer at its default quality.
juce::MemoryBlock encode (const juce::Image& image, Kind kind)
{
    if (kind == Kind::png)
        return encodePng (image);

    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Written in place: replaceWithText would itself need a temporary file beside the target.
bool writeInPlace (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out (file);
    return out.openedOk() && out.writeText (text, false, false, nullptr);
}

juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        names.add (entry.getFile().getRelativePathFrom (folder));

    names.sort (false);
    return names;
}

bool mutexIsFree()
{
    // Asked from another thread: try_lock on a mutex this thread holds is undefined.
    return std::async (std::launch::async, []
    {
        if (! gRenderMutex.try_lock())
            return false;

        gRenderMutex.unlock();
        return true;
    }).get();
}

void wheel (ZoomedImageComponent& view, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    view.mouseWheelMove (mouseEventAt (view, 10, 10), details);
}

// A picture that no compression makes small.
juce::Image makeNoise (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Random random (7);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) 255));

    return image;
}

mode_t permissionsOf (const juce::File& file)
{
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 07777;
}

mode_t currentUmask()
{
    const auto mask = ::umask (022);
    ::umask (mask);
    return mask;
}

struct ShownAlert
{
    juce::String title, message;
    bool operator== (const ShownAlert& o) const { return title == o.title && message == o.message; }
};

std::ostream& operator<< (std::ostream& out, const ShownAlert& alert)
{
    return out << "\"" << alert.title << "\": \"" << alert.message << "\"";
}

// The alert windows on screen, closed as they are read.
std::vector<ShownAlert> takeAlerts()
{
    pumpMessages (20);
    std::vector<ShownAlert> shown;

    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
    {
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
        {
            // The window's description is its title, ". " and its text, broken into lines where
            // its language allows: without the line feeds it is the text as the program made it.
            const auto title = alert->getName();
            shown.push_back ({ title, alert->getDescription().fromFirstOccurrenceOf (title + ". ", false, false)
                                          .removeCharacters ("\n") });
            alert->exitModalState (0);
        }
    }

    pumpMessages (20);
    return shown;
}

std::vector<ShownAlert> saveAlert (const juce::String& fileName, const juce::String& reason)
{
    return { { "Save", fileName + " could not be saved. " + reason } };
}

// The button texts of the alert windows on screen, which stay up.
juce::StringArray alertButtons()
{
    pumpMessages (20);
    juce::StringArray texts;

    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    texts.add (button->getButtonText());

    return texts;
}

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Answers the save's question (an alert with two buttons) as soon as it is up, pressing OK or
// Cancel, and notes what it asked and which buttons it offered. Other alerts are left alone.
struct QuestionAnswerer : juce::Timer
{
    explicit QuestionAnswerer (bool pressOk) : ok (pressOk) { startTimer (10); }
    ~QuestionAnswerer() override { stopTimer(); }

    void timerCallback() override
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (alert == nullptr)
            return;

        juce::StringArray offered;

        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                offered.add (button->getButtonText());

        if (offered.size() != 2)
            return;

        const auto title = alert->getName();
        asked.push_back ({ title, alert->getDescription().fromFirstOccurrenceOf (title + ". ", false, false)
                                      .removeCharacters ("\n") });
        buttons = offered;
        picture = alert->createComponentSnapshot (alert->getLocalBounds());
        alert->exitModalState (ok ? 1 : 0);
    }

    bool ok;
    std::vector<ShownAlert> asked;
    juce::StringArray buttons;
    juce::Image picture; // of the last question, as it was drawn
};

// The program's default look-and-feel for the test's time, with no typeface cached from before.
struct ProgramLookAndFeel
{
    ProgramLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    ~ProgramLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    FontFallbackLookAndFeel lookAndFeel;
};

std::vector<ShownAlert> replaceQuestion (const juce::String& fileName)
{
    return { { "Save", fileName + ": A file of this name already exists. Replace it?" } };
}

// A picture that no compression makes small, made quickly at any size.
juce::Image makeBigNoise (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (11);

    for (int y = 0; y < height; ++y)
        random.fillBitsRandomly (pixels.getLinePointer (y), (size_t) width * 3);

    return image;
}

const juce::String cannotWriteType ("Only PNG (.png) and JPEG (.jpg, .jpeg) images can be written.");

class EditorActionsTest : public EditorTestFixture
{
protected:
    // The composition of the current layers and weights, without watermark or outlines.
    static juce::Image plainBlend()
    {
        return blendLayers (gOriginalImage, gSmoothLayer, gToneLayer, gSmoothAmount, gToneAmount);
    }

    // Each view shows an image of its own, so that a view an action skips stays recognisable.
    void giveViewsMarkers()
    {
        gVisibleArea = {};
        editor->singleView.setImage (makeFlat (8, 8, juce::Colours::red));
        editor->compareLeftView.setImage (makeFlat (8, 8, juce::Colours::green));
        editor->compareRightView.setImage (makeFlat (8, 8, juce::Colours::blue));
    }

    void expectResultViewsShowResult (const juce::String& context)
    {
        SCOPED_TRACE (context.toStdString());
        EXPECT_TRUE (samePixels (editor->singleView.fullImage, gResultImage));
        EXPECT_TRUE (samePixels (editor->compareRightView.fullImage, gResultImage));
        EXPECT_EQ (editor->compareLeftView.fullImage.getPixelAt (0, 0), juce::Colour (juce::Colours::green));
    }

    LeftComponentsSidePanel& left() { return editor->leftPanel; }
};
} // namespace

// --- Save ---------------------------------------------------------------------------------------

TEST_F (EditorActionsTest, saveNamesChooseTheWriterAndTheTarget)
{
    struct Case
    {
        const char* chosen;
        std::optional<Kind> kind; // nothing when nothing may be written
        const char* written;
    };

    const Case cases[] = {
        { "photo.png", Kind::png, "photo.png" },
        { "photo.PNG", Kind::png, "photo.PNG" },
        { "photo.Png", Kind::png, "photo.Png" },
        { "photo.jpg", Kind::jpeg, "photo.jpg" },
        { "photo.JPG", Kind::jpeg, "photo.JPG" },
        { "photo.jepg", Kind::jpeg, "photo.jepg" },
        { "photo.jpeg", Kind::jpeg, "photo.jpeg" },
        { "photo.JPEG", Kind::jpeg, "photo.JPEG" },
        { "photo.Jpeg", Kind::jpeg, "photo.Jpeg" },
        { "photo", Kind::jpeg, "photo.JPG" },
        { "my.pics/photo", Kind::jpeg, "my.pics/photo.JPG" },
        { "photo.bmp", std::nullopt, "" },
        { "photo.", std::nullopt, "" },
        { "photo.jpg.gif", std::nullopt, "" },
        // A name the dialog gave with a trailing blank is not "photo.png": nothing is written.
        { "photo.png ", std::nullopt, "" },
    };

    gResultImage = makeGradient (40, 30);
    const auto result = gResultImage;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        TemporaryFolder temp;
        temp.folder.getChildFile ("my.pics").createDirectory();

        writeResultImageForChosenFile (temp.folder.getChildFile (c.chosen));

        EXPECT_TRUE (gResultImage == result); // the result itself is written, not replaced

        if (! c.kind.has_value())
        {
            // Nothing written, and the user is told which types can be.
            EXPECT_EQ (filesIn (temp.folder), juce::StringArray());
            EXPECT_EQ (takeAlerts(), saveAlert (juce::File (c.chosen).getFileName(), cannotWriteType));
            continue;
        }

        EXPECT_EQ (takeAlerts(), std::vector<ShownAlert>());
        ASSERT_EQ (filesIn (temp.folder), juce::StringArray (c.written));
        const auto file = temp.folder.getChildFile (c.written);
        EXPECT_TRUE (contentOf (file) == encode (result, *c.kind));

        const auto decoded = juce::ImageFileFormat::loadFrom (file);
        ASSERT_EQ (decoded.getBounds(), result.getBounds());

        if (*c.kind == Kind::png)
        {
            EXPECT_TRUE (samePixels (decoded, result));
        }
    }
}

TEST_F (EditorActionsTest, savingOverAnExistingFileLeavesOnlyTheNewImage)
{
    gResultImage = makeGradient (40, 30);
    TemporaryFolder temp;

    // A bigger image in each target before: a PNG where the PNG goes, junk where the JPEG goes.
    const auto bigPng = temp.folder.getChildFile ("photo.png");
    ASSERT_TRUE (bigPng.replaceWithData (encode (makeGradient (600, 500), Kind::png).getData(),
                                         encode (makeGradient (600, 500), Kind::png).getSize()));
    const auto oldJpeg = temp.folder.getChildFile ("photo.JPG");
    ASSERT_TRUE (oldJpeg.replaceWithText (juce::String::repeatedString ("old bytes ", 50000)));
    ASSERT_GT (bigPng.getSize(), encode (gResultImage, Kind::png).getSize());

    writeResultImageForChosenFile (bigPng);
    writeResultImageForChosenFile (oldJpeg);

    EXPECT_TRUE (contentOf (bigPng) == encode (gResultImage, Kind::png));
    EXPECT_TRUE (samePixels (juce::ImageFileFormat::loadFrom (bigPng), gResultImage));
    EXPECT_TRUE (contentOf (oldJpeg) == encode (gResultImage, Kind::jpeg));
    EXPECT_EQ (filesIn (temp.folder), juce::StringArray ({ "photo.JPG", "photo.png" }));
}

// The dialog asked about the name it returned. When the file written has another name (".JPG"
// added) and exists, the user is asked again; Cancel writes nothing. A name that is free, or the
// very name the dialog confirmed, is not asked about twice.
TEST_F (EditorActionsTest, aFileTheDialogDidNotAskAboutIsReplacedOnlyWhenTheUserSaysSo)
{
    gResultImage = makeGradient (40, 30);
    const auto jpeg = encode (gResultImage, Kind::jpeg);

    struct Case
    {
        const char* chosen;
        const char* existing; // nullptr: the folder is empty
        std::optional<bool> pressOk; // nothing: no question may come
        bool replaced;
    };

    const Case cases[] = {
        { "photo", "photo.JPG", true, true },
        { "photo", "photo.JPG", false, false },
        { "photo", nullptr, std::nullopt, true },
        { "photo.JPG", "photo.JPG", std::nullopt, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.chosen) + (c.existing ? " over an existing file" : "") + (c.pressOk ? (*c.pressOk ? ", OK" : ", Cancel") : ""));
        TemporaryFolder temp;
        const auto written = temp.folder.getChildFile ("photo.JPG");

        if (c.existing != nullptr)
            ASSERT_TRUE (writeInPlace (written, "the old picture"));

        QuestionAnswerer answerer (c.pressOk.value_or (false));
        writeResultImageForChosenFile (temp.folder.getChildFile (c.chosen));

        EXPECT_EQ (answerer.asked, c.pressOk ? replaceQuestion ("photo.JPG") : std::vector<ShownAlert>());

        if (c.pressOk)
        {
            EXPECT_EQ (answerer.buttons, juce::StringArray ({ "OK", "Cancel" }));
        }

        EXPECT_EQ (takeAlerts(), std::vector<ShownAlert>());
        EXPECT_EQ (filesIn (temp.folder), juce::StringArray ("photo.JPG"));
        EXPECT_TRUE (c.replaced ? contentOf (written) == jpeg : written.loadFileAsString() == "the old picture");
    }
}

// A name in a script the UI face lacks is drawn with a face that has it: the question for
// "Müller 写真.JPG" does not look like the one for a name whose last letters no face has (boxes).
TEST_F (EditorActionsTest, theQuestionDrawsAFileNameInAScriptTheUiFaceLacks)
{
    const ProgramLookAndFeel lookAndFeel;
    gResultImage = makeGradient (40, 30);
    std::vector<juce::Image> pictures;

    for (const auto* name : { "M\xc3\xbcller \xe5\x86\x99\xe7\x9c\x9f", "M\xc3\xbcller \xcd\xb8\xcd\xb8" })
    {
        TemporaryFolder temp;
        ASSERT_TRUE (writeInPlace (temp.folder.getChildFile (utf8 (name) + ".JPG"), "the old picture"));

        QuestionAnswerer answerer (false);
        writeResultImageForChosenFile (temp.folder.getChildFile (utf8 (name)));

        ASSERT_EQ (answerer.asked, replaceQuestion (utf8 (name) + ".JPG"));
        pictures.push_back (answerer.picture);
    }

    EXPECT_FALSE (samePixels (pictures[0], pictures[1]));
}

// A pipe, a socket or a link that names nothing is never replaced by a file: the save says why
// and writes nothing, before any question.
TEST_F (EditorActionsTest, saveRefusesTargetsThatAreNotRegularFiles)
{
    gResultImage = makeGradient (40, 30);
    TemporaryFolder temp;
    const auto at = [&] (const char* name) { return temp.folder.getChildFile (name); };

    ASSERT_EQ (::mkfifo (at ("fifo.png").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::mkfifo (at ("piped.JPG").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (::symlink ("gone.jpg", at ("dangling.jpg").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("loop.png", at ("loop.png").getFullPathName().toRawUTF8()), 0);

    const std::tuple<const char*, const char*, juce::String> cases[] = {
        { "fifo.png", "fifo.png", "It is a pipe, not a file." },
        { "piped", "piped.JPG", "It is a pipe, not a file." },
        { "dangling.jpg", "dangling.jpg", "It is a link to a file that does not exist." },
        { "loop.png", "loop.png", std::strerror (ELOOP) },
    };

    for (const auto& [chosen, written, reason] : cases)
    {
        SCOPED_TRACE (chosen);
        QuestionAnswerer answerer (true);

        writeResultImageForChosenFile (at (chosen));

        EXPECT_EQ (answerer.asked, std::vector<ShownAlert>());
        EXPECT_EQ (takeAlerts(), saveAlert (written, reason));
    }

    struct stat info {};
    EXPECT_TRUE (::lstat (at ("fifo.png").getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
    EXPECT_TRUE (::lstat (at ("piped.JPG").getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
    EXPECT_TRUE (at ("dangling.jpg").isSymbolicLink());
    EXPECT_TRUE (at ("loop.png").isSymbolicLink());
    EXPECT_FALSE (at ("gone.jpg").existsAsFile());
}

// The question and the failures speak the UI language, with the file's name where that language
// puts it; a reason that comes from the system follows in that language too, where the system has
// it so (its catalogue for the language and a locale of it are installed), else in English.
TEST_F (EditorActionsTest, saveQuestionAndFailuresSpeakTheUiLanguage)
{
    struct LanguageRestorer
    {
        ~LanguageRestorer() { gCurrentLanguage = saved; }
        const std::wstring saved = gCurrentLanguage;
    } restoreLanguage;

    const LocaleFolder locales { "de_DE.UTF-8", "ja_JP.UTF-8" };
    ASSERT_TRUE (locales.made) << "localedef could not make the test's locales (package locales)";
    const ScopedEnvironmentVariable locpath ("LOCPATH", locales.path()), languages ("LANGUAGE", std::nullopt);
    const auto systemSays = [] (const char* language, const char* text)
    {
        return juce::File ("/usr/share/locale/" + juce::String (language) + "/LC_MESSAGES/libc.mo").existsAsFile()
                   ? utf8 (text)
                   : juce::String (std::strerror (ELOOP));
    };

    gResultImage = makeGradient (40, 30);

    struct Language
    {
        const wchar_t* tag;
        juce::String title, ok, cancel, replace, pipe, type, loop;
    };

    const Language uiLanguages[] = {
        { L"de-DE", "Speichern", utf8 ("Bestätigen"), "Abbrechen",
          utf8 ("Eine Datei namens „ohne.JPG“ ist bereits vorhanden. Möchten Sie sie ersetzen?"),
          utf8 ("„fifo.png“ konnte nicht gespeichert werden. Es handelt sich um eine Pipe, nicht um eine Datei."),
          utf8 ("„photo.bmp“ konnte nicht gespeichert werden. Es können nur Bilder im Format PNG (.png) oder JPEG "
                "(.jpg, .jpeg) gespeichert werden."),
          utf8 ("„loop.png“ konnte nicht gespeichert werden. ") + systemSays ("de", "Zu viele Ebenen aus symbolischen Links") },
        { L"ja-JP", utf8 ("保存"), "OK", utf8 ("キャンセル"),
          utf8 ("「ohne.JPG」という名前のファイルは既に存在します。置き換えますか？"),
          utf8 ("「fifo.png」を保存できませんでした。これはパイプであり、ファイルではありません。"),
          utf8 ("「photo.bmp」を保存できませんでした。保存できるのは PNG (.png) と JPEG (.jpg、.jpeg) の画像だけです。"),
          utf8 ("「loop.png」を保存できませんでした。") + systemSays ("ja", "シンボリックリンクの階層が多すぎます") },
    };

    for (const auto& language : uiLanguages)
    {
        SCOPED_TRACE (juce::String (language.tag));
        gCurrentLanguage = language.tag;
        TemporaryFolder temp;
        const auto at = [&] (const char* name) { return temp.folder.getChildFile (name); };
        ASSERT_TRUE (writeInPlace (at ("ohne.JPG"), "the old picture"));
        ASSERT_EQ (::mkfifo (at ("fifo.png").getFullPathName().toRawUTF8(), 0644), 0);
        ASSERT_EQ (::symlink ("loop.png", at ("loop.png").getFullPathName().toRawUTF8()), 0);

        {
            QuestionAnswerer answerer (false);
            writeResultImageForChosenFile (at ("ohne"));
            EXPECT_EQ (answerer.asked, (std::vector<ShownAlert> { { language.title, language.replace } }));
            EXPECT_EQ (answerer.buttons.joinIntoString ("|"), language.ok + "|" + language.cancel);
            EXPECT_EQ (takeAlerts(), std::vector<ShownAlert>());
            EXPECT_EQ (at ("ohne.JPG").loadFileAsString(), "the old picture");
        }

        const std::pair<const char*, juce::String> failures[] = {
            { "fifo.png", language.pipe },
            { "photo.bmp", language.type },
            { "loop.png", language.loop },
        };

        for (const auto& [chosen, message] : failures)
        {
            SCOPED_TRACE (chosen);
            writeResultImageForChosenFile (at (chosen));
            EXPECT_EQ (alertButtons().joinIntoString ("|"), language.ok);
            EXPECT_EQ (takeAlerts(), (std::vector<ShownAlert> { { language.title, message } }));
        }
    }
}

// Encoding and writing a big result take their time: meanwhile the window goes on repainting
// (its timers fire) and takes no input, and the file is what the result holds.
TEST_F (EditorActionsTest, theWindowKeepsRepaintingWhileASaveRuns)
{
    gResultImage = makeBigNoise (3000, 2000);
    const auto result = gResultImage;

    struct Ticker : juce::Timer
    {
        void timerCallback() override
        {
            ++ticks;
            unblocked += FileDialogBlock::isActive() ? 0 : 1;
        }

        int ticks = 0, unblocked = 0;
    };

    for (const auto* name : { "big.png", "big.jpg" })
    {
        SCOPED_TRACE (name);
        TemporaryFolder temp;
        const auto file = temp.folder.getChildFile (name);
        Ticker ticker;
        ticker.startTimer (5);

        writeResultImageForChosenFile (file);

        ticker.stopTimer();
        EXPECT_GE (ticker.ticks, 3);
        EXPECT_EQ (ticker.unblocked, 0);
        EXPECT_FALSE (FileDialogBlock::isActive());
        EXPECT_EQ (takeAlerts(), std::vector<ShownAlert>());
        EXPECT_TRUE (gResultImage == result);

        const auto decoded = juce::ImageFileFormat::loadFrom (file);
        ASSERT_EQ (decoded.getBounds(), result.getBounds());

        if (juce::String (name).endsWith (".png"))
        {
            EXPECT_TRUE (samePixels (decoded.convertedToFormat (juce::Image::RGB), result));
        }
    }
}

TEST_F (EditorActionsTest, savingKeepsPermissionBitsFollowsLinksAndNeverReplacesAFolder)
{
    gResultImage = makeGradient (40, 30);
    const auto png = encode (gResultImage, Kind::png);

    // An existing file keeps its permission bits, not its set-user-ID, set-group-ID or sticky
    // bits; a new one gets what any new file gets.
    for (const mode_t bits : { 0600, 0640, 0604, 0755, 04755, 02755, 01644 })
    {
        SCOPED_TRACE (juce::String::formatted ("%04o", (unsigned) bits).toStdString());
        TemporaryFolder temp;
        const auto target = temp.folder.getChildFile ("private.png");
        ASSERT_TRUE (target.replaceWithText ("the old picture"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), bits), 0);

        writeResultImageForChosenFile (target);

        EXPECT_TRUE (contentOf (target) == png);
        EXPECT_EQ (permissionsOf (target), (mode_t) (bits & 0777));
    }

    TemporaryFolder temp;
    const auto fresh = temp.folder.getChildFile ("new.png");
    writeResultImageForChosenFile (fresh);
    EXPECT_EQ (permissionsOf (fresh), (mode_t) (0666 & ~currentUmask()));

    // Through a link the file it names is replaced, and the link stays a link.
    const auto real = temp.folder.getChildFile ("real.png");
    const auto link = temp.folder.getChildFile ("link.png");
    ASSERT_TRUE (real.replaceWithText ("the old picture"));
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_TRUE (real.createSymbolicLink (link, false));

    writeResultImageForChosenFile (link);

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (contentOf (real) == png);
    EXPECT_EQ (permissionsOf (real), (mode_t) 0640);

    // A folder of the target's name stays a folder, empty as it was.
    for (const auto* chosen : { "album.png", "album" })
    {
        SCOPED_TRACE (chosen);
        TemporaryFolder folders;
        const auto folder = folders.folder.getChildFile (juce::String (chosen) == "album" ? "album.JPG" : chosen);
        ASSERT_TRUE (folder.createDirectory());

        writeResultImageForChosenFile (folders.folder.getChildFile (chosen));

        EXPECT_TRUE (folder.isDirectory());
        EXPECT_EQ (filesIn (folders.folder), juce::StringArray());
        EXPECT_EQ (takeAlerts(), saveAlert (folder.getFileName(), std::strerror (EISDIR)));
    }
}

TEST_F (EditorActionsTest, aNullResultSavesACopyOfThePhoto)
{
    const auto photo = gOriginalImage;
    ASSERT_TRUE (photo.isValid());

    // The copy is made before the name is judged, so a refused name makes it too.
    for (const auto* name : { "copy.bmp", "copy.png" })
    {
        SCOPED_TRACE (name);
        TemporaryFolder temp;
        gResultImage = {};

        writeResultImageForChosenFile (temp.folder.getChildFile (name));

        ASSERT_TRUE (gResultImage.isValid());
        EXPECT_FALSE (gResultImage == photo); // its own pixels
        EXPECT_EQ (gResultImage.getFormat(), juce::Image::RGB);
        EXPECT_TRUE (samePixels (gResultImage, photo));
        EXPECT_TRUE (gOriginalImage == photo);

        if (juce::String (name).endsWith (".png"))
        {
            EXPECT_TRUE (samePixels (juce::ImageFileFormat::loadFrom (temp.folder.getChildFile (name)), photo));
        }
        else
        {
            // Taken now: an alert that came up under the next save's block would fight the
            // block, which in this window-less editor has no window of its own, for the front.
            EXPECT_EQ (filesIn (temp.folder), juce::StringArray());
            EXPECT_EQ (takeAlerts(), saveAlert (name, cannotWriteType));
        }
    }
}

TEST_F (EditorActionsTest, everyLegalNameSaves)
{
    gResultImage = makeGradient (40, 30);

    // The longest names a folder takes (255 bytes), and 80 CJK characters (240 bytes) before the
    // extension; the temporary file beside them must not need more.
    const juce::String cjk = juce::String::repeatedString (juce::String::fromUTF8 ("\xe5\x86\x99"), 80);
    ASSERT_EQ (cjk.getNumBytesAsUTF8(), (size_t) 240);

    struct Case
    {
        juce::String chosen, written;
        Kind kind;
    };

    const Case cases[] = {
        { juce::String::repeatedString ("p", 240) + ".png", juce::String::repeatedString ("p", 240) + ".png", Kind::png },
        { juce::String::repeatedString ("q", 251) + ".png", juce::String::repeatedString ("q", 251) + ".png", Kind::png },
        { cjk + ".jpg", cjk + ".jpg", Kind::jpeg },
        { juce::String::repeatedString ("r", 251), juce::String::repeatedString ("r", 251) + ".JPG", Kind::jpeg },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written.getNumBytesAsUTF8());
        TemporaryFolder temp;
        const auto target = temp.folder.getChildFile (c.written);
        ASSERT_TRUE (writeInPlace (target, "the old picture"));

        // The name without extension gets ".JPG", an existing file: the user is asked first.
        QuestionAnswerer answerer (true);
        writeResultImageForChosenFile (temp.folder.getChildFile (c.chosen));

        EXPECT_EQ (answerer.asked.size(), c.chosen != c.written ? 1u : 0u);
        EXPECT_EQ (takeAlerts(), std::vector<ShownAlert>());
        EXPECT_TRUE (contentOf (target) == encode (gResultImage, c.kind));
        EXPECT_EQ (filesIn (temp.folder), juce::StringArray (c.written));
    }
}

TEST_F (EditorActionsTest, aFailedSaveKeepsTheOldFileAndSaysWhy)
{
    // Noise: its PNG and its JPEG are both far bigger than the room left on the small disk.
    gResultImage = makeNoise (300, 300);
    const auto result = gResultImage;
    ASSERT_GT (encode (result, Kind::jpeg).getSize(), (size_t) 64 * 1024);

    ScopedTmpfs disk (64);
    ASSERT_TRUE (! disk.isMounted() || filesIn (disk.folder()).isEmpty());

    struct Case
    {
        const char* name;
        juce::File folder;
        const char* chosen;
        const char* written;
        juce::String reason;
    };

    TemporaryFolder temp;
    const Case cases[] = {
        { "missing folder", temp.folder.getChildFile ("gone"), "photo.png", "photo.png", std::strerror (ENOENT) },
        { "full disk, PNG", disk.folder(), "photo.png", "photo.png", std::strerror (ENOSPC) },
        { "full disk, JPEG", disk.folder(), "photo.jpg", "photo.jpg", std::strerror (ENOSPC) },
        { "full disk, no extension", disk.folder(), "photo", "photo.JPG", std::strerror (ENOSPC) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto onTheSmallDisk = c.folder == disk.folder();

        if (onTheSmallDisk && ! disk.isMounted())
        {
            std::cout << "not tried: " << c.name << ": " << disk.whyNotMounted
                      << " (the fault-injecting writer tests stand in)" << std::endl;
            continue;
        }

        const auto target = c.folder.getChildFile (c.written);
        const auto filler = c.folder.getChildFile ("filler");
        juce::StringArray before;

        if (onTheSmallDisk)
        {
            // The old file, and a filler that leaves the disk nearly full.
            ASSERT_TRUE (writeInPlace (target, "the old picture"));
            ASSERT_TRUE (filler.replaceWithData (juce::MemoryBlock (40 * 1024, true).getData(), 40 * 1024));
            before = filesIn (c.folder);
        }

        // The old photo.JPG under the name "photo" is replaced only after a question.
        QuestionAnswerer answerer (true);
        writeResultImageForChosenFile (c.folder.getChildFile (c.chosen));

        EXPECT_EQ (answerer.asked.size(), onTheSmallDisk && juce::String (c.chosen) != c.written ? 1u : 0u);
        EXPECT_EQ (takeAlerts(), saveAlert (c.written, c.reason));
        EXPECT_TRUE (gResultImage == result);

        if (onTheSmallDisk)
        {
            EXPECT_EQ (target.loadFileAsString(), "the old picture");
            EXPECT_EQ (filesIn (c.folder), before); // no temporary file left
            target.deleteFile();
            filler.deleteFile();
        }
        else
        {
            EXPECT_FALSE (c.folder.exists());
        }
    }

    // Nothing to write at all: no photo and no result.
    const auto photo = gOriginalImage;
    gOriginalImage = {};
    gResultImage = {};
    const auto other = temp.folder.getChildFile ("other.png");
    ASSERT_TRUE (writeInPlace (other, "another old picture"));

    writeResultImageForChosenFile (other);

    gOriginalImage = photo;
    EXPECT_TRUE (gResultImage.isNull());
    EXPECT_EQ (other.loadFileAsString(), "another old picture");
    EXPECT_EQ (takeAlerts(), saveAlert ("other.png", "There is no image to write."));
}

TEST_F (EditorActionsTest, aReadOnlyFolderKeepsTheOldFile)
{
    gResultImage = makeGradient (40, 30);

    // Root writes into any folder whatever its bits: there a read-only mount takes its place.
    const auto asRoot = ::geteuid() == 0;
    ScopedTmpfs disk (64);
    TemporaryFolder temp;

    if (asRoot && ! disk.isMounted())
        GTEST_SKIP() << "root ignores folder permissions, and " << disk.whyNotMounted;

    const auto folder = asRoot ? disk.folder() : temp.folder.getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("photo.jpg");
    ASSERT_TRUE (writeInPlace (target, "the old picture"));

    if (asRoot)
        ASSERT_TRUE (disk.makeReadOnly());
    else
        ASSERT_TRUE (folder.setReadOnly (true));

    writeResultImageForChosenFile (target);
    const auto alerts = takeAlerts();

    if (! asRoot)
        folder.setReadOnly (false);

    EXPECT_EQ (alerts, saveAlert ("photo.jpg", std::strerror (asRoot ? EROFS : EACCES)));
    EXPECT_EQ (target.loadFileAsString(), "the old picture");
    EXPECT_EQ (filesIn (folder), juce::StringArray ("photo.jpg"));
}

// A file we may not write is not replaced behind its back, though its folder, our own, would take
// a new file. Root may write any file, so as root the save runs as an ordinary user.
TEST_F (EditorActionsTest, aFileWeMayNotWriteKeepsItsContent)
{
    gResultImage = makeGradient (40, 30);
    TemporaryFolder temp;
    const auto folder = temp.folder.getChildFile ("own");
    ASSERT_TRUE (folder.createDirectory());

    const ScopedUnprivilegedUser user (folder);
    ASSERT_TRUE (user.isUnprivileged()) << user.whyNot;

    const auto readOnlyFile = folder.getChildFile ("kept.png");
    ASSERT_TRUE (writeInPlace (readOnlyFile, "the old picture"));
    ASSERT_EQ (::chmod (readOnlyFile.getFullPathName().toRawUTF8(), 0444), 0);

    writeResultImageForChosenFile (readOnlyFile);

    EXPECT_EQ (takeAlerts(), saveAlert ("kept.png", std::strerror (EACCES)));
    EXPECT_EQ (readOnlyFile.loadFileAsString(), "the old picture");
    EXPECT_EQ (permissionsOf (readOnlyFile), (mode_t) 0444);
    EXPECT_EQ (filesIn (folder), juce::StringArray ("kept.png"));
}

// --- Open ---------------------------------------------------------------------------------------

TEST_F (EditorActionsTest, openLoadsAnExistingFileAndTellsOfOneThatIsGone)
{
    const auto photo = gOriginalImage;
    TemporaryFolder temp;
    const auto dangling = temp.folder.getChildFile ("dangling.jpg");
    ASSERT_TRUE (temp.folder.getChildFile ("gone.jpg").createSymbolicLink (dangling, true));
    const std::vector<ShownAlert> invalidImage { { "Invalid Image", "This is an invalid image." } };

    const struct
    {
        const char* what;
        juce::File chosen;
        std::vector<ShownAlert> alerts;
    } cases[] = {
        { "nothing chosen", juce::File(), {} },
        { "a path that is gone", temp.folder.getChildFile ("gone.jpg"), invalidImage },
        { "a dangling link", dangling, invalidImage },
        { "a folder", temp.folder, invalidImage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        openChosenImageFile (c.chosen);
        pumpMessages (50);
        EXPECT_EQ (takeAlerts(), c.alerts);
        EXPECT_FALSE (isRunUnderWay());
        EXPECT_TRUE (gOriginalImage == photo);
    }

    openChosenImageFile (mediaFile ("test_oneface_hopper.jpg"));
    EXPECT_TRUE (isRunUnderWay());
    EXPECT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (0, 0, 512, 600));
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! isRunUnderWay(); }, 60000));
}

TEST_F (EditorActionsTest, cancelledDialogsChangeNothing)
{
    const auto photo = gOriginalImage;
    const auto result = gResultImage;
    StandInZenity zenity;
    zenity.cancel();

    openImageFile();
    EXPECT_EQ (zenity.timesStarted(), 1);
    saveResultImage();
    EXPECT_EQ (zenity.timesStarted(), 2);

    EXPECT_FALSE (isRunUnderWay());
    EXPECT_TRUE (gOriginalImage == photo);
    EXPECT_TRUE (gResultImage == result);
    EXPECT_EQ (takeAlerts(), std::vector<ShownAlert>());
}

// A name that is not UTF-8 text (zenity prints "(null)" for it; another dialog might print the bytes
// themselves) names no file this program could open or write: it is refused with an alert that
// says why, and no other file is opened or written in its place.
TEST_F (EditorActionsTest, aChosenNameThatIsNotUtf8IsRefusedWithAnAlert)
{
    TemporaryFolder temp;
    const auto photo = gOriginalImage;
    const auto result = gResultImage;
    const auto latin1 = temp.folder.getFullPathName().toStdString() + "/M\xfcller";
    const juce::String notUtf8 ("This name is not valid UTF-8 text, so it cannot be used as it stands. "
                                "Please rename the file or choose another name.");
    StandInZenity zenity;

    for (const auto& [what, printed] : { std::pair<const char*, std::string> { "zenity's (null)", "(null)" },
                                         { "Latin-1 bytes", latin1 + ".jpg" } })
    {
        SCOPED_TRACE (what);
        zenity.answerWithBytes (printed);
        openImageFile();
        EXPECT_EQ (takeAlerts(), (std::vector<ShownAlert> { { "Open", notUtf8 } }));
        EXPECT_FALSE (isRunUnderWay());
        EXPECT_TRUE (gOriginalImage == photo);

        // Saved, "(null)" would have been written as "(null).JPG" in the folder the dialog started in.
        zenity.answerWithBytes (printed);
        saveResultImage();
        EXPECT_EQ (takeAlerts(), (std::vector<ShownAlert> { { "Save", notUtf8 } }));
        EXPECT_TRUE (gResultImage == result);
    }

    EXPECT_EQ (zenity.timesStarted(), 4);
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// --- Refusal while a run is under way -----------------------------------------------------------

TEST_F (EditorActionsTest, busyFlagRefusesAllButLocateFacesAndCompare)
{
    giveViewsMarkers();
    const auto result = gResultImage;
    const auto smooth = gSmoothAmount;
    const auto tone = gToneAmount;
    StandInZenity zenity;

    gIsProcessing = true;

    openImageFile();
    saveResultImage();
    left().watermarkToggle.setToggleState (false, juce::sendNotification);
    left().smoothSlider.setValue (3.0, juce::sendNotificationSync);
    left().toneSlider.setValue (7.0, juce::sendNotificationSync);
    left().localEnhanceToggle.setToggleState (true, juce::sendNotification);
    pumpMessages (50);

    EXPECT_EQ (zenity.timesStarted(), 0); // no dialog was shown
    EXPECT_TRUE (gWatermarkEnabled);
    EXPECT_EQ (gSmoothAmount, smooth);
    EXPECT_EQ (gToneAmount, tone);
    EXPECT_FALSE (gLocalEnhanceEnabled);
    EXPECT_FALSE (isRunUnderWay());
    EXPECT_TRUE (gLeftPanel->isEnabled());
    EXPECT_TRUE (gLocateFacesToggle->isEnabled());
    EXPECT_FALSE (editor->singleView.isWaiting);
    EXPECT_FALSE (editor->compareRightView.isWaiting);
    EXPECT_TRUE (gResultImage == result);
    EXPECT_EQ (editor->singleView.fullImage.getPixelAt (0, 0), juce::Colour (juce::Colours::red));
    EXPECT_EQ (editor->compareRightView.fullImage.getPixelAt (0, 0), juce::Colour (juce::Colours::blue));

    // Locate Faces and Compare are not refused.
    gLocateFacesToggle->setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (gLocateFacesEnabled);
    EXPECT_FALSE (gResultImage == result);
    expectResultViewsShowResult ("Locate Faces");

    left().compareToggle.setToggleState (false, juce::sendNotification);
    EXPECT_EQ (gViewMode, singleView);
    EXPECT_TRUE (editor->singleView.isVisible());
}

// --- Re-composition -----------------------------------------------------------------------------

TEST_F (EditorActionsTest, slidersStoreTheirValueOverTenExactly)
{
    struct Case
    {
        double value;
        float amount;
    };

    const Case cases[] = { { 2.5, 0.25f }, { 0.0, 0.0f }, { 9.0, 0.9f }, { 10.0, 1.0f }, { 1.0, 0.1f } };

    for (auto* slider : { &left().smoothSlider, &left().toneSlider })
    {
        auto& amount = slider == &left().smoothSlider ? gSmoothAmount : gToneAmount;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.value).toStdString());
            giveViewsMarkers();
            slider->setValue (c.value, juce::sendNotificationSync);

            ASSERT_EQ (slider->getValue(), c.value);
            EXPECT_EQ (amount, c.amount);
            EXPECT_TRUE (samePixels (gResultImage, plainBlend()));
            expectResultViewsShowResult (slider == &left().smoothSlider ? "Smooth" : "Tone");
        }
    }
}

// Slider steps as a drag makes them: each result is the blend, both result views get a copy of
// their own, and a result someone took earlier (as Save takes it) never changes. Meanwhile the
// result before last and each view's copy are written again rather than made anew.
TEST_F (EditorActionsTest, sliderStepsNeverChangeAResultHandedOutEarlier)
{
    using testing_support::PixelsWatcher;
    juce::Image saved, savedBefore;
    auto beforeLast = std::make_unique<PixelsWatcher> (juce::Image());
    auto last = std::make_unique<PixelsWatcher> (gResultImage);
    int reusedResults = 0, reusedCopies = 0;

    for (int step = 0; step < 12; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        const PixelsWatcher singleCopy (editor->singleView.fullImage), rightCopy (editor->compareRightView.fullImage);

        auto& slider = step % 2 == 0 ? left().smoothSlider : left().toneSlider;
        slider.setValue (slider.getValue() == 3.0 ? 7.5 : 3.0, juce::sendNotificationSync);

        EXPECT_TRUE (samePixels (gResultImage, plainBlend()));
        EXPECT_NE (gResultImage.getPixelData(), saved.getPixelData());
        EXPECT_TRUE (editor->compareRightView.getImage() == gResultImage);

        for (auto* view : { &editor->singleView, &editor->compareRightView })
        {
            EXPECT_TRUE (samePixels (view->fullImage, gResultImage));
            EXPECT_NE (view->fullImage.getPixelData(), gResultImage.getPixelData());
        }

        reusedResults += beforeLast->isHeldBy (gResultImage);
        reusedCopies += singleCopy.isHeldBy (editor->singleView.fullImage) + rightCopy.isHeldBy (editor->compareRightView.fullImage);
        beforeLast = std::move (last);
        last = std::make_unique<PixelsWatcher> (gResultImage);

        if (step == 3)
        {
            saved = gResultImage;
            savedBefore = saved.createCopy();
        }
    }

    EXPECT_TRUE (samePixels (saved, savedBefore));
    EXPECT_GE (reusedResults, 8);
    EXPECT_GE (reusedCopies, 2 * 11);
}

TEST_F (EditorActionsTest, watermarkToggleRecomposesWithAndWithoutTheLogo)
{
    gWatermarkPath.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    const auto box = getWatermarkBox (gOriginalImage.getWidth(), gOriginalImage.getHeight());
    ASSERT_FALSE (box.isEmpty());

    for (const bool on : { false, true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        giveViewsMarkers();
        left().watermarkToggle.setToggleState (on, juce::sendNotification);
        EXPECT_EQ (gWatermarkEnabled, on);

        const auto blend = plainBlend();
        EXPECT_TRUE (samePixels (gResultImage.getClippedImage (box), blend.getClippedImage (box)) != on);
        EXPECT_EQ (gResultImage.getPixelAt (box.getX() - 5, box.getY() - 5), blend.getPixelAt (box.getX() - 5, box.getY() - 5));
        EXPECT_EQ (gResultImage.getPixelAt (box.getCentreX(), box.getCentreY()) == juce::Colour (juce::Colours::black), on);
        expectResultViewsShowResult ("Watermark");
    }
}

TEST_F (EditorActionsTest, locateFacesRecomposesWithOutlines)
{
    ASSERT_FALSE (gFaceSquares.empty());
    const auto square = gFaceSquares.front();

    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        giveViewsMarkers();
        gLocateFacesToggle->setToggleState (on, juce::sendNotification);
        EXPECT_EQ (gLocateFacesEnabled, on);

        // The outline is one colour along the square's top edge, and the rest is the plain blend.
        const auto blend = plainBlend();
        const auto edgeColour = gResultImage.getPixelAt (square.getX() + 2, square.getY() + 2);
        int outlined = 0;

        for (int x = square.getX() + 2; x < square.getRight() - 2; ++x)
            if (gResultImage.getPixelAt (x, square.getY() + 2) == edgeColour
                && gResultImage.getPixelAt (x, square.getY() + 2) != blend.getPixelAt (x, square.getY() + 2))
                ++outlined;

        EXPECT_EQ (outlined == square.getWidth() - 4, on);
        EXPECT_EQ (gResultImage.getPixelAt (square.getCentreX(), square.getCentreY()),
                   blend.getPixelAt (square.getCentreX(), square.getCentreY()));

        if (! on)
        {
            EXPECT_TRUE (samePixels (gResultImage, blend));
        }

        expectResultViewsShowResult ("Locate Faces");
    }
}

TEST_F (EditorActionsTest, aThrowingCompositionLeavesTheMutexFreeAndTheViewsFed)
{
    const auto photo = gOriginalImage;
    const auto smoothLayer = gSmoothLayer;
    const auto toneLayer = gToneLayer;

    const std::pair<const char*, std::function<void()>> actions[] = {
        { "Smooth", [this] { left().smoothSlider.setValue (left().smoothSlider.getValue() == 4.0 ? 5.0 : 4.0, juce::sendNotificationSync); } },
        { "Tone", [this] { left().toneSlider.setValue (left().toneSlider.getValue() == 4.0 ? 5.0 : 4.0, juce::sendNotificationSync); } },
        { "Watermark", [this] { left().watermarkToggle.setToggleState (! left().watermarkToggle.getToggleState(), juce::sendNotification); } },
        { "Locate Faces", [] { gLocateFacesToggle->setToggleState (! gLocateFacesToggle->getToggleState(), juce::sendNotification); } },
    };

    for (const auto& [name, act] : actions)
    {
        SCOPED_TRACE (name);

        // Layers of one size but a format the composition cannot blend make it throw.
        gOriginalImage = juce::Image (juce::Image::SingleChannel, 16, 16, true);
        gSmoothLayer = juce::Image (juce::Image::SingleChannel, 16, 16, true);
        gToneLayer = juce::Image (juce::Image::SingleChannel, 16, 16, true);
        ASSERT_THROW (renderResult(), std::invalid_argument);

        const auto before = gResultImage;
        giveViewsMarkers();
        act();

        EXPECT_TRUE (mutexIsFree());
        EXPECT_TRUE (gResultImage == before);
        expectResultViewsShowResult (name);

        // With sound layers the next change composes normally.
        gOriginalImage = photo;
        gSmoothLayer = smoothLayer;
        gToneLayer = toneLayer;
        left().smoothSlider.setValue (left().smoothSlider.getValue() + 0.5, juce::sendNotificationSync);
        const juce::Rectangle<int> corner (0, 0, 50, 50);

        for (const auto& square : gFaceSquares)
            ASSERT_FALSE (square.intersects (corner));

        EXPECT_TRUE (mutexIsFree());
        EXPECT_FALSE (gResultImage == before);
        EXPECT_TRUE (samePixels (gResultImage.getClippedImage (corner), plainBlend().getClippedImage (corner)));
        expectResultViewsShowResult (juce::String (name) + ", then Smooth");
    }
}

// --- Compare ------------------------------------------------------------------------------------

TEST_F (EditorActionsTest, compareShowsWholeImagesAndKeepsEachViewsZoomRatio)
{
    auto& single = editor->singleView;
    auto& compareLeft = editor->compareLeftView;
    auto& compareRight = editor->compareRightView;
    ASSERT_EQ (gViewMode, compareViews);
    ASSERT_TRUE (left().compareToggle.getToggleState());

    wheel (compareRight, 0.25f);
    ASSERT_FALSE (gVisibleArea.isEmpty());

    const auto shownWhole = [] (ZoomedImageComponent& view, const juce::Image& image)
    {
        return samePixels (view.fullImage, image) && samePixels (view.getImage(), image);
    };

    giveViewsMarkers();
    for (auto* view : { &single, &compareLeft, &compareRight })
        view->dragAnchor = { 40, 30 };
    gVisibleArea = { 10, 10, 100, 100 };

    left().compareToggle.setToggleState (false, juce::sendNotification);

    EXPECT_EQ (gViewMode, singleView);
    EXPECT_TRUE (single.isVisible());
    EXPECT_FALSE (compareLeft.isVisible());
    EXPECT_FALSE (compareRight.isVisible());
    EXPECT_TRUE (gVisibleArea.isEmpty());
    EXPECT_TRUE (shownWhole (single, gResultImage));
    EXPECT_TRUE (shownWhole (compareLeft, gOriginalImage));
    EXPECT_TRUE (shownWhole (compareRight, gResultImage));

    for (auto* view : { &single, &compareLeft, &compareRight })
        EXPECT_EQ (view->dragAnchor, juce::Point<int>());

    wheel (single, 0.5f);
    EXPECT_EQ (single.zoomRatio, 0.5f);
    EXPECT_EQ (compareRight.zoomRatio, 0.25f);

    left().compareToggle.setToggleState (true, juce::sendNotification);

    EXPECT_EQ (gViewMode, compareViews);
    EXPECT_FALSE (single.isVisible());
    EXPECT_TRUE (compareLeft.isVisible());
    EXPECT_TRUE (compareRight.isVisible());
    EXPECT_TRUE (gVisibleArea.isEmpty());
    EXPECT_TRUE (shownWhole (compareLeft, gOriginalImage));
    EXPECT_TRUE (shownWhole (compareRight, gResultImage));
    EXPECT_EQ (single.zoomRatio, 0.5f);
    EXPECT_EQ (compareLeft.zoomRatio, 0.25f);
    EXPECT_EQ (compareRight.zoomRatio, 0.25f);

    // The next wheel step goes on from the kept ratio: 0.25 + 0.25 shows half of each side.
    wheel (compareRight, 0.25f);
    EXPECT_EQ (compareLeft.zoomRatio, 0.5f);
    EXPECT_EQ (compareRight.zoomRatio, 0.5f);
    EXPECT_EQ (gVisibleArea.getWidth(), gOriginalImage.getWidth() / 2);
    EXPECT_EQ (compareLeft.getImage().getWidth(), gOriginalImage.getWidth() / 2);
}
