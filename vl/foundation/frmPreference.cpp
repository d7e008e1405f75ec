/*
 * Lets the user edit the program's settings on four tabs. The constructor builds the controls,
 * then fills them from a newly loaded clsPreference; small click handlers enable or disable the
 * boxes that depend on a choice. OK is the one path that stores anything: it measures every text,
 * checks the entries while copying them into the preference object, saves that object and only
 * then hides the dialog. A refused entry stops this path, brings its tab forward and leaves the
 * dialog open. Control numbers, tab numbers and the stored codes must agree between building,
 * loading and saving.
 */
#include "vl/foundation/frmPreference.h"

#include "vl/foundation/modStartUp.h"

#include "platform/Conversion.h"
#include "platform/DataProtection.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/ui/Build.h"
#include "platform/ui/ControlInfo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/TabbedDialog.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

using platform::ui::make;
using platform::ui::msgBox;
using platform::ui::twipsToPixels;
using platform::ui::wrappedLabel;

namespace {

// Serves both as the dialog's object name and as the section in which the language lookup of
// Msg104 is made, so changing it affects both.
const QString kSection = QStringLiteral("frmPreference");
constexpr int kHelpContext = 90;
// These numbers are positions, given by the order of the addTab calls in buildControls. A tab put
// in between shifts the later ones, and rejectInput would then open the wrong page for a refused
// entry.
constexpr int kTabHttp = 0;
constexpr int kTabSmtp = 1;
constexpr int kTabReport = 2;
constexpr int kTabOption = 3;

// A check box takes the values of the original's: 0 cleared, 1 checked, 2 greyed; any other value is
// not a value of the box.
void setCheckValue(QCheckBox* box, int value) {
    // An unlisted value, 3 for example, throws. In Form_Load that ends the loading at this box:
    // the controls filled earlier keep their new values, the later ones stay as buildControls left
    // them, and the error is logged.
    switch (value) {
    case 0:
        box->setCheckState(Qt::Unchecked);
        break;
    case 1:
        box->setCheckState(Qt::Checked);
        break;
    case 2:
        box->setCheckState(Qt::PartiallyChecked);
        break;
    default:
        throw platform::RuntimeError(platform::errors::InvalidPropertyValue, box->objectName());
    }
}

// The inverse of setCheckValue, so a stored 2 is shown as grey and goes back as 2 when the user
// leaves the box alone.
qint16 checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// "http://" in front of a text that does not begin with "http" in any case.
QString withHttp(const QString& text) {
    return platform::textEquals(QStringView(text).left(4), u"http") ? text : QStringLiteral("http://") + text;
}

} // namespace

// The order matters: Form_Load writes into the controls that buildControls creates, and the title
// for message boxes is read after Form_Load has run the translation, so that both windows carry
// the same title. Form_Load catches its own errors, so a failed load still gives a dialog, with
// defaults in whatever it did not reach.
frmPreference::frmPreference(QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    buildControls();
    Form_Load();
    m_sMsgTitle = windowTitle();
    platform::ui::centerForm(this);
}

