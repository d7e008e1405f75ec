/*
 * Asks for four search texts and two options and hands them to Search_Run. The constructor fills
 * the controls from the window's search memory, so the dialog opens with what was remembered. The
 * Search button leads to cmdSearch_Click, which reads the controls, runs the search on the
 * client's mailbox view and accepts. Cancel goes straight to reject, so changed texts are dropped
 * without reaching Search_Run. run() blocks until either has happened.
 */
#include "lumora/windows/SearchDialog.h"

#include "lumora/engine/Search.h"
#include "lumora/windows/Commands.h"
#include "lumora/windows/MainWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

namespace {

// A search text is one line: a pasted line break or control character would only never match.
QString searchText(const QLineEdit* edit) {
    QString text = edit->text().left(SearchMemory::kMaxText);
    // Each such character becomes one blank instead of being dropped, so the words on both sides
    // stay apart: "a", tab, "b" turns into "a b".
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    return text;
}

} // namespace

SearchDialog::SearchDialog(MainWindow& window) : QDialog(&window), m_window(window) {
    setObjectName(QStringLiteral("Search"));
    setWindowTitle(QStringLiteral("Search"));
    setModal(true);

    const SearchMemory& memory = window.searchMemory();
    auto* searchFor = new QGroupBox(QStringLiteral("Search for"));
    searchFor->setObjectName(QStringLiteral("frameSearchFor"));
    auto* grid = new QGridLayout(searchFor);
    // Adds a caption and its edit as one grid row and returns the edit for the member. Both are
    // made without a parent; the grid puts them under the group box, which then owns them.
    const auto addEdit = [grid](int row, const QString& caption, const QString& name, const QString& text) {
        auto* label = new QLabel(caption);
        label->setObjectName(QStringLiteral("label") + name);
        auto* edit = new QLineEdit(text);
        edit->setObjectName(QStringLiteral("edit") + name);
        edit->setMaxLength(int(SearchMemory::kMaxText));
        edit->setMinimumWidth(260);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    m_name = addEdit(0, QStringLiteral("Name"), QStringLiteral("1000"), memory.name);
    m_address = addEdit(1, QStringLiteral("Email address"), QStringLiteral("1001"), memory.address);
    m_subject = addEdit(2, QStringLiteral("Subject"), QStringLiteral("1073"), memory.subject);
    m_text = addEdit(3, QStringLiteral("Text"), QStringLiteral("1074"), memory.text);

    auto* options = new QGroupBox(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("frameOptions"));
    auto* optionRows = new QVBoxLayout(options);
    m_caseInsensitive = new QCheckBox(QStringLiteral("Case insensitive"));
    m_caseInsensitive->setObjectName(QStringLiteral("check1076"));
    m_caseInsensitive->setChecked(memory.caseInsensitive);
    m_skipJunk = new QCheckBox(QStringLiteral("Don't bother looking in Junk folder"));
    m_skipJunk->setObjectName(QStringLiteral("check1077"));
    m_skipJunk->setChecked(memory.skipJunk);
    optionRows->addWidget(m_caseInsensitive);
    optionRows->addWidget(m_skipJunk);

    m_search = new QPushButton(QStringLiteral("Search"));
    m_search->setObjectName(QStringLiteral("cmdSearch"));
    // Enter in one of the text fields therefore starts the search.
    m_search->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_search, &QPushButton::clicked, this, &SearchDialog::cmdSearch_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_search);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchFor);
    layout->addWidget(options);
    layout->addLayout(buttons);
    adjustSize();
    centreOnOwner(*this, &window);
}

int SearchDialog::run(MainWindow& window) {
    SearchDialog dialog(window);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void SearchDialog::cmdSearch_Click() {
    // The dialog goes first, so that the filled Search folder is painted without it.
    hide();
    // The view carries its own client size, so the window's current one is written into it before
    // Search_Run works on the view.
    MailboxView& view = m_window.client().mailboxView();
    view.clientWidth = m_window.clientWidth();
    view.clientHeight = m_window.clientHeight();
    if (Search_Run(view, m_window.searchMemory(), searchText(m_name), searchText(m_address), searchText(m_subject),
                   searchText(m_text), m_caseInsensitive->isChecked(), m_skipJunk->isChecked()))
        m_window.redrawPanes();
    // Reached whatever Search_Run returned, which decides only the repaint. It is needed although
    // the dialog is already hidden: hiding ends the loop of exec() but leaves the result at 0, and
    // run() would then report a cancel.
    accept();
}

} // namespace lumora
