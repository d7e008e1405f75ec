#pragma once

#include "lumora/engine/Email.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/windows/PaneGraphics.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

class QPlainTextEdit;
class QPushButton;

namespace lumora {

class MainWindow;

// The route an email took: the texts after each "Received: from " of its header (nearest relay first),
// then the sender as its icon names them; a relay's text is cut to 256 characters. Returns the number of
// stops.
int Route_Build(const Email& email, const QString& senderName, QStringList& stops);
// Appends a copy of the first `length` characters of `text`.
void Route_AddStop(QStringList& stops, QStringView text, qsizetype length);
void Route_Free(QStringList& stops);

// The "Timezone:" text of an offset in minutes: "+0100", "-0530".
QString Properties_FormatOffset(int minutes);

// One painted line of the Properties dialog: a label at x 10 and its value at x 100.
struct PropertiesLine {
    int y = 0;
    QString label;
    QString value;
};

// What the Properties dialog shows of an email and its icon.
struct PropertiesSource {
    const Email* email = nullptr;
    MailboxIcon icon;
    QString folderName; // already shortened where it must be
    bool clock24 = true;
};

// "Properties of email #n": where the shown email came from and when, with its junk percentage. OK ends
// it with 1, Cancel with 0; for a received email "View Header" and "View Route" open the other two.
class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // The window's frame and caption around the client area, as the sizes below count them.
    static constexpr int kFrameWidth = 3;
    static constexpr int kCaptionHeight = 19;
    static constexpr int kTemplateClientWidth = 380;
    static constexpr int kTemplateClientHeight = 280;
    static constexpr int kMaxOuterWidth = 795;
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonHeight = 23;

    PropertiesDialog(const PropertiesSource& source, const PaneFonts& fonts, QWidget* centreOn, QWidget* parent);

    // The lines as they are painted, top to bottom.
    static QList<PropertiesLine> lines(const PropertiesSource& source);
    const QList<PropertiesLine>& shownLines() const { return m_lines; }
    // The window's width with its frame, as it would stand on the screen.
    int outerWidth() const { return width() + 2 * kFrameWidth; }

    QPushButton* okButton() const { return m_ok; }
    QPushButton* headerButton() const { return m_header; }
    QPushButton* routeButton() const { return m_route; }

    void cmdOK_Click();
    void cmdViewHeader_Click();
    void cmdViewRoute_Click();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PropertiesSource m_source;
    QList<PropertiesLine> m_lines;
    QFont m_labelFont;
    QFont m_valueFont;
    QWidget* m_centreOn = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_header = nullptr;
    QPushButton* m_route = nullptr;
};

// The raw header text of an email, read-only.
class HeaderDialog : public QDialog {
    Q_OBJECT
public:
    HeaderDialog(const QString& headerText, QWidget* centreOn, QWidget* parent);

    QPlainTextEdit* textEdit() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    void cmdOK_Click();

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

// The way an email came: one box per stop, the sender's first, each joined to the next by an arrow, down
// to "You". OK and Cancel both end it with 1.
class RouteDialog : public QDialog {
    Q_OBJECT
public:
    RouteDialog(const QStringList& stops, const QFont& font, QWidget* centreOn, QWidget* parent);

    const QStringList& stops() const { return m_stops; }
    // The client size the route asks for (before any cut to the screen).
    QSize wantedClientSize() const { return m_wanted; }
    QPushButton* okButton() const { return m_ok; }
    void cmdOK_Click();
    // Cancel and the close box end it as OK does.
    void reject() override;

    // The boxes as painted, top to bottom, with their texts; the last is "You".
    struct Box {
        QRect rect;
        QString text;
    };
    QList<Box> boxes() const;
    // The top-left corners of the arrows.
    QList<QPoint> arrows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList m_stops;
    QFont m_font;
    QImage m_arrow;
    QSize m_wanted;
    QPushButton* m_ok = nullptr;
};

} // namespace lumora
