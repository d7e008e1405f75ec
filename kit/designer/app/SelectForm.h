#pragma once

#include "kit/skin/FelForm.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QListWidget;

namespace kit {

class TMainForm;
class TXFBrowser;
class TXFFel;

// The selector: a skinned tool window listing every object of the open project, from which one is
// selected on the design surface, and the project's states, which are made current, added, renamed
// and removed here.
class TSelectForm : public TFelForm {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 100;

    explicit TSelectForm(TMainForm* main);

    QListWidget* ListBox;
    QListWidget* StatesBox;
    QLineEdit* StateEdit;
    TFelButton* PlusBut;
    TFelButton* MinusBut;
    TFelButton* ObjectsBut;
    TFelButton* StatesBut;
    TFelButton* ExitBut;

    // Called after a state was added, renamed or removed (the property editor's state lists follow).
    std::function<void()> OnStatesChanged;
    // Called after an edit of the project's states.
    std::function<void()> OnModified;
    // Called when the window moved or changed its height, with its new place.
    std::function<void(const QRect&)> OnPlaceChanged;

    // The two views.
    void ObjectsButClick();
    void StatesButClick();
    bool StatesView() const { return m_statesView; }

    // The object list (sorted here, ignoring case); marks the selected object's entry.
    void SetObjects(const QStringList& names);
    void MarkObject(const TXFFel* object);
    // Fills the state list from the project and marks the current state.
    void StatesChanged();
    // Empties both lists and the name field (the project is closing).
    void Clear();
    // Marks the current state in the list and shows it in the name field, which is read-only while
    // "Main State" is current.
    void MarkCurrentState();

    // Handlers.
    void StartMoveItemLayer(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ListBoxMouseUp(Qt::MouseButton button, const QPoint& at);
    void StatesBoxMouseUp(Qt::MouseButton button, const QPoint& at);
    void StateEditExit();
    void PlusButClick();
    void MinusButClick();
    void ExitButClick();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TXFBrowser* project() const;
    // The surface selects its selected control again, so that the property editor shows the state's
    // values.
    void reselect();
    void setSkin(const QString& file);
    void layoutControls();

    TMainForm* m_main;
    bool m_statesView = false;
};

} // namespace kit
