#pragma once

#include "kit/skin/FelForm.h"
#include "kit/skin/PlayerWave.h"

#include <QString>

class QEventLoop;

namespace kit {

// The kit's skinned Yes/No/Cancel question box. The question itself is painted in the skin picture;
// the text handed to Execute is not shown (tests read it back through the dialog seam).
class TFelMessage : public TFelForm {
    Q_OBJECT
public:
    enum Answer : int { Yes = 0, No = 1, Cancel = 2 };

    explicit TFelMessage(QWidget* parent = nullptr);
    ~TFelMessage() override;

    // Shows the box modally, centred on the screen point (x, y), and gives the answer. Closing it
    // without a button (the window system, Esc) answers Cancel.
    int Execute(int x, int y, const QString& text);

    QString KitDir() const { return m_kitDir; }
    void SetKitDir(const QString& folder) { m_kitDir = folder; }
    bool SoundOn() const { return m_soundOn; }
    void SetSoundOn(bool on) { m_soundOn = on; }
    int LastAnswer() const { return m_answer; }

    TFelButton* YesBut;
    TFelButton* NoBut;
    TFelButton* CancelBut;
    TPlayerWave* MessageSound;
    TPlayerWave* YesSound;
    TPlayerWave* NoSound;
    TPlayerWave* CancelSound;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(int value, TPlayerWave* sound);
    int runModal();
    int answerFromSeam(const QString& text);

    int m_answer = Yes;
    bool m_answered = false;
    QString m_kitDir;
    bool m_soundOn = false;
    QEventLoop* m_loop = nullptr;
};

} // namespace kit
