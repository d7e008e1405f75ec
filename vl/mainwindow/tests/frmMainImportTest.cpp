#include "MainWindowFixture.h"

#include "platform/ui/Dialogs.h"

#include <QAction>

using namespace vl;
using namespace vl::test;
using namespace platform;
using namespace platform::ui;

namespace {

using ImportTest = MainWindowTest;

// The line of the saved "Profile.dat" that holds `key`, as its bytes stand (the reader would cut it).
QByteArray savedLine(const QByteArray& file, const QByteArray& key) {
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith(key + '='))
            return line.chopped(line.endsWith('\r') ? 1 : 0).mid(key.size() + 1);
    }
    return "(missing)";
}

// File › Import › Previous Versions Profile and › Web Form Data: values longer than the profile holds are
// named in the import's own box with what became of them, before the profile is saved; the saved file holds
// what the box says, never a value the profile would read back cut.
TEST_F(ImportTest, ValuesLongerThanTheProfileHoldsAreNamedInTheImportBox) {
    const QString longURL = "http://b.example/" + QString(1100 - 17, u'u');
    const QString fitURL = "http://a.example/" + QString(559 - 17, u'f');
    const QString title(1100, u'T');
    const QString keywords(300, u'k');
    const QString description(400, u'd');
    // Counted in characters: an emoji is one, and the cut never splits it.
    const QString company = QString(557, u'c') + QString::fromUtf8("\U0001F600\U0001F600\U0001F600");
    const QString address(1100, u'a');
    // Stored protected, which would take more than a value reads back.
    const QString password(400, u'p');
    const QString fields = "6 values were longer than the profile holds:\r\n\r\n"
                           "Title: cut to 559 of its 1100 characters\r\n"
                           "Keywords: cut to 200 of its 300 characters\r\n"
                           "Description: cut to 250 of its 400 characters\r\n"
                           "Company: cut to 559 of its 560 characters\r\n"
                           "Address: cut to 559 of its 1100 characters\r\n"
                           "Password: left out, it is longer than the profile holds once protected";
    const QString urls = "1 URL longer than 559 characters was not added:\r\n\r\n" + longURL.left(80) + "...";
    const struct {
        const char* file;
        int menuItem;
        QString text;
        const char* boxTitle;
        QString said;
    } cases[] = {
        {"old.ovs", 2,
         "[Web Site Info]\r\nTitle=" + title + "\r\nKeyword=" + keywords + "\r\nDescription=" + description +
             "\r\nCompany=" + company + "\r\nAddress=" + address + "\r\nPassword=" + password +
             "\r\nLastURL=2\r\n[URL]\r\nURL1=" + longURL + "\r\nURL2=" + fitURL + "\r\n",
         "Import Previous Versions Profile", "old:\r\n\r\n" + urls + "\r\n\r\n" + fields},
        {"form.txt", 4,
         "Title: " + title + "\r\nKeywords: " + keywords + "\r\nDescription: " + description +
             "\r\nCompany: " + company + "\r\nAddress: " + address + "\r\nPassword: " + password +
             "\r\nURL1: " + longURL + "\r\nURL2: " + fitURL + "\r\n",
         "Import Web Form Data", urls + "\r\n\r\n" + fields},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeProjectFile("[Alpha]\r\nHome\r\n");
        const QString path = writeFile(QStringLiteral("in/") + c.file, c.text.toUtf8());
        open();
        window()->grdTree->select(0, 0);
        DialogSeam::queue(DialogAnswer::openFile(path));
        DialogSeam::queueButton(vbOK);
        window()->menus().mnuFileImportItem[c.menuItem]->trigger();
        const ShownDialog box = DialogSeam::lastShown();
        EXPECT_EQ(box.title, c.boxTitle);
        EXPECT_EQ(box.text, c.said);
        EXPECT_EQ(box.icon, MsgBoxIcon::Exclamation);

        const QString name = QFileInfo(path).completeBaseName();
        const QByteArray saved = readFile(ProgramFolder() + "Projects/Alpha/" + name + "/Profile.dat");
        EXPECT_EQ(savedLine(saved, "Title"), title.left(559).toUtf8());
        EXPECT_EQ(savedLine(saved, "Keywords"), keywords.left(200).toUtf8());
        EXPECT_EQ(savedLine(saved, "Description"), description.left(250).toUtf8());
        EXPECT_EQ(savedLine(saved, "Company"),
                  (company.left(557) + QString::fromUtf8("\U0001F600\U0001F600")).toUtf8());
        EXPECT_EQ(savedLine(saved, "Address"), address.left(559).toUtf8());
        EXPECT_EQ(savedLine(saved, "Password"), "");
        clsProfile back;
        back.Project = "Alpha";
        back.WebSite = name;
        back.GetSettings();
        ASSERT_TRUE(back.URL.has_value());
        ASSERT_EQ(back.URL->count(), 1);
        EXPECT_EQ(back.URL->item(1).URL(), fitURL);
        m_window.reset();
        DialogSeam::reset();
    }
}

} // namespace
