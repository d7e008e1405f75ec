/*
 * Shows the About box with its moving credits, and prints the shown email as plain text on a
 * printer chosen in a set-up dialog. In the About box a timer calls tick, which moves a counter
 * on; paintEvent turns that counter into the visible lines through visibleCredits. The pointer's
 * shape, the underline and the click all depend on inLink. Set-up and printing meet in one
 * QPrinter held by PrintSetup_Printer, so what runPrintSetup changes there is what a later
 * printShownEmail uses. Print_EmailText builds the text, and its empty result means there is no
 * email to print.
 */
#include "lumora/windows/AboutPrint.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/DesktopOpen.h"
#include "lumora/engine/Email.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/MainWindow.h"
#include "platform/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

namespace lumora {

namespace {

const QColor kNavy(0, 0, 128);

// System 15 in the About box's lines.
QFont dialogFont(bool underlined) {
    // Sized in pixels because the lines stand at fixed steps of 16 pixels in a box of fixed size;
    // a point size would grow with the screen's resolution and push the lines into each other.
    QFont font;
    font.setPixelSize(15);
    font.setUnderline(underlined);
    return font;
}

std::function<int(QPrintDialog&)>& printAnswer() {
    // Starts as an empty function, which tests as false; runPrintSetup then shows the real dialog.
    static std::function<int(QPrintDialog&)> answer;
    return answer;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// About

const QStringList& AboutDialog::credits() {
    // These 59 entries, blank ones included, at kLineHeight 15 make 885 pixels, which is kCycle. A
    // line added or removed here needs kCycle changed by 15, or the credits jump when the counter
    // wraps.
    static const QStringList lines = {
        QStringLiteral("-- Lumora Email --"),
        QStringLiteral("Written and designed by the Lumora team"),
        QString(),
        QStringLiteral("-- Programming --"),
        QStringLiteral("Mara Lindqvist"),
        QStringLiteral("Tomas Ebner"),
        QStringLiteral("Ines Calloway"),
        QStringLiteral("Piet van Houten"),
        QString(),
        QStringLiteral("-- Pictures and icons --"),
        QStringLiteral("Lena Moravec"),
        QStringLiteral("Oskar Brandt"),
        QString(),
        QStringLiteral("-- Junk mail Brain --"),
        QStringLiteral("Tomas Ebner"),
        QStringLiteral("Ruth Okafor"),
        QString(),
        QStringLiteral("-- Spelling dictionaries --"),
        QStringLiteral("Ines Calloway"),
        QStringLiteral("Daniel Szabo"),
        QString(),
        QStringLiteral("-- Countries and time zones --"),
        QStringLiteral("Piet van Houten"),
        QString(),
        QStringLiteral("-- Testing --"),
        QStringLiteral("Ruth Okafor"),
        QStringLiteral("Yusuf Demir"),
        QStringLiteral("Clara Fenwick"),
        QStringLiteral("Aiko Tanabe"),
        QString(),
        QStringLiteral("-- Help and web site --"),
        QStringLiteral("Clara Fenwick"),
        QStringLiteral("Oskar Brandt"),
        QString(),
        QStringLiteral("-- Sounds --"),
        QStringLiteral("Daniel Szabo"),
        QString(),
        QStringLiteral("-- Translation of the people pictures --"),
        QStringLiteral("Lena Moravec"),
        QStringLiteral("Aiko Tanabe"),
        QString(),
        QStringLiteral("-- Thanks to --"),
        QStringLiteral("Everyone who sent us their ideas"),
        QStringLiteral("Everyone who told us what went wrong"),
        QStringLiteral("Our families, for their patience"),
        QString(),
        QStringLiteral("-- Special thanks --"),
        QStringLiteral("Yusuf Demir"),
        QStringLiteral("Mara Lindqvist"),
        QString(),
        QStringLiteral("-- And you --"),
        QStringLiteral("For choosing Lumora Email"),
        QString(),
        QString(),
        QStringLiteral("Thank you!"),
        QString(),
        QString(),
        QString(),
        QString(),
    };
    return lines;
}

QString AboutDialog::noticeLine() {
    return QStringLiteral("Lumora Email. All rights reserved.");
}

QString AboutDialog::contactLine() {
    return QStringLiteral("support@lumora.example");
}

QString AboutDialog::webSite() {
    return QStringLiteral("https://www.lumora.example/");
}

QImage About_Picture() {
    // A new QImage holds undefined pixels. The gradient below covers the whole of it, so it has to
    // come before the other shapes.
    QImage picture(AboutDialog::kClientWidth, AboutDialog::kPictureHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, picture.height());
    sky.setColorAt(0, QColor(40, 60, 150));
    sky.setColorAt(1, QColor(170, 190, 250));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 240, 170));
    painter.drawEllipse(QPoint(330, 52), 30, 30);
    // An envelope.
    const QRect envelope(40, 40, 110, 70);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(30, 30, 90), 2));
    painter.drawRect(envelope);
    painter.drawLine(envelope.topLeft(), envelope.center());
    painter.drawLine(envelope.topRight(), envelope.center());
    QFont title;
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(160, 40, 240, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumora"));
    QFont subtitle;
    subtitle.setPixelSize(18);
    painter.setFont(subtitle);
    painter.drawText(QRect(160, 88, 240, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Email"));
    return picture;
}

AboutDialog::AboutDialog(MainWindow& window) : QDialog(&window), m_picture(About_Picture()) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kClientWidth, kClientHeight);
    setMouseTracking(true);
    // Its centre on the main window's.
    const QRect main = window.frameGeometry();
    // 205 is half of kClientWidth in whole numbers; 200 is 20 more than half of kClientHeight.
    // With a main window at left 100 and 1011 wide, the box starts at 100 + 505 - 205 = 400.
    move(main.left() + main.width() / 2 - 205, main.top() + main.height() / 2 - 200);

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(kClientWidth / 2 + 20, kClientHeight - 36, 80, 24);
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &AboutDialog::cmdOK_Click);

    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &AboutDialog::tick);
    m_timer->start();
}

