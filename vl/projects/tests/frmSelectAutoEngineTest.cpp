/*
 * Drives the engine selection dialog through its real widgets with mouse and key events, then
 * reads the result back through SelectCountry, Choice and Cancelled. The fixture owns one dialog
 * at a time in m_dialog. Message boxes go through DialogSeam, where a test queues the answer
 * before the click that raises the box. TearDown destroys the dialog and then fails the test if a
 * box came unexpectedly or a queued answer was left unused.
 */
#include "vl/projects/frmSelectAutoEngine.h"

#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace vl;
using namespace platform;
using namespace platform::ui;

namespace {

// Each code is both item and key, the form in which open() passes countries on.
platform::Collection<QString> codes(const QStringList& list) {
    platform::Collection<QString> out;
    for (const QString& code : list)
        out.add(code, code);
    return out;
}

// Reads the rows from top to bottom, so comparing the result checks the sorting as well as the
// texts.
QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The ASSERT keeps first() from being called on an empty list, but it leaves just this helper: the
// calling test goes on after a failure.
void tick(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    found.first()->setCheckState(Qt::Checked);
}

} // namespace

class frmSelectAutoEngineTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // The seam's state is static, so whatever an earlier test left there has to be dropped
        // first.
        DialogSeam::reset();
    }
    void TearDown() override {
        // The dialog goes before the checks, so that a box raised by its destruction is still
        // counted.
        m_dialog.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        // A leftover answer means that a box the test counted on never came up.
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Passing nullopt leaves setCountries uncalled, which is not the same as passing an empty
    // collection. A second call destroys the dialog of the first, so a pointer returned earlier
    // must not be used afterwards. The fixture keeps ownership.
    frmSelectAutoEngine* open(const std::optional<platform::Collection<QString>>& countries) {
        m_dialog = std::make_unique<frmSelectAutoEngine>();
        if (countries)
            m_dialog->setCountries(countries);
        m_dialog->show();
        // EXPECT is used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get(), 30000));
        return m_dialog.get();
    }

    // The file maps names to codes at its head and codes to names under [Country Code]. The test
    // that uses it writes it before opening the dialog.
    void writeCountryFile() {
        QFile file(ProgramFolder() + "country.ovs");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("United States=US\r\nGermany=DE\r\nAustria=AT\r\n[Country Code]\r\nUS=United States\r\n"
                   "DE=Germany\r\nAT=Austria\r\n");
    }

    std::unique_ptr<frmSelectAutoEngine> m_dialog;
};

TEST_F(frmSelectAutoEngineTest, StartsFromTheDefaults) {
    frmSelectAutoEngine* dialog = open(std::nullopt);
    EXPECT_EQ(dialog->windowTitle(), "Select Auto Engines");
    ASSERT_EQ(dialog->cboSelect->count(), 2);
    EXPECT_EQ(dialog->cboSelect->itemText(0), "Select");
    EXPECT_EQ(dialog->cboSelect->itemText(1), "Unselect");
    EXPECT_EQ(dialog->cboSelect->currentIndex(), 0);
    EXPECT_TRUE(dialog->optAll->isChecked());
    // The list is enabled by choosing optCountry; while optAll is chosen it stays disabled.
    EXPECT_FALSE(dialog->lstCountry->isEnabled());
    EXPECT_EQ(dialog->lstCountry->count(), 0) << "without Countries the list stays empty";
    EXPECT_TRUE(dialog->chkGeneral->isChecked());
    EXPECT_TRUE(dialog->chkDirectory->isChecked());
    EXPECT_FALSE(dialog->chkFFA->isChecked());
    EXPECT_TRUE(dialog->cmdOK->isDefault());
}

TEST_F(frmSelectAutoEngineTest, CountriesAreNamedAndSortedAndTickedCodesComeBackInListOrder) {
    writeCountryFile();
    frmSelectAutoEngine* dialog = open(codes({"US", "DE", "AT", "XX"}));
    // An entry is name, hyphen, code. XX is not in the country file, so its name part is empty and
    // the entry "-XX" comes ahead of the named ones.
    EXPECT_EQ(entries(dialog->lstCountry), QStringList({"-XX", "Austria-AT", "Germany-DE", "United States-US"}));
    EXPECT_EQ(dialog->lstCountry->currentRow(), 0);

    QTest::mouseClick(dialog->optCountry, Qt::LeftButton);
    EXPECT_TRUE(dialog->lstCountry->isEnabled());
    // Germany is ticked before Austria, yet the result below is "ATDE": codes are gathered in list
    // order, not in the order of ticking, and joined without a separator.
    tick(dialog->lstCountry, "Germany-DE");
    tick(dialog->lstCountry, "Austria-AT");
    // Index 1 is "Unselect", which is why choice.select is false below.
    dialog->cboSelect->setCurrentIndex(1);
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Cancelled());
    EXPECT_EQ(dialog->SelectCountry(), "ATDE");
    const AutoEngineChoice choice = dialog->Choice();
    EXPECT_FALSE(choice.cancelled);
    EXPECT_FALSE(choice.select);
    EXPECT_FALSE(choice.allCountries);
    EXPECT_EQ(choice.countries, QStringList({"AT", "DE"}));
    EXPECT_TRUE(choice.general && choice.directory && !choice.ffa);
}

