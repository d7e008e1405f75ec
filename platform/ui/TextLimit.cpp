#include "platform/ui/TextLimit.h"

#include "platform/Text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QValidator>

#include <memory>

namespace platform::ui {

namespace {

// The box runs every change through its validator, which may hand back a shortened text: the box then
// shows and signals only that. The validator remembers the text it let through last, to tell what an
// edit put in.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(QLineEdit* box, int maxChars, int maxBytes)
        : QValidator(box), m_maxChars(maxChars), m_maxBytes(maxBytes), m_last(box->text()) {}

    State validate(QString& input, int& pos) const override {
        const text::LimitedEdit kept = text::limitEdit(m_last, input, pos, m_maxChars, m_maxBytes);
        if (kept.text.size() != input.size()) {
            input = kept.text;
            pos = int(kept.cursor);
        }
        m_last = input;
        return Acceptable;
    }

    int maxChars() const { return m_maxChars; }

private:
    int m_maxChars;
    int m_maxBytes;
    mutable QString m_last;
};

} // namespace

void limitCharacters(QLineEdit* box, int maxChars, int maxBytes) {
    // A character takes at most two UTF-16 units: what the box's own limit cuts of a paste is always past
    // the characters kept.
    box->setMaxLength(2 * maxChars);
    auto* limit = new CharacterLimit(box, maxChars, maxBytes);
    box->setValidator(limit);
    const QString shown = box->text();
    const text::LimitedEdit kept = text::limitEdit(shown, shown, shown.size(), maxChars, maxBytes);
    if (kept.text.size() != shown.size())
        box->setText(kept.text);
}

int characterLimit(const QLineEdit* box) {
    const auto* limit = dynamic_cast<const CharacterLimit*>(box->validator());
    return limit ? limit->maxChars() : -1;
}

void limitCharacters(QPlainTextEdit* box, int maxChars) {
    auto last = std::make_shared<QString>(box->toPlainText());
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxChars, last] {
        const QString text = box->toPlainText();
        const text::LimitedEdit kept = text::limitEdit(*last, text, box->textCursor().position(), maxChars);
        *last = kept.text;
        if (kept.text.size() == text.size())
            return;
        // Setting the kept text signals again, with a text that fits.
        box->setPlainText(kept.text);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(int(kept.cursor));
        box->setTextCursor(cursor);
    });
}

} // namespace platform::ui
