/*
 * Drives the three choices made for one person (picture, dismiss folder, sound) and checks the
 * shipped sound files themselves. SetUp writes an account to the program folder, start adds a
 * person and folders on disk and brings up a main window that reads them, and each dialog is then
 * built on person 0 of that window. The tests read the person straight from the window's address
 * book to see whether OK wrote and Cancel did not. Sounds go to a recording player instead of
 * being heard, so a press can be checked by the path it asked for.
 */
#include "lumora/windows/PersonChoiceDialogs.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/WaveSound.h"
#include "tests/support/OrvelTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

#include <memory>

namespace lumora {
namespace {

using platform::ui::DialogSeam;

// The recorder is a free function with no object to write to, so its list is global; SetUp empties
// it so that one test's sounds don't count in the next.
QStringList g_played;
void recordSound(const QString& path) {
    g_played.append(path);
}

// The main window started on the account "Main" with one person, Ann Lee, and two folders of the user's.
class PersonChoiceDialogsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        UserSettings user;
        GeneralSettings general;
        // An ASSERT inside a called function only leaves that function, so the wrapper is needed
        // to stop SetUp when the seeding fails.
        ASSERT_NO_FATAL_FAILURE(test::SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
        g_played.clear();
        // The player in use before is kept so that TearDown can put it back; without that the
        // recorder would stay installed for later tests.
        m_oldPlayer = setSoundPlayer(recordSound);
    }

    void TearDown() override {
        setSoundPlayer(m_oldPlayer);
        // The window was made after the base fixture was set up, so it is destroyed before the
        // base is torn down.
        window.reset();
        OrvelTest::TearDown();
    }

    // Everything is saved before the window is made, because the window gets its people and
    // folders from disk. A test that needs other sound files arranges them before calling this.
    void start() {
        AddressBook book;
        PersonTexts texts;
        texts.name = "Ann Lee";
        texts.emailAddress = "ann@lee.example";
        AddressBook_AddPerson(book, texts, 4, 13, "Boing", kDoneFolder);
        ASSERT_EQ(AddressBook_Save(book, program, "Main"), 1);
        FolderList folders;
        Folders_Load(folders, program, "Main");
        Folders_Add(folders, "Family");
        Folders_Add(folders, "A new folder (2)");
        ASSERT_EQ(Folders_Save(folders, program, "Main"), 1);
        window = std::make_unique<MainWindow>(program);
        // The question comes up inside startUp, so its answer has to be waiting in the queue
        // beforehand.
        DialogSeam::queueButton(platform::vbNo); // a new junk filter, not built from the folders
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        setSoundPlayer(recordSound); // in place of the player the program installs at its start
    }

    // This is a reference into the window's live address book: tests both set fields through it
    // and see what a dialog wrote. It is valid only after start has succeeded.
    Person& ann() const { return window->client().addressBook()->people[0]; }

