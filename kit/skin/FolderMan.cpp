/*
 * Lets the user pick a folder in a modal dialog, with m_folder as the one result behind both
 * inputs. Prepare copies it into the edit line and moves the tree; after that a tree click, typing
 * or a new folder writes it at once. A click also refreshes the edit line, while typing leaves the
 * tree where it is.
 */
#include "kit/skin/FolderMan.h"

#include "kit/core/KitUtils.h"
#include "kit/skin/DirTree.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

TFolderMan::TFolderMan(QWidget* parent)
    : ResultDialog(parent), Head(new QLabel(QStringLiteral("Please choose the installation folder."))),
      PathLabel(new QLabel(QStringLiteral("Path:"))), PathEdit(new QLineEdit),
      DirLabel(new QLabel(QStringLiteral("Directories"))), DirTree(new TDirTree),
      NewBut(new QPushButton(QStringLiteral("New Folder"), this)), OKBut(new QPushButton(QStringLiteral("OK"), this)),
      CancelBut(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("FolderMan"));
    setWindowTitle(QStringLiteral("Choose Folder"));
    // A hidden widget gets its resize event only when it is shown, so resizeEvent finds m_panel
    // already made.
    resize(324, 359);
    Head->setObjectName(QStringLiteral("Head"));
    Head->setFixedHeight(22);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    DirTree->setObjectName(QStringLiteral("DirTree"));
    NewBut->setObjectName(QStringLiteral("NewBut"));
    OKBut->setObjectName(QStringLiteral("OKBut"));
    CancelBut->setObjectName(QStringLiteral("CancelBut"));

    // The panel grows with the dialog; the buttons keep their distance to the bottom-right corner.
    m_panel = new QWidget(this);
    m_panel->setGeometry(13, 14, 289, 271);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Head);
    layout->addWidget(PathLabel);
    layout->addWidget(PathEdit);
    layout->addWidget(DirLabel);
    layout->addWidget(DirTree, 1);
    for (QPushButton* button : {NewBut, OKBut, CancelBut})
        button->resize(75, 24);
    NewBut->move(14, 296);
    OKBut->move(148, 296);
    CancelBut->move(228, 296);
    NewBut->hide();

    DirTree->SetDirTypes(dtNormal | dtAll);
    DirTree->SetGoBelowRecycleBin(true);
    DirTree->FastLoad = false;
    setOkButton(OKBut);
    setCancelButton(CancelBut);
    connect(DirTree, &QTreeWidget::itemClicked, this, [this] { DirTreeClick(); });
    // textEdited reports only the user's typing, so setText in Prepare and DirTreeClick does not
    // come back through PathEditChange.
    connect(PathEdit, &QLineEdit::textEdited, this, [this] { PathEditChange(); });
    connect(NewBut, &QPushButton::clicked, this, [this] { NewButClick(); });
}

void TFolderMan::resizeEvent(QResizeEvent* event) {
    ResultDialog::resizeEvent(event);
    // Offsets are taken from the 324 x 359 design size, not from the last size, so repeated
    // resizing adds no drift. At 424 x 409 the panel becomes 389 x 321 and OK moves to (248, 346).
    const int dw = width() - 324, dh = height() - 359;
    m_panel->setGeometry(13, 14, 289 + dw, 271 + dh);
    NewBut->move(14 + dw, 296 + dh);
    OKBut->move(148 + dw, 296 + dh);
    CancelBut->move(228 + dw, 296 + dh);
}

void TFolderMan::Prepare() {
    PathEdit->setText(m_folder);
    if (!m_folder.isEmpty() && QFileInfo(m_folder).isDir()) {
        DirTree->SetDirectory(m_folder);
    } else {
        // The programs folder, or the nearest folder above it while no install has made it yet.
        QString start = QDir::cleanPath(GetProgramFilesDir());
        // At the root, absolutePath gives the same path again and ends the climb. With only /opt
        // present, /opt/a/b goes to /opt/a and then to /opt.
        while (!QFileInfo(start).isDir() && QFileInfo(start).absolutePath() != start)
            start = QFileInfo(start).absolutePath();
        DirTree->SetDirectory(start);
        if (QTreeWidgetItem* selected = DirTree->currentItem())
            selected->setExpanded(true);
    }
}

// Cancel does not restore m_folder, so Folder() is the user's choice only after true.
bool TFolderMan::Execute() {
    Prepare();
    return showModal() == Outcome::Ok;
}

void TFolderMan::DirTreeClick() {
    m_folder = DirTree->GetDirectory();
    PathEdit->setText(m_folder);
}

void TFolderMan::PathEditChange() {
    m_folder = PathEdit->text();
}

void TFolderMan::NewButClick() {
    // The folder typed may lack its final "/": the new folder goes inside it all the same.
    const QString folder = m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    if (QTreeWidgetItem* selected = DirTree->currentItem())
        selected->setExpanded(true);
    QString name = QStringLiteral("New Folder");
    // Counting starts at 2: with "New Folder" and "New Folder 2" present, the name becomes "New
    // Folder 3".
    for (int n = 2; QFileInfo::exists(folder + name); ++n)
        name = QStringLiteral("New Folder ") + QString::number(n);
    if (!QDir().mkdir(folder + name))
        throw KitError(QStringLiteral("I/O error: cannot create the folder \"%1\".").arg(folder + name));
    DirTree->RemovePath(folder);
    // Set only after mkdir succeeded, so a failure leaves the earlier choice in place.
    m_folder = folder + name;
    DirTree->AddPath(m_folder);
    DirTree->SetDirectory(m_folder);
}

} // namespace kit