// Creates the controls page by page with their default texts, then the buttons, the signal
// connections and the fixed size. Numbered controls are kept under the same number that is passed
// to make, and these numbers do not follow the tab order: the Option page holds groups 3 and 2.
// The connections come last, so the defaults set while building run no handler.
void frmPreference::buildControls() {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("Configuration"));
    setModal(true);

    sstPreference = make<platform::ui::TabbedDialog>(this, "sstPreference");

    // Tab 0: the HTTP connection.
    auto* httpPage = new QWidget;
    frePreference[1] = make<QGroupBox>(httpPage, QStringLiteral("frePreference"), QStringLiteral("HTTP Server"), 1);
    Label2 = wrappedLabel(frePreference[1], QStringLiteral("Label2"),
                          QStringLiteral("A network proxy is used to provide additional security between your computer "
                                         "and the Internet and/or to increase performance between networks by reducing "
                                         "redundant traffic via caching."));
    optProxy[1] =
        make<QRadioButton>(frePreference[1], QStringLiteral("optProxy"), QStringLiteral("Direct to internet"), 1);
    optProxy[2] = make<QRadioButton>(frePreference[1], QStringLiteral("optProxy"), QStringLiteral("Proxy Server"), 2);
    // One of the two buttons is chosen from the start, so the pair has a valid state even if
    // loading stops before the stored access type is applied. Both share one parent, which makes
    // them exclude each other.
    optProxy[1]->setChecked(true);
    txtProxy = make<QLineEdit>(frePreference[1], QStringLiteral("txtProxy"));
    lblPort = make<QLabel>(frePreference[1], QStringLiteral("lblPort"), QStringLiteral("Port"));
    txtPort = make<QLineEdit>(frePreference[1], QStringLiteral("txtPort"), QStringLiteral("80"));
    {
        auto* grid = new QGridLayout(frePreference[1]);
        grid->addWidget(Label2, 0, 0, 1, 4);
        grid->addWidget(optProxy[1], 1, 0, 1, 4);
        grid->addWidget(optProxy[2], 2, 0);
        grid->addWidget(txtProxy, 2, 1);
        grid->addWidget(lblPort, 2, 2);
        grid->addWidget(txtPort, 2, 3);
        // Spare width is split three to one between the proxy address and its port; the label
        // columns keep their natural width.
        grid->setColumnStretch(1, 3);
        grid->setColumnStretch(3, 1);
    }
    frePreference[4] = make<QGroupBox>(httpPage, QStringLiteral("frePreference"), QStringLiteral("Authentication"), 4);
    lblAuth =
        wrappedLabel(frePreference[4], QStringLiteral("lblAuth"),
                     QStringLiteral("If your server or proxy requires authentication before allowing access to the "
                                    "Internet, please enter your Username and Password below:"));
    lblUserName = make<QLabel>(frePreference[4], QStringLiteral("lblUserName"), QStringLiteral("User name:"));
    txtHTTPUsername = make<QLineEdit>(frePreference[4], QStringLiteral("txtHTTPUsername"));
    lblPassword = make<QLabel>(frePreference[4], QStringLiteral("lblPassword"), QStringLiteral("Password:"));
    txtHTTPPassword = make<QLineEdit>(frePreference[4], QStringLiteral("txtHTTPPassword"));
    // The echo mode hides the characters on the screen only; text() still returns what was typed,
    // which cmdOK_Click relies on.
    txtHTTPPassword->setEchoMode(QLineEdit::Password);
    {
        auto* grid = new QGridLayout(frePreference[4]);
        grid->addWidget(lblAuth, 0, 0, 1, 2);
        grid->addWidget(lblUserName, 1, 0);
        grid->addWidget(txtHTTPUsername, 1, 1);
        grid->addWidget(lblPassword, 2, 0);
        grid->addWidget(txtHTTPPassword, 2, 1);
    }
    {
        auto* box = new QVBoxLayout(httpPage);
        box->addWidget(frePreference[1]);
        box->addWidget(frePreference[4]);
        box->addStretch();
    }
    // Being added first makes this page number 0, the value of kTabHttp; the other three pages
    // follow in the order of their constants.
    sstPreference->addTab(httpPage, QStringLiteral("HTTP Server"));

    // Tab 1: the SMTP server.
    auto* smtpPage = new QWidget;
    lblSMTP =
        wrappedLabel(smtpPage, QStringLiteral("lblSMTP"),
                     QStringLiteral("The information below is needed before you can send email. If you do not know "
                                    "the information requested, please contact your system administrator or "
                                    "Internet Service Provider."));
    lblOutServer =
        make<QLabel>(smtpPage, QStringLiteral("lblOutServer"), QStringLiteral("Outgoing Mail (SMTP) Server"));
    txtMailServer = make<QLineEdit>(smtpPage, QStringLiteral("txtMailServer"));
    lblSMTPPort = make<QLabel>(smtpPage, QStringLiteral("lblSMTPPort"), QStringLiteral("Port:"));
    txtSMTPPort = make<QLineEdit>(smtpPage, QStringLiteral("txtSMTPPort"), QStringLiteral("25"));
    chkSMTPAuth = make<QCheckBox>(smtpPage, QStringLiteral("chkSMTPAuth"),
                                  QStringLiteral("My mail server request authentication"));
    Label4 = make<QLabel>(smtpPage, QStringLiteral("Label4"), QStringLiteral("Username: "));
    txtSMTPUsername = make<QLineEdit>(smtpPage, QStringLiteral("txtSMTPUsername"));
    Label8 = make<QLabel>(smtpPage, QStringLiteral("Label8"), QStringLiteral("Password:"));
    txtSMTPPassword = make<QLineEdit>(smtpPage, QStringLiteral("txtSMTPPassword"));
    txtSMTPPassword->setEchoMode(QLineEdit::Password);
    {
        auto* grid = new QGridLayout(smtpPage);
        grid->addWidget(lblSMTP, 0, 0, 1, 4);
        grid->addWidget(lblOutServer, 1, 0, 1, 4);
        grid->addWidget(txtMailServer, 2, 0, 1, 2);
        grid->addWidget(lblSMTPPort, 2, 2);
        grid->addWidget(txtSMTPPort, 2, 3);
        grid->addWidget(chkSMTPAuth, 3, 0, 1, 4);
        grid->addWidget(Label4, 4, 0);
        grid->addWidget(txtSMTPUsername, 4, 1);
        grid->addWidget(Label8, 5, 0);
        grid->addWidget(txtSMTPPassword, 5, 1);
        grid->setColumnStretch(1, 3);
        // Row 6 holds no widget. Giving it the stretch lets it take the spare height, which keeps
        // the rows above together at the top.
        grid->setRowStretch(6, 1);
    }
    sstPreference->addTab(smtpPage, QStringLiteral("SMTP Server"));

    // Tab 2: the reporter's details and the logo of reports.
    auto* reportPage = new QWidget;
    lblReportByDesc = wrappedLabel(reportPage, QStringLiteral("lblReportByDesc"),
                                   QStringLiteral("The information you specified here will be used to customize your "
                                                  "submit reports."));
    fraReportby = make<QGroupBox>(reportPage, QStringLiteral("fraReportby"), QStringLiteral("User Details"));
    txtReporterName = make<QLineEdit>(fraReportby, QStringLiteral("txtReporterName"));
    txtCompanyName = make<QLineEdit>(fraReportby, QStringLiteral("txtCompanyName"));
    txtReporterEmail = make<QLineEdit>(fraReportby, QStringLiteral("txtReporterEmail"));
    txtReporterWeb = make<QLineEdit>(fraReportby, QStringLiteral("txtReporterWeb"), QStringLiteral("http://"));
    {
        auto* grid = new QGridLayout(fraReportby);
        grid->addWidget(make<QLabel>(fraReportby, QStringLiteral("lblReporterName"), QStringLiteral("Name:")), 0, 0);
        grid->addWidget(txtReporterName, 0, 1);
        grid->addWidget(make<QLabel>(fraReportby, QStringLiteral("lblCompanyName"), QStringLiteral("Company name:")), 1,
                        0);
        grid->addWidget(txtCompanyName, 1, 1);
        grid->addWidget(make<QLabel>(fraReportby, QStringLiteral("lblReporterEmail"), QStringLiteral("Email:")), 2, 0);
        grid->addWidget(txtReporterEmail, 2, 1);
        grid->addWidget(make<QLabel>(fraReportby, QStringLiteral("lblReporterWeb"), QStringLiteral("Web site:")), 3, 0);
        grid->addWidget(txtReporterWeb, 3, 1);
    }
    fraLogo = make<QGroupBox>(reportPage, QStringLiteral("fraLogo"), QStringLiteral("Logo position"));
    txtLogoURL = make<QLineEdit>(fraLogo, QStringLiteral("txtLogoURL"), QStringLiteral("http://"));
    chkLogoPosition[0] = make<QCheckBox>(fraLogo, QStringLiteral("chkLogoPosition"), QStringLiteral("Top"), 0);
    chkLogoPosition[1] = make<QCheckBox>(fraLogo, QStringLiteral("chkLogoPosition"), QStringLiteral("Bottom"), 1);
    // This default stays in force when the stored logo position is none of the three texts that
    // Form_Load knows.
    chkLogoPosition[0]->setChecked(true);
    {
        auto* grid = new QGridLayout(fraLogo);
        grid->addWidget(make<QLabel>(fraLogo, QStringLiteral("lblLogoURL"), QStringLiteral("Logo URL:")), 0, 0);
        grid->addWidget(txtLogoURL, 0, 1, 1, 3);
        grid->addWidget(make<QLabel>(fraLogo, QStringLiteral("lblLogoPosition"), QStringLiteral("Position:")), 1, 0);
        grid->addWidget(chkLogoPosition[0], 1, 1);
        grid->addWidget(chkLogoPosition[1], 1, 2);
        grid->setColumnStretch(3, 1);
    }
    {
        auto* box = new QVBoxLayout(reportPage);
        box->addWidget(lblReportByDesc);
        box->addWidget(fraReportby);
        box->addWidget(fraLogo);
        box->addStretch();
    }
    sstPreference->addTab(reportPage, QStringLiteral("Report"));

    // Tab 3: connections, time-out and options.
    auto* optionPage = new QWidget;
    frePreference[3] = make<QGroupBox>(optionPage, QStringLiteral("frePreference"), QStringLiteral("Connections"), 3);
    lblConnection =
        wrappedLabel(frePreference[3], QStringLiteral("lblConnection"),
                     QStringLiteral("Number of connections you want to make: (More connections will use more "
                                    "system resources and internet bandwidth. Mmaximum 50 connections "
                                    "recommended.)"));
    txtConnections = make<QLineEdit>(frePreference[3], QStringLiteral("txtConnections"), QStringLiteral("10"));
    txtConnections->setToolTip(QStringLiteral("Number of connections you want to make"));
    lblNumConnection =
        make<QLabel>(frePreference[3], QStringLiteral("lblNumConnection"), QStringLiteral("Connections"));
    {
        auto* grid = new QGridLayout(frePreference[3]);
        grid->addWidget(lblConnection, 0, 0, 1, 3);
        grid->addWidget(txtConnections, 1, 0);
        grid->addWidget(lblNumConnection, 1, 1);
        grid->setColumnStretch(2, 1);
    }
    // The time-out row is placed by Form_Resize, after the label's text, so it has no layout.
    frePreference[2] = make<QGroupBox>(optionPage, QStringLiteral("frePreference"), QStringLiteral("Time Out"), 2);
    lblTimeOut = make<QLabel>(frePreference[2], QStringLiteral("lblTimeOut"),
                              QStringLiteral("Waiting time for a server to respond: "));
    txtTimeOut = make<QLineEdit>(frePreference[2], QStringLiteral("txtTimeOut"), QStringLiteral("30"));
    // The fixed width is what Form_Resize reads back through width() when it places the box. At 96
    // dots per inch 735 twips, at 1440 to the inch, are 49 pixels.
    txtTimeOut->setFixedWidth(twipsToPixels(735));
    lblSeconds = make<QLabel>(frePreference[2], QStringLiteral("lblSeconds"), QStringLiteral("Seconds"));
    // With no layout inside, the group box cannot work out the room its row needs. The minimum is
    // the height of the text box plus two lines of text, which leaves space for the caption and
    // the frame.
    frePreference[2]->setMinimumHeight(txtTimeOut->sizeHint().height() + 2 * fontMetrics().height());
    chkUpdateEngineData = make<QCheckBox>(optionPage, QStringLiteral("chkUpdateEngineData"),
                                          QStringLiteral("Update Engine Data File automatically every 30 days"));
    chkKeepProfileField = make<QCheckBox>(optionPage, QStringLiteral("chkKeepProfileField"),
                                          QStringLiteral("Do not clear up all the field when create a web profile"));
    chkSchedulerStartUp = make<QCheckBox>(optionPage, QStringLiteral("chkSchedulerStartUp"),
                                          QStringLiteral("Load Scheduler automatically at Window start up"));
    Label3 = make<QLabel>(optionPage, QStringLiteral("Label3"), QStringLiteral("Customize HTTP Agent:"));
    txtHTTPAgent = make<QLineEdit>(optionPage, QStringLiteral("txtHTTPAgent"));
    {
        auto* box = new QVBoxLayout(optionPage);
        box->addWidget(frePreference[3]);
        box->addWidget(frePreference[2]);
        box->addWidget(chkUpdateEngineData);
        box->addWidget(chkKeepProfileField);
        box->addWidget(chkSchedulerStartUp);
        auto* agent = new QHBoxLayout;
        agent->addWidget(Label3);
        agent->addWidget(txtHTTPAgent, 1);
        box->addLayout(agent);
        box->addStretch();
    }
    sstPreference->addTab(optionPage, QStringLiteral("Option"));

    // The help picture carries the word beside it: alone it read as an ornament, not a button.
    cmdHelp = make<QPushButton>(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    cmdOK = make<QPushButton>(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    // Makes Enter press OK, so the checks in cmdOK_Click also run for a user who never touches the
    // mouse.
    cmdOK->setDefault(true);
    cmdCancel = make<QPushButton>(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    {
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(cmdHelp);
        buttons->addStretch();
        buttons->addWidget(cmdOK);
        buttons->addWidget(cmdCancel);
        auto* box = new QVBoxLayout(this);
        box->addWidget(sstPreference, 1);
        box->addLayout(buttons);
    }

    // The number is captured by value because the iterator has moved on by the time a button is
    // clicked. The clicked signal follows the user's action and not setChecked, which is why
    // Form_Load calls optProxy_Click itself.
    for (auto it = optProxy.cbegin(); it != optProxy.cend(); ++it) {
        const int index = it.key();
        connect(it.value(), &QRadioButton::clicked, this, [this, index] { optProxy_Click(index); });
    }
    // The original's Click of a check box also follows a change made by code.
    connect(chkSMTPAuth, &QCheckBox::stateChanged, this, [this] { chkSMTPAuth_Click(); });
    // OK and Cancel go to handlers of this class, so that hiding with a positive result depends on
    // cmdOK_Click getting through its checks.
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Takes the larger of the design size and the layout's minimum, width and height separately,
    // so that larger fonts do not cut off controls. At 96 dots per inch the design size is 442 by
    // 393 pixels.
    const QSize design = twipsToPixels(QSize(6630, 5895));
    setFixedSize(design.expandedTo(minimumSizeHint()));
}

// Installs a new preference object, reads the settings into it and copies them to the controls,
// then translates the texts and opens the first tab. The steps share one try block, so an error
// skips everything after it, translation included; it is logged and not passed on to the
// constructor.
void frmPreference::Form_Load() {
    try {
        // The local pointer shares ownership with the installed instance, so the reference taken
        // from it below holds until the block ends.
        auto fresh = std::make_shared<clsPreference>();
        SetPreferenceInstance(fresh);
        clsPreference& pref = *fresh;
        pref.GetSettings();

        const int accessType = pref.AccessType();
        // The buttons exist under 1 and 2 only. Asking first keeps operator[] from being used with
        // a number that has no button behind it, such as 0, where there would be nothing to call
        // setChecked on.
        if (!optProxy.contains(accessType))
            throw platform::RuntimeError(340,
                                         QStringLiteral("Control array element '%1' doesn't exist").arg(accessType),
                                         QStringLiteral("frmPreference"));
        optProxy[accessType]->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand; otherwise the proxy
        // boxes would stay enabled for a direct connection.
        optProxy_Click(accessType);

        txtProxy->setText(pref.Proxy());
        txtPort->setText(pref.Port());
        txtHTTPUsername->setText(pref.HTTPUserName());
        txtHTTPPassword->setText(pref.HTTPPassword());
        txtMailServer->setText(pref.SMTPServer());
        txtSMTPPort->setText(pref.SMTPPort());
        setCheckValue(chkSMTPAuth, pref.SMTPAuthentication());
        // With 0 or 2 the stored account is not shown: both boxes stay empty and the call below
        // disables them.
        if (pref.SMTPAuthentication() == 1) {
            txtSMTPUsername->setText(pref.SMTPUsername());
            txtSMTPPassword->setText(pref.SMTPPassword());
        }
        // stateChanged comes only when the state differs from before. A stored 0 leaves the box as
        // it was built, so no signal arrives, and without this call the account boxes would remain
        // enabled.
        chkSMTPAuth_Click();

        txtReporterName->setText(pref.ReporterName());
        txtCompanyName->setText(pref.CompanyName());
        txtReporterEmail->setText(pref.Email());
        txtReporterWeb->setText(pref.WebSite());
        txtLogoURL->setText(pref.LogoURL());
        const QString position = pref.LogoPosition();
        // The whole text is compared, so "Top&Bottom" is not taken for "Top". These three texts
        // are the ones cmdOK_Click stores, and a change to one has to be made in both places.
        if (platform::textEquals(position, u"Top")) {
            chkLogoPosition[0]->setChecked(true);
            chkLogoPosition[1]->setChecked(false);
        } else if (platform::textEquals(position, u"Bottom")) {
            chkLogoPosition[0]->setChecked(false);
            chkLogoPosition[1]->setChecked(true);
        } else if (platform::textEquals(position, u"Top&Bottom")) {
            chkLogoPosition[0]->setChecked(true);
            chkLogoPosition[1]->setChecked(true);
        }

        txtConnections->setText(QString::number(pref.Connections()));
        setCheckValue(chkUpdateEngineData, pref.UpdateEngineData());
        setCheckValue(chkKeepProfileField, pref.KeepProfileData());
        setCheckValue(chkSchedulerStartUp, pref.LoadScheduler());
        txtHTTPAgent->setText(pref.HTTPAgent());
        txtTimeOut->setText(pref.TimeOut());

        g_oLanguage().LoadRes(this);
        sstPreference->setTab(kTabHttp);
    } catch (const platform::RuntimeError& e) {
        // The error ends here, and the dialog opens with whatever had been filled in up to that
        // point.
        vl::WriteErrorLog(QStringLiteral("frmPrefence_Form_Load error:  ") + e.description());
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmPrefence_Form_Load error:  ") + QString::fromUtf8(e.what()));
    }
}

// The base class handles the event first; the time-out row is then placed by hand, because no
// layout moves it.
void frmPreference::resizeEvent(QResizeEvent* event) {
    ResultDialog::resizeEvent(event);
    Form_Resize();
}

// The row is placed again on showing, since the labels may have been given other texts by the
// translation without the dialog changing size.
void frmPreference::showEvent(QShowEvent* event) {
    ResultDialog::showEvent(event);
    Form_Resize();
}

// Lays out label, text box and "Seconds" from left to right, each starting where the one before it
// ends, and centres them on a common line. With an area starting at 20 and 40 high and a box 22
// high, top is 20 + 18 / 2 = 29 and middle is 29 + 11 = 40; a label 16 high then starts at 32.
void frmPreference::Form_Resize() {
    // The labels take the size of their current text first, because the positions below are worked
    // out from their widths and heights.
    lblTimeOut->adjustSize();
    lblSeconds->adjustSize();
    const QRect area = frePreference[2]->contentsRect();
    const int top = area.top() + (area.height() - txtTimeOut->sizeHint().height()) / 2;
    const int middle = top + txtTimeOut->sizeHint().height() / 2;
    lblTimeOut->move(area.left() + twipsToPixels(120), middle - lblTimeOut->height() / 2);
    // QRect::right() is the last pixel inside the rectangle, left + width - 1, so the 1 is added
    // to reach the first free pixel before the gap.
    txtTimeOut->setGeometry(lblTimeOut->geometry().right() + 1 + twipsToPixels(200), top, txtTimeOut->width(),
                            txtTimeOut->sizeHint().height());
    lblSeconds->move(txtTimeOut->geometry().right() + 1 + twipsToPixels(100), middle - lblSeconds->height() / 2);
}

// Button 2 is the proxy. The user name and password go with it: for a direct connection all four
// boxes are disabled, but they keep their text.
void frmPreference::optProxy_Click(int Index) {
    const bool proxy = Index == 2;
    for (QLineEdit* box : {txtProxy, txtPort, txtHTTPUsername, txtHTTPPassword})
        box->setEnabled(proxy);
}

// Grey counts as off here, which matches Form_Load, where the account is filled in for the value 1
// alone.
void frmPreference::chkSMTPAuth_Click() {
    const bool on = chkSMTPAuth->checkState() == Qt::Checked;
    txtSMTPUsername->setEnabled(on);
    txtSMTPPassword->setEnabled(on);
}

void frmPreference::cmdHelp_Click() {
    // The topic is opened only when CheckHelpFile returns true; otherwise the click does nothing
    // further.
    if (vl::CheckHelpFile())
        platform::ui::Help::showTopic(kHelpContext);
}

// Reports a refused entry and takes the user to it. It does not stop the caller, which has to
// return by itself straight afterwards. The tab is brought forward before the focus is set,
// because a box on a hidden page cannot take the keyboard.
void frmPreference::rejectInput(const QString& text, int tab, QWidget* focusTo) {
    msgBox(text, platform::vbOKOnly | platform::vbCritical, m_sMsgTitle, 0, this);
    sstPreference->setTab(tab);
    focusTo->setFocus();
}

// Runs in stages: the lengths of all texts, then the checks of single entries mixed with the
// copying into the preference object, then the save, the scheduler entry and the hiding. Every
// refusal returns before SaveSettings, so a new check belongs above that call. An exception is
// logged and, as hiding is the last step, leaves the dialog open.
void frmPreference::cmdOK_Click() {
    try {
        clsPreference& pref = g_oPreference();

        // A setting reads back through a buffer of RegistryAPI::kStringBufferBytes: a longer one would come back
        // empty at the next start. It is refused by name before anything is stored, in the form it is stored in.
        const auto protectedForm = [](const QString& plain) {
            // A password is measured in its protected form because that can differ in length from
            // what was typed. An empty one stays empty and is not passed to protectText.
            return plain.isEmpty() ? plain : platform::protectText(plain);
        };
        // For a direct connection the proxy and port are stored empty, so they are measured as
        // empty too; a long text left in a disabled box then does not block OK.
        const bool viaProxy = optProxy[2]->isChecked();
        // The proxy is stored without its "http://", as below.
        QString proxyStored = txtProxy->text();
        if (platform::textIndexOf(proxyStored, u"http://") >= 0)
            proxyStored = proxyStored.mid(7);
        // Each row ties the name used in the message to the tab and box to return to and the text
        // to measure. "Port" and "Password" occur twice and are told apart by the tab caption in
        // the message. A text setting added to the dialog needs a row here, or its length goes
        // unchecked.
        const struct {
            const char* name;
            int tab;
            QLineEdit* box;
            QString stored;
        } settings[] = {
            {"Proxy Server", kTabHttp, txtProxy, viaProxy ? proxyStored : QString()},
            {"Port", kTabHttp, txtPort, viaProxy ? txtPort->text() : QString()},
            {"User name", kTabHttp, txtHTTPUsername, txtHTTPUsername->text()},
            {"Password", kTabHttp, txtHTTPPassword, protectedForm(txtHTTPPassword->text())},
            {"Outgoing Mail (SMTP) Server", kTabSmtp, txtMailServer, txtMailServer->text()},
            {"Port", kTabSmtp, txtSMTPPort, txtSMTPPort->text()},
            {"Username", kTabSmtp, txtSMTPUsername, txtSMTPUsername->text()},
            {"Password", kTabSmtp, txtSMTPPassword, protectedForm(txtSMTPPassword->text())},
            {"Name", kTabReport, txtReporterName, txtReporterName->text()},
            {"Company name", kTabReport, txtCompanyName, txtCompanyName->text()},
            {"Email", kTabReport, txtReporterEmail, txtReporterEmail->text()},
            {"Web site", kTabReport, txtReporterWeb, withHttp(txtReporterWeb->text())},
            {"Logo URL", kTabReport, txtLogoURL, withHttp(txtLogoURL->text())},
            {"Seconds", kTabOption, txtTimeOut, txtTimeOut->text()},
            {"Customize HTTP Agent", kTabOption, txtHTTPAgent, txtHTTPAgent->text()},
        };
        for (const auto& setting : settings) {
            // The extra 1 is for the terminator: a text of 5 encoded bytes needs 6 and fits a
            // buffer of exactly 6. The first text that is too long ends the loop, so the user
            // hears of one at a time.
            const qsizetype needs = platform::text::encodedSize(setting.stored) + 1;
            if (needs <= RegistryAPI::kStringBufferBytes)
                continue;
            // Both figures in the message are bytes of text, so the terminator is taken off the
            // buffer size and off the need alike.
            rejectInput(QStringLiteral("%1 (%2 tab) is longer than a setting can keep: at most %3 bytes of text, and "
                                       "it needs %4. Please shorten it and try again.")
                            .arg(QLatin1String(setting.name), sstPreference->tabCaption(setting.tab))
                            .arg(RegistryAPI::kStringBufferBytes - 1)
                            .arg(needs - 1),
                        setting.tab, setting.box);
            return;
        }

        if (optProxy[2]->isChecked()) {
            pref.setAccessType(2);
            QString proxy = txtProxy->text();
            if (platform::textIndexOf(proxy, u"http://") >= 0) {
                proxy = proxy.mid(7);
            } else if (proxy.isEmpty()) {
                rejectInput(message(QStringLiteral("Msg101"), QStringLiteral("Invalid Proxy Server address.")),
                            kTabHttp, txtProxy);
                return;
            }
            pref.setProxy(proxy);
            // The port is only tested for being a number; what is stored is the text as typed, not
            // a converted value.
            if (!platform::IsNumeric(txtPort->text())) {
                // Its own key, so that a language file can translate it apart from the address message.
                rejectInput(message(QStringLiteral("Msg102"), QStringLiteral("Invalid Proxy port number.")), kTabHttp,
                            txtPort);
                return;
            }
            pref.setPort(txtPort->text());
        } else {
            // Choosing the direct connection empties the stored proxy and port, so they are not
            // there to return to at the next start.
            pref.setAccessType(1);
            pref.setProxy(QString());
            pref.setPort(QString());
        }

        // The user name and password are stored for either kind of connection, since a disabled
        // box still returns its text.
        pref.setHTTPUserName(txtHTTPUsername->text());
        pref.setHTTPPassword(txtHTTPPassword->text());
        pref.setSMTPServer(txtMailServer->text());
        pref.setSMTPPort(txtSMTPPort->text());
        pref.setSMTPAuthentication(checkValue(chkSMTPAuth));
        pref.setSMTPUsername(txtSMTPUsername->text());
        pref.setSMTPPassword(txtSMTPPassword->text());
        pref.setReporterName(txtReporterName->text());
        pref.setCompanyName(txtCompanyName->text());
        pref.setEmail(txtReporterEmail->text());

        txtReporterWeb->setText(withHttp(txtReporterWeb->text()));
        pref.setWebSite(txtReporterWeb->text());
        txtLogoURL->setText(withHttp(txtLogoURL->text()));
        pref.setLogoURL(txtLogoURL->text());

        const bool top = chkLogoPosition[0]->checkState() == Qt::Checked;
        const bool bottom = chkLogoPosition[1]->checkState() == Qt::Checked;
        // Neither box ticked gives "Bottom", the same as Bottom alone, so the next load ticks that
        // box.
        pref.setLogoPosition(top && bottom ? QStringLiteral("Top&Bottom")
                             : top         ? QStringLiteral("Top")
                                           : QStringLiteral("Bottom"));

        const qint16 connections = platform::CInt(platform::Val(txtConnections->text()));
        // Zero and negative numbers are refused here, 1 to 99 go through without a question, and
        // from 100 up the user has to confirm. So 60 is accepted silently, and 100 is the first
        // value that asks.
        if (connections <= 0) {
            rejectInput(
                message(QStringLiteral("Msg103"),
                        QStringLiteral("Invalid connection number. Please specify a digit number greater than 0.")),
                kTabOption, txtConnections);
            return;
        }
        if (connections >= 100) {
            const QString count = QString::number(connections);
            // The count is handed over twice: built into the default English text, and in the list
            // of values that goes with the message key.
            const QString question = g_oLanguage().LoadResMessage(
                kSection, QStringLiteral("Msg104"),
                QStringLiteral("More connections will use more system resources and internet bandwidth. Maximum 50 "
                               "connections recommended.") +
                    QStringLiteral("Are you sure you want to open ") + count +
                    QStringLiteral(" connections at a time?"),
                QStringList{count});
            // Any reply but Yes goes back to the number. The tab and focus are set here instead of
            // through rejectInput, which would put up a second message.
            if (msgBox(question, platform::vbYesNo | platform::vbQuestion, m_sMsgTitle, 0, this) != platform::vbYes) {
                sstPreference->setTab(kTabOption);
                txtConnections->setFocus();
                return;
            }
        }
        pref.setConnections(connections);

        // Tested like the port: it has to be a number, and the text is then stored as typed.
        if (!platform::IsNumeric(txtTimeOut->text())) {
            rejectInput(message(QStringLiteral("Msg106"), QStringLiteral("Invaid time out value. ")), kTabOption,
                        txtTimeOut);
            return;
        }
        pref.setTimeOut(txtTimeOut->text());

        // These keep all three states, so a grey box is stored as 2 and not turned into 0 or 1.
        pref.setUpdateEngineData(checkValue(chkUpdateEngineData));
        pref.setKeepProfileData(checkValue(chkKeepProfileField));
        pref.setLoadScheduler(checkValue(chkSchedulerStartUp));
        pref.setHTTPAgent(txtHTTPAgent->text());

        QString saveError;
        if (!pref.SaveSettings(&saveError)) {
            // Nothing was stored: the dialog stays open on what the user typed.
            msgBox(QStringLiteral("The settings could not be saved: ") + saveError, platform::vbExclamation,
                   m_sMsgTitle, 0, this);
            return;
        }

        // Done only after a successful save, so a failed one leaves the start-up entry alone. Grey
        // counts as off here, although it is stored as 2.
        vl::SetSchedulerStartUp(chkSchedulerStartUp->checkState() == Qt::Checked);

        // Hiding comes last because it reports success to the code that opened the dialog; by now
        // the settings are saved.
        hideWithOk();
    } catch (const platform::RuntimeError& e) {
        vl::WriteErrorLog(QStringLiteral("frmPrefence_cmdOK_Click error:  ") + e.description());
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmPrefence_cmdOK_Click error:  ") + QString::fromUtf8(e.what()));
    }
}

// Hides the dialog with a negative result, without calling SaveSettings or touching the
// scheduler's start-up entry.
void frmPreference::cmdCancel_Click() {
    hideWithCancel();
}
