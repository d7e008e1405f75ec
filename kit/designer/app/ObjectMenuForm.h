#pragma once

#include "kit/designer/app/PopOutMenu.h"

#include <QString>

namespace kit {

// The Object menu: a pop-out menu of commands for the selected object. It stands docked under the main
// window's Object button, or at the mouse cursor after a right press on the surface, and hides (back
// to its docked place and look) as soon as the mouse leaves it.
class TObjectMenuForm : public TPopOutMenu {
    Q_OBJECT
public:
    explicit TObjectMenuForm(TMainForm* main);

    TFelButton* CutBut;
    TFelButton* CopyBut;
    TFelButton* PasteBut;
    TFelButton* KillBut;
    TFelButton* BTFBut;
    TFelButton* STBBut;
    TFelButton* LoadBut;
    TFelButton* SaveBut;

    // The folders the object file dialogs start in (empty until first used).
    QString OpenFolder, SaveFolder;

    // Where the menu stands docked: under the main window's Object button.
    QPoint DockedPlace() const;
    // The two looks.
    static QString DockedSkin() { return QStringLiteral("\\data\\interface\\ObjectOver.BMP"); }
    static QString FreeSkin() { return QStringLiteral("\\data\\interface\\ObjectMenuFree.BMP"); }

    // Shows the menu at the mouse cursor, in its free look.
    void Popup();
    // Paste is possible while a project is open, no check runs and the copy buffer holds an object.
    void UpdatePaste();
    // The commands' enabled states for the main window's state (0 no project, 1 open, 2 checking).
    void SetCommandState(int state);
    // The commands' enabled states for a new selection.
    void ObjectSelected();

    // Hides the menu once the mouse has left it, back at its docked place with its docked look.
    void TimerTimer();

    // Commands.
    void CutButClick();
    void CopyButClick();
    void PasteButClick();
    void KillButClick();
    void BTFButClick();
    void STBButClick();
    void LoadButClick();
    void SaveButClick();

private:
    // The selected control of the surface, when there is one other than the surface itself.
    QWidget* selectedControl() const;
};

} // namespace kit
