#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace lumora {

class MainWindow;

// The three choices the address book makes for one person: the picture, the sound and the folder that
// dismissed emails go to. Each writes its choice into the person in memory on OK only; the address book
// writes the file later. Each ends with 1 for OK and 0 for Cancel.

// The people pictures, six pages of 12 x 6 under six folder tabs.
class IconPickerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 512;
    static constexpr int kClientHeight = 327;

    IconPickerDialog(MainWindow& window, int person, QWidget* parent, const QString& shownName = {});

    int chosenColumn() const { return m_column; }
    int chosenRow() const { return m_row; }
    int page() const { return m_page; }
    // The tabs' rectangles (left, top 16, width, height 23) and texts.
    const QList<QRect>& tabRects() const { return m_tabs; }
    static QStringList tabTexts();
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void cmdOK_Click();
    void cmdCancel_Click();
    // A left-button press or double click at a client point.
    void pressAt(QPoint point);
    void doubleClickAt(QPoint point);
    // What the client area shows above the buttons.
    QImage render() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool inIconArea(QPoint point) const;

    MainWindow& m_window;
    int m_person;
    int m_column = 0;
    int m_row = 0;
    int m_page = 0;
    QList<QRect> m_tabs;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The folder a person's emails go to when dismissed: "Done" or one of the user's folders.
class DismissToDialog : public QDialog {
    Q_OBJECT
public:
    DismissToDialog(MainWindow& window, int person, QWidget* parent, const QString& shownName = {});

    QComboBox* folderCombo() const { return m_folders; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    MainWindow& m_window;
    int m_person;
    QLabel* m_text = nullptr;
    QComboBox* m_folders = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The sounds of the program's "Sounds" folder in a grid of 11 columns; a click plays one.
class SoundPickerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 704;
    static constexpr int kClientHeight = 420;
    static constexpr int kMaxSounds = 66;

    SoundPickerDialog(MainWindow& window, int person, QWidget* parent, const QString& shownName = {});

    // The names offered, sorted; the highlighted one's index or -1.
    const QStringList& sounds() const { return m_sounds; }
    int highlighted() const { return m_highlighted; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The names of the .wav files of a folder as the grid lists them (at most 66, sorted).
    static QStringList findSounds(const QString& soundsFolder);

    void cmdOK_Click();
    void cmdCancel_Click();
    void pressAt(QPoint point);
    void doubleClickAt(QPoint point);
    QImage render() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int cellAt(QPoint point) const;

    MainWindow& m_window;
    int m_person;
    QStringList m_sounds;
    int m_highlighted = -1;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Open a choice for the person of the address book at `person`, centred on the main window: 1 after OK. The
// caption names the person by `shownName` when one is given (the name as typed in the Address Book, not yet
// stored), else by the stored name.
int IconPicker_Run(MainWindow& window, int person, QWidget* owner, const QString& shownName = {});
int DismissTo_Run(MainWindow& window, int person, QWidget* owner, const QString& shownName = {});
int SoundPicker_Run(MainWindow& window, int person, QWidget* owner, const QString& shownName = {});

} // namespace lumora
