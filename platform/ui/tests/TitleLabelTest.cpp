// The caption of a window's title strip: cut with "…" where it is wider than the strip, whole in its tip.
#include "platform/ui/TitleLabel.h"

#include "platform/ui/Build.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

TEST(TitleLabel, ACaptionWiderThanItsStripEndsInAnEllipsisAndIsWholeInItsTip) {
    QWidget window;
    window.resize(400, 60);
    auto* label =
        make<TitleLabel>(&window, QStringLiteral("lblFormTitle"), QStringLiteral("Web Site Optimizer - site1"));
    label->setForegroundRole(QPalette::HighlightedText);
    label->setGeometry(10, 10, 300, 20);
    window.show();
    // The window has to be on the screen first, since the tip and the pictures below are taken
    // from the label as it is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint inside = label->rect().center();
    // Sends the help event straight to the label, so no pointer has to rest there. An empty result
    // means that no tip is visible.
    const auto tipShown = [&] {
        QHelpEvent help(QEvent::ToolTip, inside, label->mapToGlobal(inside));
        QApplication::sendEvent(label, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(label->shownText(), label->text());
    // Checked before the long caption is set: the tip is shared by the whole application, so one
    // left open by an earlier call would be read here as well.
    EXPECT_EQ(tipShown(), QString());

    const QString caption =
        QStringLiteral("Web Site Optimizer - ") + QStringLiteral("summer sale of blue widgets ").repeated(4);
    label->setText(caption);
    EXPECT_EQ(label->text(), caption);
    const QString shown = label->shownText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The ellipsis is one UTF-16 unit, so chopped(1) leaves just the kept part, which must be an
    // unchanged beginning of the caption.
    EXPECT_TRUE(caption.startsWith(shown.chopped(1)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(tipShown(), caption);

    // Painted as a label of the cut caption would be.
    QLabel cut(shown, &window);
    // Text format, colour role and geometry match those of the label, so a differing pixel comes
    // from how the caption is drawn.
    cut.setTextFormat(Qt::PlainText);
    cut.setForegroundRole(QPalette::HighlightedText);
    cut.setGeometry(label->geometry());
    cut.show();
    EXPECT_EQ(label->grab().toImage(), cut.grab().toImage());
    QToolTip::hideText();
}

} // namespace
