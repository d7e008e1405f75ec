#include "platform/ui/BoxText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace platform::ui {

QString typedText(const QPlainTextEdit* box) {
    QString text = box->document()->toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xFDD0: // the document's frame marks, which toPlainText makes line breaks too
        case 0xFDD1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace platform::ui
