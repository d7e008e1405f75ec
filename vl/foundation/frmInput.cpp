#include "vl/foundation/frmInput.h"

#include "platform/Conversion.h"
#include "platform/ui/Build.h"

#include "vl/foundation/clsLanguage.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vl {

using platform::ui::make;

frmInput::frmInput(QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmInput"));
    setWindowTitle(QStringLiteral("Input"));

    m_lblTitle = make<QLabel>(this, "lblTitle");
    m_lblTitle->setWordWrap(true);
    m_cboInput = make<QComboBox>(this, "cboInput");
    m_cboInput->setEditable(true);
    m_cboInput->setInsertPolicy(QComboBox::NoInsert);
    m_cboInput->setMinimumWidth(320);
    m_cmdOK = make<QPushButton>(this, "cmdOK", QStringLiteral("OK"));
    m_cmdOK->setDefault(true);
    m_cmdCancelled = make<QPushButton>(this, "cmdCancelled", QStringLiteral("Cancel"));
    m_cmdCancelled->setAutoDefault(false);
    // OK stores the answer before hiding, so it is wired here rather than through setOkButton.
    connect(m_cmdOK, &QPushButton::clicked, this, &frmInput::cmdOK_Click);
    setCancelButton(m_cmdCancelled);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancelled);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblTitle);
    layout->addWidget(m_cboInput);
    layout->addLayout(buttons);

    // A fixed dialog frame that still grows with a question of several lines.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    g_oLanguage().LoadRes(this);
}

void frmInput::showEvent(QShowEvent* event) {
    ResultDialog::showEvent(event);
    // Centred on the screen, not over the owner, at the size the question gives it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_cboInput->setFocus(Qt::OtherFocusReason);
    selectOffered();
}

bool frmInput::event(QEvent* event) {
    const bool handled = ResultDialog::event(event);
    // A window manager activates the box after it is shown, and the focus that comes with that selects
    // nothing: the choice is selected then (again, while the user has typed nothing).
    if (event->type() == QEvent::WindowActivate)
        selectOffered();
    return handled;
}

void frmInput::selectOffered() {
    // The choice offered is selected, so that what the user types replaces it.
    QLineEdit* edit = m_cboInput->lineEdit();
    if (edit && !edit->isModified())
        edit->selectAll();
}

void frmInput::setCombOItems(const std::optional<platform::Collection<QString>>& items) {
    m_items = items;
    m_cboInput->clear();
    if (!m_items || m_items->isEmpty())
        return;
    for (const QString& text : *m_items)
        m_cboInput->addItem(text);
    m_cboInput->setCurrentIndex(0);
}

void frmInput::setTitle(const QString& title) {
    m_title = title;
    m_lblTitle->setText(title);
}

QString frmInput::Value() const {
    return platform::Trim(m_value);
}

void frmInput::cmdOK_Click() {
    m_value = m_cboInput->currentText();
    hideWithOk();
}

void frmInput::done(int result) {
    // Cancel, Esc and the close box all end here as a rejection: no answer.
    if (result != QDialog::Accepted)
        m_value.clear();
    ResultDialog::done(result);
}

} // namespace vl