void AboutDialog::tick() {
    m_counter = (m_counter + 1) % kCycle;
    if (m_paused && m_counter > kPauseTicks) {
        m_paused = false;
        m_counter = 0;
    }
    update(0, kStripTop, width(), kStripHeight);
}

// The counter is the number of pixels scrolled: whole line heights choose the first line, the rest
// shifts it up. At 37 the first line is 37 / 15 = 2 and its y is -7. During the pause the counter
// is taken as 0, so the strip stands still while tick goes on counting.
QStringList AboutDialog::visibleCredits(int* firstY) const {
    const QStringList& lines = credits();
    const int counter = m_paused ? 0 : m_counter;
    const int first = counter / kLineHeight;
    if (firstY)
        *firstY = -(counter % kLineHeight);
    QStringList shown;
    // Five lines fill the 75 pixel strip and a sixth appears when the top one is partly cut, so
    // seven cover every position. The remainder lets the last lines be followed by the first:
    // after entry 58 comes entry 0.
    for (int k = 0; k < 7; ++k)
        shown << lines[(first + k) % lines.size()];
    return shown;
}

// The band follows the line that paintEvent draws at h - 78. In the 411 by 360 box it takes y 283
// to 297 and x 126 to 284. Its width is fixed and not measured from the text, so a longer address
// needs wider limits here.
bool AboutDialog::inLink(const QPoint& point) const {
    const int w = width();
    const int h = height();
    return point.y() > h - 78 && point.y() < h - 62 && point.x() > w / 2 - 80 && point.x() < w / 2 + 80;
}

void AboutDialog::cmdOK_Click() {
    m_timer->stop();
    accept();
}

