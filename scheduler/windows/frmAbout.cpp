/*
 * Builds a fixed-size dialog that shows the application icon, the scheduler's title with its
 * three-part version number, and an OK button. All the work happens in the constructor: it creates
 * the widgets, nests them in layouts and then fixes the size and position. Clicking OK goes
 * straight to QDialog::accept, so the class needs no handlers of its own.
 */
#include "scheduler/windows/frmAbout.h"

#include "platform/ui/Build.h"
#include "platform/ui/Forms.h"
#include "scheduler/core/SchedulerCore.h"
#include "vl/foundation/modGlobals.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace scheduler {

using platform::ui::make;

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Orvel Submission Scheduler"));

    auto* picPicture = make<QLabel>(this, QStringLiteral("picPicture"));
    // main sets the application icon from the scheduler window's icon, so the two match.
    picPicture->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    lblVersion = make<QLabel>(this, QStringLiteral("lblVersion"),
                              QString::fromLatin1(kSchedulerTitle) + QStringLiteral(" Version %1.%2.%3")
                                                                         .arg(vl::kVersionMajor)
                                                                         .arg(vl::kVersionMinor)
                                                                         .arg(vl::kVersionRevision));
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    auto* lblWindows =
        make<QLabel>(this, QStringLiteral("lblWindows"), QStringLiteral("For Windows 95/98/ME/2000 and NT"));
    cmdOK = make<QPushButton>(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblVersion);
    texts->addWidget(lblWindows);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(picPicture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    // The size is taken once the layouts are filled, because sizeHint depends on them. The width
    // is at least 380: a hint of 300 by 120 becomes 380 by 120, while 420 by 120 stays as it is.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    platform::ui::centerForm(this);
}

} // namespace scheduler
