#pragma once

#include "lumora/engine/Brain.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/windows/PaneGraphics.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace lumora {

class MainWindow;

// A dialog's size in the units of its layout (the dialog font's quarter width and eighth height) in
// pixels.
QSize Brain_DialogUnits(int width, int height);

// "Brain": the picture of the junk filter's brain and the buttons that open its five views. The
// "Suspicions" button stands outside the window: only the keyboard reaches it.
class BrainDialog : public QDialog {
    Q_OBJECT
public:
    BrainDialog(Brain& brain, Dictionary* dictionary, const PaneFonts& fonts, bool clock24, QWidget* centreOn,
                QWidget* parent);

    QPushButton* okButton() const { return m_ok; }
    QPushButton* junkWordsButton() const { return m_junkWords; }
    QPushButton* suspicionsButton() const { return m_suspicions; }
    QPushButton* dictionaryButton() const { return m_dictionary; }
    QPushButton* countryCodesButton() const { return m_countryCodes; }
    QPushButton* timeZonesButton() const { return m_timeZones; }

    void cmdOK_Click();
    void cmdJunkWords_Click();
    void cmdSuspicions_Click();
    void cmdDictionary_Click();
    void cmdCountryCodes_Click();
    void cmdTimeZones_Click();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Brain& m_brain;
    Dictionary* m_dictionaryStore;
    const PaneFonts& m_fonts;
    bool m_clock24;
    QWidget* m_centreOn;
    QImage m_picture;
    QPushButton* m_ok = nullptr;
    QPushButton* m_junkWords = nullptr;
    QPushButton* m_suspicions = nullptr;
    QPushButton* m_dictionary = nullptr;
    QPushButton* m_countryCodes = nullptr;
    QPushButton* m_timeZones = nullptr;
};

// "Brain - Junk words": the 100 words most typical of junk, in five columns of twenty.
class JunkWordsDialog : public QDialog {
    Q_OBJECT
public:
    JunkWordsDialog(const Brain& brain, const SpellingLookup* dictionary, QWidget* centreOn, QWidget* parent);

    // Always 100; entries past the known words have no text.
    const std::vector<TopJunkWord>& entries() const { return m_entries; }
    // Where entry i's number ends and its word begins.
    static QPoint entryPosition(int i);
    QPushButton* okButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TopJunkWord> m_entries;
    QPushButton* m_ok = nullptr;
};

// "Brain - Suspicions": the 25 suspicions ranked by their junk score.
class SuspicionsDialog : public QDialog {
    Q_OBJECT
public:
    struct Rank {
        int bit = 0;
        std::int32_t score = 0;
    };

    SuspicionsDialog(const Brain& brain, QWidget* centreOn, QWidget* parent);

    // Highest score first; on equal scores the lower bit first.
    static QList<Rank> ranking(const Brain& brain);
    QPushButton* okButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Brain& m_brain;
    QPushButton* m_ok = nullptr;
};

// "Brain - Timezones": the 24 zones on their world maps; the pointer over one tells its local time.
class TimeZonesDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kZoneCount = 24;

    TimeZonesDialog(const QImage& maps, bool clock24, QWidget* centreOn, QWidget* parent);

    // The top-left corner of zone i's picture.
    static QPoint zonePosition(int i);
    // "+0000" to "+1100", "-1200" to "-0100".
    static QString zoneLabel(int i);
    // The zone under a client point, or -1.
    static int zoneAt(QPoint point);
    // The zone's local time now, as line 1070 shows it.
    static QString zoneTimeText(int i, bool clock24);

    QLabel* line1069() const { return m_line1069; }
    QLabel* line1070() const { return m_line1070; }
    QPushButton* okButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage m_maps;
    bool m_clock24;
    QLabel* m_line1069 = nullptr;
    QLabel* m_line1070 = nullptr;
    QPushButton* m_ok = nullptr;
};

// "Brain - Country codes": every address ending the client knows, with its country.
class CountryCodesDialog : public QDialog {
    Q_OBJECT
public:
    CountryCodesDialog(const PaneFonts& fonts, QWidget* centreOn, QWidget* parent);

    const QStringList& keys() const { return m_keys; }
    // Where key i stands; its country name stands 30 pixels to the right.
    static QPoint keyPosition(int i);
    // The country name as it is shown: cut to 22 units.
    static QString shownName(const QString& key);
    QPushButton* okButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_keys;
    QFont m_keyFont;
    QFont m_nameFont;
    QPushButton* m_ok = nullptr;
};

// "Brain - User dictionary": the words the user added to the dictionary, with "Remove". A removal is
// stored when the user dictionary is next written (at the end or on an account switch).
class UserDictionaryDialog : public QDialog {
    Q_OBJECT
public:
    UserDictionaryDialog(Dictionary* dictionary, QWidget* centreOn, QWidget* parent);

    QListWidget* list() const { return m_list; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* okButton() const { return m_ok; }

    void cmdRemove_Click();

private:
    void fillList();

    Dictionary* m_dictionary;
    QListWidget* m_list = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace lumora