// Draws everything on each call, but after a tick Qt clips the painting to the strip that update()
// named, so the rest of the box is not redrawn on the screen.
void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_picture);

    auto centred = [&](int y, const QString& text, const QFont& font, const QColor& colour) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(0, y, w, QFontMetrics(font).height()), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    centred(h - 110, noticeLine(), dialogFont(false), Qt::black);
    centred(h - 94, contactLine(), dialogFont(false), Qt::black);
    centred(h - 78, webSite(), dialogFont(m_linkHovered), kNavy);

    // The credits strip.
    QImage strip(w, kStripHeight, QImage::Format_RGB32);
    // The strip is drawn in an image of its own so that lines scrolled partly out are cut at its
    // edges and can't run into the picture above or the text below.
    strip.fill(Qt::white);
    {
        QPainter stripPainter(&strip);
        // The inner block ends this painter before the strip is copied to the box.
        stripPainter.setPen(Qt::black);
        int y = 0;
        const QStringList shown = visibleCredits(&y);
        for (const QString& line : shown) {
            stripPainter.drawText(QRect(0, y, w, kLineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
            y += kLineHeight;
        }
    }
    painter.drawImage(0, kStripTop, strip);
}

// Runs without a button held because the constructor turns mouse tracking on. The cursor and the
// underline change only when the pointer enters or leaves the link, which spares a repaint on each
// move.
void AboutDialog::mouseMoveEvent(QMouseEvent* event) {
    const bool over = inLink(event->position().toPoint());
    if (over != m_linkHovered) {
        m_linkHovered = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QDialog::mouseMoveEvent(event);
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && inLink(event->position().toPoint()))
        Desktop_Open(webSite(), webSite());
    QDialog::mousePressEvent(event);
}

void runAboutDialog(MainWindow& window) {
    // The dialog lives on the stack, so its button and timer, being its children, go with it
    // however it was closed.
    AboutDialog dialog(window);
    dialog.exec();
}

// ---------------------------------------------------------------------------------------------------------
// Print set-up and printing

QPrinter& PrintSetup_Printer() {
    // Built on the first call and not at program start, since a QPrinter needs the application
    // object to exist.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void PrintSetup_SetTestAnswer(std::function<int(QPrintDialog&)> answer) {
    // Setting an empty function brings the real dialog back.
    printAnswer() = std::move(answer);
}

void runPrintSetup(MainWindow& window) {
    // The dialog works on a copy of the settings: Cancel leaves the kept ones as they were.
    QPrinter& kept = PrintSetup_Printer();
    QPrintDialog dialog(&kept, &window);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // Only the printer and its paper are chosen here; what to print is not.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    // Nothing prints from here: the dialog's button takes the choice, it does not print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    // The result of either call is not used; the printer object itself carries the choice.
    if (printAnswer())
        printAnswer()(dialog);
    else
        dialog.exec();
}

QString Print_EmailText(MainWindow& window) {
    const Email* email = window.client().shownEmail();
    if (!email || email->state == kStateNone)
        return {};
    // Gives the bare address when there is no name or the name only repeats the address. Passing
    // both values to one arg() call keeps a "%2" inside a name from being taken as a place to
    // fill.
    auto person = [](const QString& name, const QString& address) {
        if (name.isEmpty() || name == address)
            return address;
        return QStringLiteral("%1 <%2>").arg(name, address);
    };
    QStringList lines;
    lines << QStringLiteral("From: %1").arg(person(email->senderName, email->senderAddress));
    QStringList to;
    for (const EmailRecipient& recipient : email->recipients)
        to << person(recipient.name, recipient.address);
    if (!to.isEmpty())
        lines << QStringLiteral("To: %1").arg(to.join(QStringLiteral(", ")));
    // A date of 0 counts as no date, and the line is left out. The To and Attachments lines also
    // go when empty, while From and Subject are printed even without a value.
    if (email->date != 0)
        lines << QStringLiteral("Date: %1")
                     .arg(Dates_FormatListDate(email->date, 4) + QLatin1Char(' ') +
                          Dates_FormatClock(email->date, true));
    lines << QStringLiteral("Subject: %1").arg(email->subject);
    QStringList files;
    for (const EmailAttachment& attachment : email->attachments)
        files << attachment.fileName;
    if (!files.isEmpty())
        lines << QStringLiteral("Attachments: %1").arg(files.join(QStringLiteral(", ")));
    // This empty last entry makes the blank line: the join ends with one line break after the
    // subject and the return adds a second before the body.
    lines << QString();
    QString body = email->body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + body;
}

void printShownEmail(MainWindow& window) {
    const QString text = Print_EmailText(window);
    if (text.isEmpty())
        return;
    QPrinter& printer = PrintSetup_Printer();
    // Printing to a file needs no printer name, so the message comes only when both names are
    // empty.
    if (printer.outputFileName().isEmpty() && printer.printerName().isEmpty()) {
        platform::ui::msgBox(QStringLiteral("There is no printer to print on. Choose one in \"Print setup...\"."),
                             platform::vbExclamation, QString::fromLatin1(MainWindow::kCaption));
        return;
    }
    QTextDocument document;
    QFont font;
    font.setPointSize(11);
    document.setDefaultFont(font);
    // Set as plain text, so any markup in the body or the names is printed as it was written.
    document.setPlainText(text);
    document.print(&printer);
    // A printer that could not be started leaves no page behind.
    if (printer.printerState() == QPrinter::Error)
        platform::ui::msgBox(QStringLiteral("The email couldn't be printed."), platform::vbExclamation,
                             QString::fromLatin1(MainWindow::kCaption));
}

} // namespace lumora
