// The engine builder's "Engine Source" and "Data Fields" tabs: fetching the add-URL page, cutting it to
// its forms, and the field rows that become the engine's query template.

#include "vl/submission/frmEngineBuilder.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabbedDialog.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/submission/modEngineBuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

namespace vl {

using namespace platform;
using namespace platform::ui;

// Fetches an engine's add-URL page, reduces it to its forms and keeps the form's fields as rows
// that can be edited and read back. cmdGetSource_Click starts the request, and the pool answers
// later through its Completed or Cancelled signal; m_bFetching is set in between. A good answer
// fills the source box, from which cmdGetFields_Click builds the rows and opens the next tab.
// m_currentFieldRow links a clicked row to the later update and must be null once that row is
// gone. releasePool leaves m_frmHttp null, so newPool has to run before the next fetch.
void frmEngineBuilder::releasePool() {
    if (!m_frmHttp)
        return;
    ReleasePool(std::exchange(m_frmHttp, nullptr), this);
}

// Overwrites m_frmHttp without releasing what it held, so releasePool goes first when a pool
// exists. The pool gets no parent here. Passing this window as the context of both connections
// makes Qt drop them when the window is destroyed.
void frmEngineBuilder::newPool() {
    m_frmHttp = new frmHTTP;
    connect(m_frmHttp, &frmHTTP::Completed, this,
            [this](qint16 index, qint32 status, const QString& data) { m_frmHttp_Completed(index, status, data); });
    connect(m_frmHttp, &frmHTTP::Cancelled, this, [this] { m_frmHttp_Cancelled(); });
}

void frmEngineBuilder::cmdGetSource_Click() {
    const QString url = txtSubmitURL->text();
    if (url.isEmpty()) {
        showMessage("Msg101", QStringLiteral("Please specify the URL of the Search Engine 'Add-A-Site' page."),
                    vbInformation);
        txtSubmitURL->setFocus();
        return;
    }
    // A press while a fetch waits replaces it: the running one goes quietly with its pool, and the source
    // shown is that of the address pressed last.
    if (m_bFetching) {
        releasePool();
        newPool();
    }
    setStatus(QStringLiteral("Retrieving data from ") + url + QStringLiteral(" ...."));
    setMousePointer(vbHourglass);
    // The flag, the engine name and the address are stored before the request starts, so that the
    // handlers find them however soon an answer comes.
    m_bFetching = true;
    m_sFetchEngine = txtEngineName->text();
    m_sFetchURL = url;
    txtSource->clear();
    try {
        // The number of connections is set only before the pool is loaded; one is enough, since a
        // fetch asks for a single page.
        if (!m_frmHttp->isLoaded())
            m_frmHttp->setConnections(1);
        m_frmHttp->Load();
        m_frmHttp->Connect(1, url, QStringLiteral("GET"));
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("cmdGetSource_Click_Error: ") + error.description());
        fetchFailed();
    }
}

// The engine is checked before the status, so a failed fetch for an engine no longer shown brings
// a status text and no error box. The comparison uses the name box, so a name edited during the
// wait also discards the page.
void frmEngineBuilder::m_frmHttp_Completed(qint16 /*index*/, qint32 status, const QString& data) {
    if (!platform::textEquals(txtEngineName->text(), m_sFetchEngine)) {
        // The user went on to another engine while the page was fetched: its source is not this one's.
        m_bFetching = false;
        setMousePointer(vbDefault);
        setStatus(res("Msg115", QStringLiteral("The source of %1 was for the engine '%2', which is no longer shown: "
                                               "nothing was filled.")
                                    .arg(m_sFetchURL, m_sFetchEngine)));
        return;
    }
    // A 200 with an empty body counts as a failure, just like a 404.
    if (status == 200 && !data.isEmpty()) {
        m_bFetching = false;
        getDataFromHTML(data);
        return;
    }
    WriteErrorLog(QStringLiteral(" m_frmEngineBuilder_Http_Completed: ") + QString::number(status) +
                  QStringLiteral(" - ") + data);
    fetchFailed();
}

void frmEngineBuilder::m_frmHttp_Cancelled() {
    WriteErrorLog(QStringLiteral(" m_frmEngineBuilder_Http_Cancelle. "));
    fetchFailed();
}

// The flag and the pointer are reset before the message appears, so the window is already out of
// its waiting state while the user reads it.
void frmEngineBuilder::fetchFailed() {
    m_bFetching = false;
    setStatus(QStringLiteral("Unable to connect to this web site"));
    setMousePointer(vbDefault);
    showMessage("Msg105",
                QStringLiteral("Unable to connect to this web site. Please check the web site URL and try again."),
                vbCritical);
}

void frmEngineBuilder::getDataFromHTML(const QString& sData) {
    setMousePointer(vbHourglass);
    setStatus(QStringLiteral("Parse data ...."));
    txtSource->clear();
    // The vl:: prefix is needed: without it the name would mean this method, which would then call
    // itself.
    txtSource->setPlainText(vl::getDataFromHTML(sData));
    setMousePointer(vbDefault);
    cmdGetFields->setEnabled(true);
    setStatus(QString());
}