    // The Sounds folder holding only empty files of these names, in place of the shipped sounds.
    void makeSounds(const QStringList& files) {
        // The folder is removed first so that no shipped sound mixes with the given names and
        // shifts the positions the tests press.
        ASSERT_TRUE(QDir(program + "/Sounds").removeRecursively());
        ASSERT_TRUE(QDir().mkpath(program + "/Sounds"));
        for (const QString& file : files) {
            QFile f(program + "/Sounds/" + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    QString program;
    std::unique_ptr<MainWindow> window;
    SoundPlayer m_oldPlayer = nullptr;
};

TEST_F(PersonChoiceDialogsTest, IconPickerOpensOnThePersonsPageAndPicksOnEveryPage) {
    ASSERT_NO_FATAL_FAILURE(start());
    IconPickerDialog picker(*window, 0, window.get());
    picker.show();
    EXPECT_EQ(picker.windowTitle(), "Choose an icon for Ann Lee");
    EXPECT_EQ(picker.size(), QSize(512, 327));
    // A page holds six rows of twelve pictures, so row 13 is on page 13 / 6 = 2, as the second row
    // there.
    EXPECT_EQ(picker.page(), 2); // row 13 lies on "Art"
    EXPECT_EQ(picker.chosenColumn(), 4);
    EXPECT_EQ(picker.chosenRow(), 13);
    // Cancel 16 pixels in from the bottom right, OK 8 pixels to its left.
    EXPECT_EQ(picker.cancelButton()->geometry().right() + 1, 512 - 16);
    EXPECT_EQ(picker.cancelButton()->geometry().bottom() + 1, 327 - 16);
    EXPECT_EQ(picker.okButton()->geometry().right() + 1 + 8, picker.cancelButton()->x());

    // Tabs follow each other from x 15, each 23 high at y 16.
    ASSERT_EQ(picker.tabRects().size(), 6);
    EXPECT_EQ(picker.tabRects()[0].left(), 15);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(picker.tabRects()[i].left(), picker.tabRects()[i - 1].left() + picker.tabRects()[i - 1].width());
    EXPECT_EQ(IconPickerDialog::tabTexts(), QStringList({"General", "Flags", "Art", "Fun", "Nature", "Work"}));

    // The frame is drawn only on the chosen picture's page.
    const QImage art = picker.render();
    // Cells are 40 pixels apart starting at 16, 39, so this is x 176, y 99: the left edge of
    // column 4 in the page's second row, halfway down, where the frame of the chosen picture runs.
    const QRgb frame = art.pixel(16 + 40 * 4, 39 + 40 * 1 + 20);
    picker.pressAt(picker.tabRects()[0].center());
    EXPECT_EQ(picker.page(), 0);
    EXPECT_EQ(picker.chosenRow(), 13);
    EXPECT_NE(picker.render().pixel(16 + 40 * 4, 39 + 40 * 1 + 20), frame);

    // The first and last pressable corners: 17, 40 falls in cell 0, 0, while 495, 278 gives (495 -
    // 16) / 40 = 11 and (278 - 39) / 40 = 5. On page 0 the row on the page is also the row on the
    // sheet.
    picker.pressAt({17, 40});
    EXPECT_EQ(picker.chosenColumn(), 0);
    EXPECT_EQ(picker.chosenRow(), 0);
    picker.pressAt({512 - 17, 278});
    EXPECT_EQ(picker.chosenColumn(), 11);
    EXPECT_EQ(picker.chosenRow(), 5);
    // Outside the icon area nothing changes.
    picker.pressAt({16, 100});
    EXPECT_EQ(picker.chosenColumn(), 11);

    const QRect work = picker.tabRects()[5];
    // QRect's right and bottom are the last pixels inside, so this point lies one pixel outside
    // the tab on both axes and must still choose it.
    QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, {work.right() + 1, work.bottom() + 1});
    EXPECT_EQ(picker.page(), 5);
    // The point 305, 168 is column 7 and row 3 of the page, and page 5 adds 5 * 6 rows, giving row
    // 33. The double click also accepts the dialog, which is why the person is already changed
    // below.
    QTest::mouseDClick(&picker, Qt::LeftButton, Qt::NoModifier, {20 + 40 * 7 + 5, 43 + 40 * 3 + 5});
    EXPECT_EQ(picker.result(), 1);
    EXPECT_EQ(ann().pictureColumn, 7);
    EXPECT_EQ(ann().pictureRow, 33);
}

TEST_F(PersonChoiceDialogsTest, IconPickerCancelKeepsThePicture) {
    ASSERT_NO_FATAL_FAILURE(start());
    IconPickerDialog picker(*window, 0, window.get());
    // This moves the choice from column 4 to column 2 of the same row, so Cancel has a real change
    // to discard.
    picker.pressAt({100, 100});
    picker.cmdCancel_Click();
    EXPECT_EQ(picker.result(), 0);
    EXPECT_EQ(ann().pictureColumn, 4);
    EXPECT_EQ(ann().pictureRow, 13);
}

TEST_F(PersonChoiceDialogsTest, DismissToOffersDoneAndTheUsersFolders) {
    ASSERT_NO_FATAL_FAILURE(start());
    const FolderList& folders = *window->client().folders();
    // The two added folders stand at indices 5 and 6, behind the five the list already held; of
    // those five the dialog offers only Done.
    ann().dismissFolderId = folders.folders[6].id; // A new folder (2)
    DismissToDialog choice(*window, 0, window.get());
    EXPECT_EQ(choice.windowTitle(), "Choose a 'Dismiss To' folder for Ann Lee");
    EXPECT_EQ(choice.textLabel()->text(),
              "On clicking the \"Dismiss\" button, this email will be transferred to the folder:");
    QStringList items;
    for (int i = 0; i < choice.folderCombo()->count(); ++i)
        items.append(choice.folderCombo()->itemText(i));
    EXPECT_EQ(items, QStringList({"Done", "Family", "A new folder (2)"}));
    EXPECT_EQ(choice.folderCombo()->currentText(), "A new folder (2)");

    choice.folderCombo()->setCurrentIndex(1);
    choice.cmdOK_Click();
    // Entry 1 of the box is index 5 of the folder list, so the dialog has to map its entries back
    // to ids rather than use the box's index.
    EXPECT_EQ(ann().dismissFolderId, folders.folders[5].id);

    // An id that names no folder selects Done; Cancel writes nothing.
    ann().dismissFolderId = 999;
    DismissToDialog other(*window, 0, window.get());
    EXPECT_EQ(other.folderCombo()->currentText(), "Done");
    // Moving off the preselected Done makes sure Cancel drops a choice, and that the unknown id is
    // not quietly replaced.
    other.folderCombo()->setCurrentIndex(2);
    other.cmdCancel_Click();
    EXPECT_EQ(ann().dismissFolderId, 999);
}

TEST_F(PersonChoiceDialogsTest, SoundsAreListedSortedAndCappedAndAClickPlaysOne) {
    QStringList files;
    for (int i = 0; i < 70; ++i)
        files.append(QString("s%1.wav").arg(i, 2, 10, QChar(u'0')));
    ASSERT_NO_FATAL_FAILURE(makeSounds(files));
    const QStringList sounds = SoundPickerDialog::findSounds(program + "/Sounds");
    // The cap of 66 equals six rows of eleven sounds, the grid the dialog lays out. Only the
    // number and the order are checked here, not which of the 70 files are left out.
    ASSERT_EQ(sounds.size(), 66);
    QStringList sorted = sounds;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(sounds, sorted);

    QDir(program + "/Sounds").removeRecursively();
    // The names cover the ways an ending is cut: ".wav" and ".WAV" come off, a name with ".wav"
    // twice is cut at the first, and the mixed-case ".Wav" is found but listed as "Unknown",
    // sorted under that word.
    ASSERT_NO_FATAL_FAILURE(makeSounds({"boing.wav", "Chime.WAV", "Odd.Wav", "Applause.wav.bak.wav", "zap.wav"}));
    EXPECT_EQ(SoundPickerDialog::findSounds(program + "/Sounds"),
              QStringList({"Applause", "boing", "Chime", "Unknown", "zap"}));
}

TEST_F(PersonChoiceDialogsTest, SoundChoiceHighlightsPlaysAndWritesOnOkOnly) {
    ASSERT_NO_FATAL_FAILURE(makeSounds({"Boing.wav", "Chime.wav", "Zap.wav"}));
    ASSERT_NO_FATAL_FAILURE(start());
    {
        // The block destroys the first dialog before the second one is opened on the same person.
        SoundPickerDialog choice(*window, 0, window.get());
        choice.show();
        EXPECT_EQ(choice.windowTitle(), "Choose a sound for Ann Lee");
        EXPECT_EQ(choice.size(), QSize(704, 420));
        EXPECT_EQ(choice.highlighted(), 0); // "Boing"
        // Cells are 64 wide and 60 high, so x 158 is column 2 of the first row, which is "Zap" in
        // sorted order.
        QTest::mouseClick(&choice, Qt::LeftButton, Qt::NoModifier, {2 * 64 + 30, 30});
        EXPECT_EQ(choice.highlighted(), 2);
        EXPECT_EQ(g_played, QStringList({program + "/Sounds/Zap.wav"}));
        // A press where no sound lies does nothing.
        choice.pressAt({5 * 64 + 30, 30});
        // 200 / 60 = 3, so this is index 3 * 11 = 33, well past the three sounds.
        choice.pressAt({30, 200});
        EXPECT_EQ(choice.highlighted(), 2);
        choice.cmdCancel_Click();
        EXPECT_EQ(ann().sound, "Boing");
    }
    SoundPickerDialog choice(*window, 0, window.get());
    choice.show();
    // x 94 lies in column 1, "Chime"; the double click both chooses it and closes the dialog as OK
    // does.
    QTest::mouseDClick(&choice, Qt::LeftButton, Qt::NoModifier, {64 + 30, 30});
    EXPECT_EQ(choice.result(), 1);
    EXPECT_EQ(ann().sound, "Chime");
}

TEST_F(PersonChoiceDialogsTest, WithoutSoundFilesTheChoiceWarnsAndOkKeepsTheSound) {
    ASSERT_TRUE(QDir(program + "/Sounds").removeRecursively()); // the user deleted the shipped sounds
    ASSERT_NO_FATAL_FAILURE(start());
    // The warning appears while the dialog is being constructed, so the button is queued before
    // that.
    DialogSeam::queueButton(platform::vbOK);
    SoundPickerDialog choice(*window, 0, window.get());
    EXPECT_EQ(DialogSeam::lastShown().text, "Couldn't find any .wav files!");
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
    EXPECT_TRUE(choice.sounds().isEmpty());
    // With an empty list there is nothing highlighted to write, so OK must leave the old sound
    // alone.
    choice.cmdOK_Click();
    EXPECT_EQ(ann().sound, "Boing");
}

// A new user's program folder holds the shipped sounds: the choice lists them with no warning, a new person's
// sound "Boing" is among them and highlighted, and pressing it plays a file that is there.
TEST_F(PersonChoiceDialogsTest, AFreshProgramFolderListsTheShippedSoundsWithTheNewPersonsBoing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(ann().sound, "Boing");
    // Starting the window already showed a box, so the count is taken here and compared, not
    // expected to be zero.
    const qsizetype boxes = DialogSeam::shown().size();
    SoundPickerDialog choice(*window, 0, window.get());
    choice.show();
    EXPECT_EQ(DialogSeam::shown().size(), boxes) << DialogSeam::lastShown().text.toStdString();
    const QStringList sounds = choice.sounds();
    EXPECT_GE(sounds.size(), 7) << sounds.join(' ').toStdString();
    for (const char* name : {"Boing", "Bell", "Chime", "Ding", "Knock", "Pop", "Whistle"})
        EXPECT_TRUE(sounds.contains(name)) << name;
    const int boing = int(sounds.indexOf("Boing"));
    ASSERT_GE(boing, 0);
    EXPECT_EQ(choice.highlighted(), boing);
    // Sounds fill the grid row by row, eleven to a row: index 13 would be column 2 of the second
    // row, pressed at 158, 90.
    choice.pressAt({boing % 11 * 64 + 30, boing / 11 * 60 + 30});
    ASSERT_EQ(g_played.size(), 1);
    EXPECT_EQ(g_played[0], program + "/Sounds/Boing.wav");
    EXPECT_TRUE(platform::ui::isWaveFile(g_played[0]));
}

// Every shipped sound, as a new user's program folder holds it: a whole mono 16-bit 22050 Hz PCM wave of at
// most half a second that is not silent, and no two of them alike.
TEST_F(PersonChoiceDialogsTest, EveryShippedSoundIsAShortAudibleMonoPcmWaveOfItsOwn) {
    QStringList files;
    for (const QString& name : QDir(program + "/Sounds").entryList({"*.wav"}, QDir::Files))
        files.append(program + "/Sounds/" + name);
    ASSERT_GE(files.size(), 7);
    // This sound lies beside the Sounds folder rather than in it, and is held to the same checks.
    files.append(program + "/SpellingMistake.wav");
    QSet<QByteArray> samples;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The fixed offsets read below end at byte 44: 12 bytes of RIFF header, 24 of format chunk
        // and 8 of data chunk header. A shorter file must stop here, before anything is read past
        // its end.
        ASSERT_GE(bytes.size(), 44);
        const auto u32 = [&bytes](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        const auto u16 = [&bytes](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
        EXPECT_EQ(bytes.mid(0, 4), "RIFF");
        // The RIFF size leaves out the tag and the size field themselves, 8 bytes.
        EXPECT_EQ(u32(4), quint32(bytes.size() - 8));
        EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32(16), 16u);
        EXPECT_EQ(u16(20), 1u); // PCM
        EXPECT_EQ(u16(22), 1u); // mono
        EXPECT_EQ(u32(24), 22050u);
        // Bytes per second: 22050 samples of 2 bytes each.
        EXPECT_EQ(u32(28), 44100u);
        EXPECT_EQ(u16(32), 2u);
        EXPECT_EQ(u16(34), 16u);
        EXPECT_EQ(bytes.mid(36, 4), "data");
        const quint32 dataBytes = u32(40);
        EXPECT_EQ(dataBytes, quint32(bytes.size() - 44));
        // 22050 bytes are 11025 samples, which at 22050 Hz last 0.5 seconds.
        EXPECT_LE(dataBytes, 22050u); // half a second
        EXPECT_TRUE(platform::ui::isWaveFile(path));
        // The loudest sample decides whether the sound is audible. Samples are widened to int
        // before abs, so -32768 gives 32768 without overflow.
        int peak = 0;
        for (int at = 44; at + 1 < bytes.size(); at += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(bytes.constData() + at))));
        EXPECT_GT(peak, 4000);
        // Only the samples are compared, so two files with the same sound cannot pass by differing
        // in their headers.
        EXPECT_FALSE(samples.contains(bytes.mid(44))) << "the same sound as another";
        samples.insert(bytes.mid(44));
    }
}

} // namespace
} // namespace lumora
