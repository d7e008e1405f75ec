/*
 * Builds a row of tool buttons and separator lines from a list of records, and keeps each record
 * and its widget in step. Callers name a button by key or 1-based index; both are resolved to a
 * record, and an unknown one throws. Pictures are not stored in the records, only their keys:
 * applyPicture looks them up in the attached image sets, and runs again for the whole row when a
 * set is replaced or signals changed. User clicks and clickByKey end in the same buttonClick
 * signal.
 */
#include "platform/ui/Toolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include <stdexcept>

namespace platform::ui {

ToolbarImages::ToolbarImages(QObject* parent) : QObject(parent) {}

void ToolbarImages::add(const QString& key, const QPixmap& picture) {
    if (key.isEmpty())
        throw std::invalid_argument("ToolbarImages: a picture needs a key");
    // Stored and looked up in lower case, so "Save" and "SAVE" are one key and the second is
    // refused.
    const QString k = key.toLower();
    if (m_pictures.contains(k))
        throw std::invalid_argument("ToolbarImages: the key \"" + key.toStdString() + "\" is already present");
    m_pictures.insert(k, picture);
    // Sent after the insertion, because the toolbars read the set again while the signal is being
    // delivered.
    emit changed();
}

bool ToolbarImages::contains(const QString& key) const {
    return m_pictures.contains(key.toLower());
}

QPixmap ToolbarImages::picture(const QString& key) const {
    return m_pictures.value(key.toLower());
}

Toolbar::Toolbar(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    setControlKind(this, QStringLiteral("Toolbar"));
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(1);
    // The stretch takes the spare width and keeps the buttons packed at the leading edge. It must
    // stay the last item, as addButton inserts in front of it.
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Toolbar::watch(ToolbarImages* images) {
    // One set may serve for both normal and disabled pictures, or be assigned twice; the unique
    // connection still gives a single refresh per change. Qt supports this only for member
    // functions, so the slot cannot become a lambda.
    if (images)
        connect(images, &ToolbarImages::changed, this, &Toolbar::applyPictures, Qt::UniqueConnection);
}

void Toolbar::setImageList(ToolbarImages* images) {
    // Null is accepted and detaches the set; the refresh below then clears the pictures that came
    // from it.
    m_images = images;
    watch(images);
    applyPictures();
}

void Toolbar::setDisabledImageList(ToolbarImages* images) {
    m_disabledImages = images;
    watch(images);
    applyPictures();
}

int Toolbar::addButton(const QString& key, const QString& caption, const QString& toolTip, const QString& imageKey,
                       ButtonStyle style) {
    if (!key.isEmpty() && indexOfKey(key) != 0)
        throw std::invalid_argument("Toolbar " + objectName().toStdString() + ": the key \"" + key.toStdString() +
                                    "\" is already present");
    Button b;
    b.key = key;
    b.caption = caption;
    b.toolTip = toolTip;
    b.imageKey = imageKey;
    b.style = style;
    // A separator takes an index and may have a key like any button, but its widget is a plain
    // line. The qobject_cast to QToolButton elsewhere yields null for it, which is how button-only
    // steps are skipped.
    if (style == ButtonStyle::Separator) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        b.widget = line;
    } else {
        auto* button = new QToolButton(this);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setText(caption);
        button->setToolTip(toolTip);
        // Looked up by position at click time: buttons are never removed, so the index stays right.
        const int index = buttonCount() + 1;
        connect(button, &QToolButton::clicked, this, [this, index] { emit buttonClick(buttonAt(index).key); });
        b.widget = button;
    }
    // Before the trailing stretch.
    m_layout->insertWidget(m_layout->count() - 1, b.widget);
    m_buttons.append(b);
    // The picture is applied to the stored record, not to b, once its widget is set.
    applyPicture(m_buttons.last());
    return buttonCount();
}

int Toolbar::indexOfKey(const QString& key) const {
    // Buttons added without a key share the empty one; without this test a second such button
    // would be refused as a duplicate.
    if (key.isEmpty())
        return 0;
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

Toolbar::Button& Toolbar::buttonByKey(const QString& key) {
    // The cast to const selects the other overload; without it this method would call itself
    // forever. Casting the result back is allowed because the toolbar is not const here.
    return const_cast<Button&>(static_cast<const Toolbar*>(this)->buttonByKey(key));
}

int Toolbar::requireIndex(const QString& key) const {
    // An empty key gives 0 as well, so it throws like an unknown one.
    const int index = indexOfKey(key);
    if (index == 0)
        throw std::out_of_range("Toolbar " + objectName().toStdString() + ": no button with the key \"" +
                                key.toStdString() + "\"");
    return index;
}

const Toolbar::Button& Toolbar::buttonByKey(const QString& key) const {
    return m_buttons[requireIndex(key) - 1];
}

Toolbar::Button& Toolbar::buttonAt(int index) {
    return const_cast<Button&>(static_cast<const Toolbar*>(this)->buttonAt(index));
}

const Toolbar::Button& Toolbar::buttonAt(int index) const {
    if (index < 1 || index > buttonCount())
        throw std::out_of_range("Toolbar " + objectName().toStdString() + ": no button with the index " +
                                std::to_string(index));
    return m_buttons[index - 1];
}

QString Toolbar::buttonKey(int index) const {
    return buttonAt(index).key;
}

Toolbar::ButtonStyle Toolbar::buttonStyle(const QString& key) const {
    return buttonByKey(key).style;
}

QString Toolbar::buttonCaption(const QString& key) const {
    return buttonByKey(key).caption;
}

void Toolbar::setButtonCaption(const QString& key, const QString& caption) {
    // Goes through the index-based setter, so the record and the widget are updated in one place
    // for both ways of addressing.
    setItemCaption(requireIndex(key), caption);
}

QString Toolbar::buttonToolTip(const QString& key) const {
    return buttonByKey(key).toolTip;
}

void Toolbar::setButtonToolTip(const QString& key, const QString& toolTip) {
    setItemToolTip(requireIndex(key), toolTip);
}

QString Toolbar::buttonImage(const QString& key) const {
    return buttonByKey(key).imageKey;
}

void Toolbar::setButtonImage(const QString& key, const QString& imageKey) {
    Button& b = buttonByKey(key);
    // The key need not be in a set yet: the button has no picture until one is added under that
    // key and changed triggers a refresh.
    b.imageKey = imageKey;
    applyPicture(b);
}

bool Toolbar::isButtonEnabled(const QString& key) const {
    // Answers from the record, since the widget also counts as disabled while the toolbar itself
    // is.
    return buttonByKey(key).enabled;
}

void Toolbar::setButtonEnabled(const QString& key, bool enabled) {
    Button& b = buttonByKey(key);
    b.enabled = enabled;
    b.widget->setEnabled(enabled);
}

bool Toolbar::isButtonVisible(const QString& key) const {
    // The record is asked because the widget reports itself invisible as long as the toolbar is
    // not shown.
    return buttonByKey(key).visible;
}

void Toolbar::setButtonVisible(const QString& key, bool visible) {
    Button& b = buttonByKey(key);
    b.visible = visible;
    // Hidden explicitly, so a button stays hidden when the toolbar itself is shown later.
    b.widget->setVisible(visible);
}

void Toolbar::clickByKey(const QString& key) {
    const Button& b = buttonByKey(key);
    if (b.style == ButtonStyle::Separator)
        return;
    // Copied: a handler may change the toolbar.
    const QString ownKey = b.key;
    emit buttonClick(ownKey);
}

QList<ItemText> Toolbar::itemTexts() const {
    QList<ItemText> items;
    // Separators are listed too, so each index can be handed back to setItemCaption or
    // setItemToolTip.
    for (int i = 0; i < m_buttons.size(); ++i)
        items.append({i + 1, m_buttons[i].caption, m_buttons[i].toolTip});
    return items;
}

bool Toolbar::isButtonPressed(const QString& key) const {
    const auto* button = qobject_cast<const QToolButton*>(buttonByKey(key).widget);
    return button && button->isChecked();
}

void Toolbar::setButtonPressed(const QString& key, bool pressed) {
    if (auto* button = qobject_cast<QToolButton*>(buttonByKey(key).widget)) {
        // Must come first, as setChecked has no effect on a button that is not checkable. From
        // then on a user's click also toggles the button, while setChecked itself raises no
        // buttonClick.
        button->setCheckable(true);
        button->setChecked(pressed);
    }
}

void Toolbar::setItemCaption(int index, const QString& caption) {
    Button& b = buttonAt(index);
    b.caption = caption;
    if (auto* button = qobject_cast<QToolButton*>(b.widget))
        button->setText(caption);
}

void Toolbar::setItemToolTip(int index, const QString& toolTip) {
    Button& b = buttonAt(index);
    b.toolTip = toolTip;
    if (auto* button = qobject_cast<QToolButton*>(b.widget))
        button->setToolTip(toolTip);
}

void Toolbar::applyPicture(const Button& b) {
    auto* button = qobject_cast<QToolButton*>(b.widget);
    if (!button)
        return;
    // Starting from an empty icon drops the old picture when the key was cleared or is no longer
    // found.
    QIcon icon;
    if (!b.imageKey.isEmpty()) {
        if (m_images && m_images->contains(b.imageKey))
            icon.addPixmap(m_images->picture(b.imageKey), QIcon::Normal);
        if (m_disabledImages && m_disabledImages->contains(b.imageKey))
            icon.addPixmap(m_disabledImages->picture(b.imageKey), QIcon::Disabled);
    }
    button->setIcon(icon);
    if (!icon.isNull())
        button->setIconSize(icon.availableSizes().value(0, button->iconSize()));
}

void Toolbar::applyPictures() {
    for (const Button& b : m_buttons)
        applyPicture(b);
}

} // namespace platform::ui
