/*
 * Builds the controls and layouts that the list dialogs have in common. A derived dialog calls
 * either layOutEditor or layOutChooser once, and each of them makes the OK and Cancel buttons and
 * then installs the dialog's top layout. Controls are made without a parent and pass to the dialog
 * when their layout is joined to that top layout.
 */
#include "lumora/windows/ListDialog.h"

#include "lumora/windows/DialogInput.h"

#include "platform/ui/Build.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

namespace ui = platform::ui;

ListDialog::ListDialog(QWidget* owner, const QWidget* centreOver, const QString& name, const QString& caption)
    : CentredDialog(owner, centreOver) {
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
}

QPushButton* ListDialog::makeButton(const QString& name, const QString& caption) {
    // Made without a parent: the layout hands the controls to the dialog in its own order, which is the
    // order Tab goes through them.
    return ui::make<QPushButton>(nullptr, name, caption);
}

// Must run before okCancelRow, which puts m_ok and m_cancel into its row; both are null until
// then.
void ListDialog::makeOkCancel(const QString& okText) {
    m_ok = makeButton(QStringLiteral("cmdOK"), okText);
    m_ok->setDefault(true);
    m_cancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
}

QLayout* ListDialog::okCancelRow() {
    auto* row = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes the buttons to the right.
    row->addStretch();
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    return row;
}

// The caller makes the list, the name edit and the details, and this only arranges them. Neither
// OK nor Cancel is connected here.
void ListDialog::layOutEditor(QListWidget* list, const QList<QPushButton*>& listButtons, const QString& nameLabel,
                              QLineEdit* name, QLayout* details, const QString& okText, QSize size) {
    makeOkCancel(okText);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : listButtons)
        buttons->addWidget(button);
    auto* left = new QVBoxLayout;
    left->addWidget(list, 1);
    left->addLayout(buttons);

    auto* nameRow = new QHBoxLayout;
    auto* label = ui::make<QLabel>(nullptr, QString(), nameLabel);
    // An access key in the label's text, marked with &, moves the focus to the name edit.
    label->setBuddy(name);
    nameRow->addWidget(label);
    nameRow->addWidget(name, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(nameRow);
    right->addLayout(details, 1);

    auto* top = new QHBoxLayout;
    // Spare width is shared 2 to 5: of 700 pixels the list side gets about 200 and the details
    // about 500, as far as minimum sizes allow.
    top->addLayout(left, 2);
    top->addLayout(right, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(okCancelRow());
    resize(size);
}

// The grid comes back without a parent, so the caller has to add it to a layout.
QGridLayout* ListDialog::peopleColumns(QLabel* leftCaption, QLabel* rightCaption, QListWidget* left, QListWidget* right,
                                       QPushButton* add, QPushButton* remove) {
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    moveButtons->addWidget(add);
    moveButtons->addWidget(remove);
    moveButtons->addStretch();
    auto* people = new QGridLayout;
    people->addWidget(leftCaption, 0, 0);
    people->addWidget(rightCaption, 0, 2);
    people->addWidget(left, 1, 0);
    people->addLayout(moveButtons, 1, 1);
    people->addWidget(right, 1, 2);
    // Column 1 has no stretch, so the buttons keep their natural width and both lists grow
    // equally.
    people->setColumnStretch(0, 1);
    people->setColumnStretch(2, 1);
    return people;
}

QComboBox* ListDialog::layOutChooser(const QString& label, const QString& comboName, const QStringList& entries,
                                     int current, QWidget* owner) {
    auto* combo = ui::make<QComboBox>(nullptr, comboName);
    combo->addItems(entries);
    // Set after the entries are in, since an index is only valid for entries that exist; -1 shows
    // no choice.
    combo->setCurrentIndex(current);
    auto* row = new QHBoxLayout;
    row->addWidget(ui::make<QLabel>(nullptr, QString(), label));
    row->addWidget(combo, 1);
    makeOkCancel(QStringLiteral("Delete"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(okCancelRow());
    setMinimumWidth(360);
    // The size is settled before centring, which depends on it; a natural width of 250 becomes
    // 360. A dialog constructed with a centreOver window is centred again, over that window, by
    // its first showEvent.
    adjustSize();
    Dialog_CentreOver(*this, owner);
    return combo;
}

} // namespace lumora