TEST_F(frmSelectAutoEngineTest, WithoutCountryFileEntriesAreHyphenAndCode) {
    // The return value doesn't matter: the file may not exist in the first place.
    QFile::remove(ProgramFolder() + "country.ovs");
    frmSelectAutoEngine* dialog = open(codes({"US", "DE"}));
    // With no names to sort by, the codes decide: US, DE goes in and DE, US comes out.
    EXPECT_EQ(entries(dialog->lstCountry), QStringList({"-DE", "-US"}));
    // "All" stays chosen and nothing is ticked: OK gives no codes.
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_EQ(dialog->SelectCountry(), "");
    EXPECT_TRUE(dialog->Choice().allCountries);
}

TEST_F(frmSelectAutoEngineTest, TickingFFAAsksAndNoUnticksIt) {
    frmSelectAutoEngine* dialog = open(std::nullopt);
    // The answer has to be queued before the click, since the box is raised and answered while
    // mouseClick is still running.
    DialogSeam::queueButton(vbNo);
    QTest::mouseClick(dialog->chkFFA, Qt::LeftButton);
    EXPECT_FALSE(dialog->chkFFA->isChecked());
    const ShownDialog asked = DialogSeam::lastShown();
    EXPECT_EQ(asked.title, "Select Engines");
    EXPECT_EQ(asked.icon, MsgBoxIcon::Information);
    EXPECT_EQ(asked.buttons, QList<int>({vbYes, vbNo}));
    EXPECT_TRUE(asked.text.endsWith("\r\n\r\nAre you sure you want to submit to FFA sites?"));

    DialogSeam::queueButton(vbYes);
    QTest::mouseClick(dialog->chkFFA, Qt::LeftButton);
    EXPECT_TRUE(dialog->chkFFA->isChecked());
    // Unticking asks nothing.
    QTest::mouseClick(dialog->chkFFA, Qt::LeftButton);
    EXPECT_FALSE(dialog->chkFFA->isChecked());
    // Three clicks but two boxes: neither the untick that follows "No" nor the last click asked
    // anything.
    EXPECT_EQ(DialogSeam::shown().size(), 2);
}

TEST_F(frmSelectAutoEngineTest, OkWithoutAnyTypeWarnsAndStaysOpen) {
    frmSelectAutoEngine* dialog = open(std::nullopt);
    // FFA is off by default, so clearing these two leaves no engine type chosen.
    dialog->chkGeneral->setChecked(false);
    dialog->chkDirectory->setChecked(false);
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);

    const ShownDialog warned = DialogSeam::lastShown();
    EXPECT_EQ(warned.text, "Please select an Engine Type and try again.");
    EXPECT_EQ(warned.icon, MsgBoxIcon::Exclamation);
    EXPECT_EQ(warned.title, "Select Auto Engines");
    EXPECT_TRUE(dialog->isVisible());
    // The refused OK must leave no outcome behind, or the dialog would count as answered while it
    // is still open.
    EXPECT_EQ(dialog->outcome(), ResultDialog::Outcome::None);
    EXPECT_EQ(QApplication::focusWidget(), dialog->chkGeneral);
}

TEST_F(frmSelectAutoEngineTest, CancelEscAndCloseBoxAllCancelAndOnlyHide) {
    using Leave = std::function<void(frmSelectAutoEngine*)>;
    // Three ways out that must give the same result; the name tells in a failure message which one
    // broke.
    const QList<QPair<const char*, Leave>> ways = {
        {"Cancel", [](frmSelectAutoEngine* d) { QTest::mouseClick(d->cmdCancel, Qt::LeftButton); }},
        {"Esc", [](frmSelectAutoEngine* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](frmSelectAutoEngine* d) { d->close(); }},
    };
    for (const auto& [name, leave] : ways) {
        frmSelectAutoEngine* dialog = open(std::nullopt);
        // Turns null if leaving deletes the dialog. It must not, because m_dialog still owns it
        // and the caller reads the choice after it is hidden.
        QPointer<frmSelectAutoEngine> alive(dialog);
        leave(dialog);
        // Lets events posted on the way out run before the state is read.
        QApplication::processEvents();
        // ASSERT, because the lines below use the raw pointer.
        ASSERT_TRUE(alive) << name;
        EXPECT_FALSE(dialog->isVisible()) << name;
        EXPECT_TRUE(dialog->Cancelled()) << name;
        EXPECT_TRUE(dialog->Choice().cancelled) << name;
    }
}

TEST_F(frmSelectAutoEngineTest, ShowModalReturnsWhenOkHidesIt) {
    // Built here and not by open(), which would already show the dialog without blocking.
    m_dialog = std::make_unique<frmSelectAutoEngine>();
    frmSelectAutoEngine* dialog = m_dialog.get();
    // showModal blocks until the dialog is hidden, so the click is scheduled beforehand; the zero
    // timer fires once the modal event loop runs.
    QTimer::singleShot(0, dialog, [dialog] { QTest::mouseClick(dialog->cmdOK, Qt::LeftButton); });
    EXPECT_EQ(dialog->showModal(), ResultDialog::Outcome::Ok);
    EXPECT_FALSE(dialog->Choice().cancelled);
}