// The source is copied before ClearFields runs, and an empty box still clears the fields. The
// button is disabled only after a complete parse, so after a faulty one it can be pressed again
// for the same source.
void frmEngineBuilder::cmdGetFields_Click() {
    setMousePointer(vbHourglass);
    // The box gives its lines back ended by LF; the parse sees them ended as the page cut them, by CR LF.
    QString source = txtSource->toPlainText();
    source.replace(u'\n', QStringLiteral("\r\n"));
    ClearFields();
    if (source.isEmpty()) {
        setMousePointer(vbDefault);
        return;
    }
    const FormFields form = getFields(source);
    if (form.FormFound) {
        cboMethod->setCurrentText(form.Method);
        txtAction->setText(form.Action);
    }
    for (const FieldRow& row : form.Fields.rows())
        addItem(row.Text, row.Value);
    setMousePointer(vbDefault);
    if (!form.Complete)
        return; // logged by the parse; the rows read before the fault stay
    cboCategory->setCurrentIndex(0);
    cmdGetFields->setEnabled(false);
    sstEngineBuilder->setTab(1);
}

// The field name is both key and text. If a form yields "type" twice, with values "a" and "b", the
// row keeps "a".
void frmEngineBuilder::addItem(const QString& sFieldName, const QString& sValue) {
    // A repeated name is passed over.
    if (ListItem* row = lsvDataFields->listItems().tryAdd(sFieldName, sFieldName))
        row->setSubItem(1, sValue);
}

void frmEngineBuilder::setQueryData(const QString& sQueryData) {
    lsvDataFields->listItems().clear();
    // The clicked row went with the list, so the pointer is dropped before an update could write
    // through it. m_bFieldRowCurrent is left alone.
    m_currentFieldRow = nullptr;
    const FieldList rows = vl::setQueryData(sQueryData);
    for (const FieldRow& row : rows.rows())
        addItem(row.Text, row.Value);
}

// The rows come in list order, counted from 1. A field read as "url" and renamed to "site" comes
// out with the key "url" and the text "site".
QList<FieldRow> frmEngineBuilder::fieldRows() const {
    QList<FieldRow> out;
    const ListItems& rows = lsvDataFields->listItems();
    for (int i = 1; i <= rows.count(); ++i) {
        const ListItem* item = rows.item(i);
        out.append(FieldRow{item->key(), item->text(), item->subItem(1)});
    }
    return out;
}

void frmEngineBuilder::lsvDataFields_ItemClick(ListItem* item) {
    if (!item)
        return;
    m_bFieldRowCurrent = true;
    m_currentFieldRow = item;
    txtFieldName->setText(item->text());
    txtValue->setText(item->subItem(1));
}

// Update writes to the row last clicked, while delete removes the row selected in the list. With
// no clicked row left, update changes no row but still locks the name box.
void frmEngineBuilder::cmdUpdate_Click(int index) {
    ListItems& rows = lsvDataFields->listItems();
    if (index == 0) {
        if (txtFieldName->text().isEmpty()) {
            showMessage("Msg102", QStringLiteral("Please select an item for update."), vbInformation);
            return;
        }
        if (m_currentFieldRow) {
            // The text changes but the key does not, so the name the row was added under is kept.
            m_currentFieldRow->setText(txtFieldName->text());
            m_currentFieldRow->setSubItem(1, txtValue->text());
        }
        lockFieldName(true);
        return;
    }
    if (rows.count() == 0)
        return;
    ListItem* selected = lsvDataFields->selectedItem();
    if (selected) {
        if (selected == m_currentFieldRow)
            m_currentFieldRow = nullptr; // gone from the list, though still the row last clicked
        rows.remove(selected->index());
    }
    txtFieldName->clear();
    txtValue->clear();
}

void frmEngineBuilder::lockFieldName(bool locked) {
    txtFieldName->setReadOnly(locked);
    QPalette palette = txtFieldName->palette();
    palette.setColor(QPalette::Base,
                     locked ? QColor(Qt::yellow) : QApplication::palette(txtFieldName).color(QPalette::Base));
    txtFieldName->setPalette(palette);
}

bool frmEngineBuilder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFieldName && event->type() == QEvent::MouseButtonDblClick) {
        lockFieldName(false);
        // False lets the box handle the double click as well, after it has been unlocked.
        return false;
    }
    // The cast is valid only because the event type is tested before it.
    if (watched == lsvCategory && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (ListItem* selected = lsvCategory->selectedItem()) {
            // Delete removes the mapping and not the category: the row stays, and categoryData
            // leaves it out. The icon name must match kTickOff, which is local to the category
            // tab's source.
            selected->setSubItem(1, QString());
            selected->setSmallIcon(QStringLiteral("TickOff"));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vl
