// Every help topic the programs open has its page. The help folder is the program folder's "help",
// filled from data/vl (vl and the scheduler share it); a topic's page is "<topic>.html".
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString helpPagesSourceRoot() {
    return QDir::cleanPath(QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../.."));
}

// The topics named in the sources of `folders` (their tests left out): help constants, topics passed
// to the help directly or to a message box with a Help button, and the tables of linked topics.
QMap<int, QString> helpTopicsInSources(const QStringList& folders) {
    // "constexpr int kHelpTopic = 510;", "kTipsHelpTopic = 1120", "kHelpContext = 90"
    static const QRegularExpression constant(QStringLiteral(R"(\bk\w*(?:Help|Topic)\w*\s*=\s*(\d+)\s*;)"));
    // "showTopic(130)"
    static const QRegularExpression direct(QStringLiteral(R"(\bshowTopic\(\s*(\d+)\s*\))"));
    // "msgBox(prompt, vbYesNo + vbMsgBoxHelpButton, title, 170, this)": the number after the title
    static const QRegularExpression box(QStringLiteral(R"(vbMsgBoxHelpButton\s*,[^;,]*,\s*(\d+)\s*[,)])"));
    // "int topics[] = {160, 200, ...}"
    static const QRegularExpression list(QStringLiteral(R"(\btopics\s*\[\]\s*=\s*\{([\d,\s]*)\})"));
    // A table of links whose rows end in their topic: {"Caption", 1290}, in a file with "int topic;"
    static const QRegularExpression row(QStringLiteral(R"re("\s*,\s*(\d+)\s*\})re"));
    static const QRegularExpression number(QStringLiteral(R"(\d+)"));

    QMap<int, QString> topics;
    const auto add = [&](const QString& digits, const QString& where) {
        const int topic = digits.toInt();
        if (topic > 0 && !topics.contains(topic))
            topics.insert(topic, where);
    };
    for (const QString& folder : folders) {
        QDirIterator it(helpPagesSourceRoot() + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/tests/")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            const QString where = QDir(helpPagesSourceRoot()).relativeFilePath(path);
            for (const QRegularExpression* pattern : {&constant, &direct, &box})
                for (const QRegularExpressionMatch& m : pattern->globalMatch(text))
                    add(m.captured(1), where);
            for (const QRegularExpressionMatch& m : list.globalMatch(text))
                for (const QRegularExpressionMatch& n : number.globalMatch(m.captured(1)))
                    add(n.captured(0), where);
            if (text.contains(QRegularExpression(QStringLiteral(R"(\bint\s+topic\s*;)"))))
                for (const QRegularExpressionMatch& m : row.globalMatch(text))
                    add(m.captured(1), where);
        }
    }
    return topics;
}

TEST(HelpPages, EveryTopicTheProgramsOpenHasItsPage) {
    const QMap<int, QString> topics = helpTopicsInSources({QStringLiteral("vl"), QStringLiteral("scheduler")});
    // One topic of each kind of place, so that a reading that finds nothing cannot pass: a constant,
    // a call, a message box's Help button, the profile editor's tab topics, the start page's and the
    // submission window's link tables, and the scheduler's.
    for (int known : {510, 130, 170, 240, 740, 1100, 480})
        EXPECT_TRUE(topics.contains(known)) << "topic " << known << " not found in the sources";

    const QString help = helpPagesSourceRoot() + QStringLiteral("/data/vl/help/");
    ASSERT_TRUE(QFileInfo::exists(help + QStringLiteral("index.html")));
    for (auto it = topics.cbegin(); it != topics.cend(); ++it) {
        const QString page = help + QString::number(it.key()) + QStringLiteral(".html");
        EXPECT_TRUE(QFileInfo(page).isFile())
            << "topic " << it.key() << " (" << it.value().toStdString() << ") has no page " << page.toStdString();
    }
}

} // namespace
