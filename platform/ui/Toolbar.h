#pragma once

#include "platform/ui/ControlInfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace platform::ui {

// A keyed set of pictures for a toolbar's buttons. Keys are compared without case; a key may be
// added once. Several toolbars may share one set; a toolbar refreshes its pictures when the set changes.
class ToolbarImages : public QObject {
    Q_OBJECT
public:
    explicit ToolbarImages(QObject* parent = nullptr);

    // Throws std::invalid_argument for an empty key or a key already present.
    void add(const QString& key, const QPixmap& picture);
    bool contains(const QString& key) const;
    // A null pixmap when the key is not present.
    QPixmap picture(const QString& key) const;
    int count() const { return static_cast<int>(m_pictures.size()); }

signals:
    void changed();

private:
    QHash<QString, QPixmap> m_pictures; // by lower-cased key
};

// A row of buttons, each with a key, a caption under its picture and a tool tip. Buttons are addressed
// by key (compared without case) or by their 1-based index. A click, by the user or through
// clickByKey, raises buttonClick with the button's key as it was added.
class Toolbar : public QWidget, public HasItemTexts {
    Q_OBJECT
public:
    enum class ButtonStyle { Default, Separator };

    explicit Toolbar(QWidget* parent = nullptr);

    // Pictures of enabled buttons, and of disabled ones where the disabled set holds the image key
    // (otherwise a disabled button shows its normal picture greyed).
    void setImageList(ToolbarImages* images);
    void setDisabledImageList(ToolbarImages* images);
    ToolbarImages* imageList() const { return m_images; }
    ToolbarImages* disabledImageList() const { return m_disabledImages; }

    // Appends a button and gives its 1-based index. An empty key leaves the button reachable by index
    // only; a key already present (in any case) throws std::invalid_argument.
    int addButton(const QString& key, const QString& caption = {}, const QString& toolTip = {},
                  const QString& imageKey = {}, ButtonStyle style = ButtonStyle::Default);

    int buttonCount() const { return static_cast<int>(m_buttons.size()); }
    // 1-based index of the button with this key (without case), 0 when there is none.
    int indexOfKey(const QString& key) const;
    // Accessors by key throw std::out_of_range for an unknown key, those by index for an index
    // outside 1..buttonCount().
    QString buttonKey(int index) const;
    ButtonStyle buttonStyle(const QString& key) const;
    QString buttonCaption(const QString& key) const;
    void setButtonCaption(const QString& key, const QString& caption);
    QString buttonToolTip(const QString& key) const;
    void setButtonToolTip(const QString& key, const QString& toolTip);
    QString buttonImage(const QString& key) const;
    void setButtonImage(const QString& key, const QString& imageKey);
    bool isButtonEnabled(const QString& key) const;
    void setButtonEnabled(const QString& key, bool enabled);
    bool isButtonVisible(const QString& key) const;
    void setButtonVisible(const QString& key, bool visible);
    // A button of a group shows pressed (down) or not; the window keeps one of its group pressed.
    bool isButtonPressed(const QString& key) const;
    void setButtonPressed(const QString& key, bool pressed);

    // Raises buttonClick exactly as a user's click would, whatever the button's enabled state: the
    // windows use it to run a button's command from elsewhere. Throws std::out_of_range for an
    // unknown key; a separator raises nothing.
    void clickByKey(const QString& key);

    // HasItemTexts: one entry per button, index 1-based.
    QList<ItemText> itemTexts() const override;
    void setItemCaption(int index, const QString& caption) override;
    void setItemToolTip(int index, const QString& toolTip) override;

signals:
    void buttonClick(const QString& key);

private:
    struct Button {
        QString key;
        QString caption;
        QString toolTip;
        QString imageKey;
        ButtonStyle style = ButtonStyle::Default;
        bool enabled = true;
        bool visible = true;
        QWidget* widget = nullptr; // a QToolButton, or a line for a separator
    };

    int requireIndex(const QString& key) const;
    Button& buttonByKey(const QString& key);
    const Button& buttonByKey(const QString& key) const;
    Button& buttonAt(int index);
    const Button& buttonAt(int index) const;
    void applyPicture(const Button& button);
    void applyPictures();
    void watch(ToolbarImages* images);

    QHBoxLayout* m_layout = nullptr;
    QList<Button> m_buttons;
    QPointer<ToolbarImages> m_images;
    QPointer<ToolbarImages> m_disabledImages;
};

} // namespace platform::ui
