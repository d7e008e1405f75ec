#pragma once

#include "kit/skin/FelForm.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace kit {

class TMainForm;
class TXFBrowser;
class TXFHookAction;
class TXFHooks;

// The hook editor: a small skinned tool window that edits the hooks of the web view selected on the
// design surface. A hook names a text to watch for in one of the view's events and the action to run
// (target, command, parameter) when it shows up.
class THookingForm : public TFelForm {
    Q_OBJECT
public:
    // Wide enough for every source and command to read whole in its list.
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 210;

    explicit THookingForm(TMainForm* main);

    // The hooks shown (owned by a web view object), or none.
    TXFHooks* Hooks = nullptr;
    // The hook shown in the value controls; -1 when none.
    int HookIndex = -1;
    // The open project, for the command lists.
    TXFBrowser* Project = nullptr;
    // Called after every edit of a hook.
    std::function<void()> OnModified;
    // Called when the user moved or sized the window, with its new place.
    std::function<void(const QRect&)> OnPlaceChanged;

    QListWidget* HookBox;
    QLineEdit* HookEdit;
    QComboBox* SourceBox;
    TFelTrigger* FuzzyTrigger;
    QComboBox* TargetCombo;
    QComboBox* ActionCombo;
    QLineEdit* ParamEdit;
    TFelButton* PlusButton;
    TFelButton* MinusButton;
    TFelButton* ExitBut;

    void SetHooks(TXFHooks* hooks);
    void ShowHook(int n);
    void EnableFields(bool enabled);
    void ClearFields();
    // The names a hook may target (sorted by the caller); the shown hook keeps its values.
    void SetTargets(const QStringList& names);
    // A new project: no hooks are shown until the next selection.
    void SetProject(TXFBrowser* project);

    // The commands whose parameter means something.
    static bool IsParameterCommand(const QString& command);

    // Handlers.
    void StartMoveItemLayer(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void HookBoxMouseUp(Qt::MouseButton button, const QPoint& at);
    void HookEditChange();
    void HookEditExit();
    void ParamEditChange();
    void TargetComboChange();
    void FuzzyTriggerClick();
    void PlusButtonClick();
    void MinusButtonClick();
    void ExitButClick();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TXFHookAction* shownHook() const;
    // The shown hooks belong to a web view that the project still lists.
    bool hooksListed() const;
    void fillNames();
    void fillActions(const QString& target);
    void layoutControls();
    void modified();

    TMainForm* m_main;
    QList<QLabel*> m_labels;
};

} // namespace kit
