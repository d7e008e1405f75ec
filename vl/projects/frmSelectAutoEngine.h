#pragma once

#include "platform/Collection.h"
#include "platform/ui/Forms.h"
#include "vl/projects/SelectAutoEngine.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vl {

// "Select Auto Engines": asks whether to tick or clear automatic engines, of which types, and for
// all countries or the ticked ones. It only gathers the choice. The caller makes a new one for each
// use, sets Countries, calls showModal(), reads Choice() (or the controls) after it hides, and deletes
// it. OK hides it; Cancel, Esc and the close box hide it with Cancelled true.
class frmSelectAutoEngine : public platform::ui::ResultDialog {
    Q_OBJECT

public:
    explicit frmSelectAutoEngine(QWidget* parent = nullptr);

    // The distinct country codes of the engine collection; the list shows one entry per code,
    // "name-code" with the name from "country.ovs" ("-code" when the file does not name it), by name.
    void setCountries(const std::optional<platform::Collection<QString>>& countries);

    // The codes of the ticked entries run together in list order; set by OK.
    QString SelectCountry() const { return m_sSelectCountry; }
    void setSelectCountry(const QString& codes) { m_sSelectCountry = codes; }
    bool Cancelled() const { return m_bCancelled; }

    // The whole answer as the profile editor applies it.
    AutoEngineChoice Choice() const;

    void PopulateCountryList();
    void CancelDialog();

    QGroupBox* fraSelect;
    QComboBox* cboSelect;
    QRadioButton* optAll;
    QRadioButton* optCountry;
    QListWidget* lstCountry;
    QLabel* lblApply;
    QCheckBox* chkGeneral;
    QCheckBox* chkDirectory;
    QCheckBox* chkFFA;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void chkFFA_Click(bool checked);
    // The codes of the ticked entries, in list order.
    QStringList tickedCountries() const;

    std::optional<platform::Collection<QString>> m_colCountries;
    QStringList m_selectedCountries;
    QString m_sSelectCountry;
    bool m_bCancelled = false;
};

} // namespace vl
