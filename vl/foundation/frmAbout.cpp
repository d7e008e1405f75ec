/*
 * Builds the about window entirely in its constructor and leaves it ready to show. The widgets are
 * created with default English texts, arranged in layouts, passed through clsLanguage and then
 * given the version and dealer lines, which are put together at run time. The size is fixed last,
 * from the finished texts, so anything that changes a label has to come before that step.
 */
#include "vl/foundation/frmAbout.h"

#include "vl/foundation/clsRegister.h"

#include "platform/ui/Build.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsReporter.h"
#include "vl/foundation/modGlobals.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vl {

using platform::ui::make;

QString frmAbout::VersionNumber(int major, int minor, int revision) {
    // Two places, base 10, filled with zeros: 3, 1, 5 gives "3.1.05", while a revision of 123
    // keeps its three digits.
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision, 2, 10, QLatin1Char('0'));
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Orvel Submission"));

    // The background picture: a soft gradient drawn here instead of a picture file.
    QPalette palette = this->palette();
    // The gradient runs over 320 pixels from the top; in a window 300 high the bottom edge has
    // gone 300/320, about 94 percent, of the way to the darker colour.
    QLinearGradient gradient(0, 0, 0, 320);
    gradient.setColorAt(0, QColor(0xF4, 0xF7, 0xFC));
    gradient.setColorAt(1, QColor(0xD6, 0xE2, 0xF2));
    palette.setBrush(QPalette::Window, gradient);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* imgIcon = make<QLabel>(this, "imgIcon");
    imgIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* lblTitle = make<QLabel>(this, "lblTitle", QString::fromLatin1(kAppTitle));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    m_lblVersion = make<QLabel>(this, "lblVersion", QStringLiteral("Version"));
    m_lblWindows = make<QLabel>(this, "lblWindows", QStringLiteral("For Windows 95/98/ME/2000/XP and NT"));
    auto* line = make<QFrame>(this, "Line1");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_lblDealer = make<QLabel>(this, "lblDealer", QStringLiteral("Dealer Info"));
    // The dealer's text is shown literally: as plain text its line breaks count and a "<" in a
    // name does not start markup.
    m_lblDealer->setTextFormat(Qt::PlainText);
    m_lblDealer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_btnOk = make<QPushButton>(this, "btnOk", QStringLiteral("&OK"));
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* heading = new QHBoxLayout;
    heading->addWidget(imgIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(m_lblVersion);
    texts->addWidget(m_lblWindows);
    heading->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(line);
    layout->addWidget(m_lblDealer);
    layout->addStretch();
    layout->addLayout(buttons);

    // Translation comes before the setText calls below, so it cannot replace the version and
    // dealer lines once they are filled in.
    const clsLanguage& language = g_oLanguage();
    language.LoadRes(this);

    const QString version = VersionNumber(kVersionMajor, kVersionMinor, kVersionRevision);
    m_lblVersion->setText(language.LoadResMessage(QStringLiteral("frmAbout"), QStringLiteral("Cap101"),
                                                  "Version: " + version, {version}));

    const clsRegister& dealer = g_oRegister();
    const QString crlf = QStringLiteral("\r\n");
    m_lblDealer->setText(language.LoadResMessage(QStringLiteral("frmAbout"), QStringLiteral("Cap103"),
                                                 QStringLiteral("Authorized Distributor:")) +
                         crlf + dealer.Dealername() + crlf + "Email: " + dealer.DealerEmail() + crlf +
                         "Web: " + dealer.DealerURL());

    // sizeHint already reflects the final texts, so a long dealer name can widen the window beyond
    // 420 by 300. On a 1920 by 1080 screen at the origin, a window of just that size lands at 959
    // - 209 = 750 and 539 - 149 = 390.
    setFixedSize(sizeHint().expandedTo(QSize(420, 300)));
    // Centred on the screen, not over the owner.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

} // namespace vl
