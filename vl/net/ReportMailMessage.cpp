/*
 * Builds a report mail from the preferences, hands it to a sender, and turns it into JSON for the
 * disk and back. The outbox queues a mail made by FromPreferences, stores it through ToStored, and
 * sends a copy that WithPasswordOfNow has brought up to date. After a try it writes the server's
 * answers into deliveredTo and refusals, which a later run reads back through FromStored. The mail
 * does no network or file work itself: the sender and the outbox do that.
 */
#include "vl/net/ReportMailMessage.h"

#include "platform/Conversion.h"
#include "platform/DataProtection.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/clsPreference.h"
#include "vl/net/frmSendMail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <exception>

namespace vl {

// The log-in and server are copied here, so a later change of the preferences does not redirect a
// waiting mail. messageId stays empty; the outbox fills it in when it queues the mail.
ReportMailMessage ReportMailMessage::FromPreferences(const QString& to, const QString& subject, const QString& body,
                                                     const QString& cc) {
    const clsPreference& preference = g_oPreference();
    ReportMailMessage mail;
    mail.fromName = preference.ReporterName();
    mail.fromAddress = preference.Email();
    mail.auth = preference.SMTPAuthentication() != 0;
    mail.username = preference.SMTPUsername();
    mail.password = preference.SMTPPassword();
    mail.server = preference.SMTPServer();
    // Every TCP port is accepted, also those beyond a signed 16-bit number.
    const qint32 port = platform::CLng(preference.SMTPPort());
    // 65535 passes; 65536 and -1 throw. 0 passes too and is kept as 0, to be read as the default
    // port later.
    if (port < 0 || port > 65535)
        throw platform::RuntimeError::overflow();
    mail.port = port;
    mail.to = to;
    mail.subject = subject;
    mail.body = body;
    mail.cc = cc;
    return mail;
}

// SendMail comes last because it starts the try with what the calls before it have set. This
// object is const and learns nothing of the outcome: the caller reads that from the sender.
void ReportMailMessage::SendWith(frmSendMail& sender) const {
    sender.From(fromName, fromAddress);
    sender.setSMTPAuth(auth);
    sender.setSMTPPassword(password);
    sender.setSMTPUsername(username);
    sender.MailServer(server, port);
    sender.setMessageId(messageId);
    sender.SendMail(to, subject, body, cc, QString(), deliveredTo);
}

// Addresses are compared exactly, case included, so deliveredTo must hold them as Recipients
// spells them. With To a and b, CC c and b delivered, the result is a, c.
QStringList ReportMailMessage::Undelivered() const {
    QStringList addresses = frmSendMail::Recipients(to, cc);
    for (const QString& address : deliveredTo)
        addresses.removeAll(address);
    return addresses;
}

namespace {

// A port as the sender takes it: 0 is 25.
int effectivePort(int port) {
    return port == 0 ? frmSendMail::kDefaultPort : port;
}

} // namespace

// Works on a copy: the outbox's own entry keeps its earlier password, also when it is stored
// again. A mismatch is no error; the mail then goes out with the password it has.
ReportMailMessage ReportMailMessage::WithPasswordOfNow() const {
    ReportMailMessage mail = *this;
    const clsPreference& preference = g_oPreference();
    // Server names match whatever their case or outer blanks, while the user name must match
    // exactly.
    if (!auth || preference.SMTPAuthentication() == 0 || preference.SMTPUsername() != username ||
        preference.SMTPServer().trimmed().compare(server.trimmed(), Qt::CaseInsensitive) != 0)
        return mail;
    // The port preference may have become unreadable while the mail waited. An exception leaving
    // here would pass through the outbox's startNext with its m_starting flag still set, and no
    // further mail would start.
    try {
        if (effectivePort(platform::CLng(preference.SMTPPort())) != effectivePort(port))
            return mail;
    } catch (const std::exception&) {
        return mail; // a port that is no number names no account
    }
    mail.password = preference.SMTPPassword();
    return mail;
}

std::optional<QByteArray> ReportMailMessage::ToStored(QString* error) const {
    QString password;
    if (!this->password.isEmpty()) {
        QString why;
        password = platform::protectText(this->password, &why);
        // An empty result means failure, so an empty password skips this step and is stored as an
        // empty string.
        if (password.isEmpty()) {
            if (error)
                *error = QStringLiteral("its password cannot be protected: ") + why;
            return std::nullopt;
        }
    }
    QJsonObject stored;
    stored[QStringLiteral("fromName")] = fromName;
    stored[QStringLiteral("fromAddress")] = fromAddress;
    stored[QStringLiteral("auth")] = auth;
    stored[QStringLiteral("username")] = username;
    // Never in the clear on disk: only this user on this machine reads it back.
    stored[QStringLiteral("password")] = password;
    stored[QStringLiteral("server")] = server;
    stored[QStringLiteral("port")] = port;
    stored[QStringLiteral("to")] = to;
    stored[QStringLiteral("cc")] = cc;
    stored[QStringLiteral("subject")] = subject;
    stored[QStringLiteral("body")] = body;
    if (!deliveredTo.isEmpty())
        stored[QStringLiteral("deliveredTo")] = QJsonArray::fromStringList(deliveredTo);
    if (!refusals.isEmpty()) {
        QJsonArray list;
        for (const Refusal& refusal : refusals) {
            QJsonObject item;
            // A refusal of the whole mail has no recipient key; it reads back as an empty string,
            // which means the same.
            if (!refusal.recipient.isEmpty())
                item[QStringLiteral("recipient")] = refusal.recipient;
            item[QStringLiteral("answered")] = refusal.answered;
            item[QStringLiteral("reply")] = refusal.reply;
            list.append(item);
        }
        stored[QStringLiteral("refusals")] = list;
    }
    if (!messageId.isEmpty())
        stored[QStringLiteral("messageId")] = messageId;
    // No mayHaveBeenDelivered is written: the outbox carries that in the file's name.
    return QJsonDocument(stored).toJson(QJsonDocument::Compact);
}

std::optional<ReportMailMessage> ReportMailMessage::FromStored(const QByteArray& stored, bool* mayHaveBeenDelivered,
                                                               QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<ReportMailMessage> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (stored.size() > kMaxStoredBytes)
        return fail(QStringLiteral("it is larger than %1 bytes").arg(kMaxStoredBytes));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(stored, &parseError);
    // A failed parse gives a null document, so this one test catches broken JSON as well as a
    // top-level array.
    if (!document.isObject())
        return fail(QStringLiteral("it is no report mail (%1)").arg(parseError.errorString()));
    const QJsonObject object = document.object();
    // Only these four must be strings. Other text fields, such as cc or fromName, read as empty
    // when absent, and auth as false.
    for (const char* field : {"to", "subject", "body", "server"})
        if (!object.value(QLatin1String(field)).isString())
            return fail(QStringLiteral("it has no %1").arg(QLatin1String(field)));
    // A missing port, the string "25" and the number 25.5 all become -1 and are rejected below.
    const int port = object.value(QStringLiteral("port")).toInt(-1);
    if (port < 0 || port > 65535)
        return fail(QStringLiteral("its port is no TCP port"));
    ReportMailMessage mail;
    mail.fromName = object.value(QStringLiteral("fromName")).toString();
    mail.fromAddress = object.value(QStringLiteral("fromAddress")).toString();
    mail.auth = object.value(QStringLiteral("auth")).toBool();
    mail.username = object.value(QStringLiteral("username")).toString();
    const QString password = object.value(QStringLiteral("password")).toString();
    // Text that is not in protected form is dropped, not used as a password, and the mail still
    // loads. WithPasswordOfNow can supply the current password if the account still matches.
    mail.password = platform::isProtectedText(password) ? platform::unprotectText(password) : QString();
    mail.server = object.value(QStringLiteral("server")).toString();
    mail.port = port;
    mail.to = object.value(QStringLiteral("to")).toString();
    mail.cc = object.value(QStringLiteral("cc")).toString();
    mail.subject = object.value(QStringLiteral("subject")).toString();
    mail.body = object.value(QStringLiteral("body")).toString();
    // Who has it already must read back whole: a part of it lost would send the mail to them again.
    if (const QJsonValue delivered = object.value(QStringLiteral("deliveredTo")); !delivered.isUndefined()) {
        if (!delivered.isArray())
            return fail(QStringLiteral("its deliveredTo is no list"));
        for (const QJsonValue address : delivered.toArray()) {
            if (!address.isString())
                return fail(QStringLiteral("its deliveredTo is no list of addresses"));
            mail.deliveredTo << address.toString();
        }
    }
    if (const QJsonValue refusals = object.value(QStringLiteral("refusals")); !refusals.isUndefined()) {
        if (!refusals.isArray())
            return fail(QStringLiteral("its refusals are no list"));
        for (const QJsonValue value : refusals.toArray()) {
            const QJsonObject item = value.toObject();
            // toObject gives an empty object for a value of another type, so reading item before
            // the isObject test does no harm.
            if (!value.isObject() || !item.value(QStringLiteral("reply")).isString())
                return fail(QStringLiteral("a refusal of it has no reply"));
            mail.refusals.append({item.value(QStringLiteral("recipient")).toString(),
                                  item.value(QStringLiteral("answered")).toString(),
                                  item.value(QStringLiteral("reply")).toString()});
        }
    }
    // It goes into the header as it stands: anything else than one id is left for a new one.
    static const QRegularExpression oneId(QStringLiteral("^<[!-;=?-~]+@[!-;=?-~]+>$"));
    if (const QString id = object.value(QStringLiteral("messageId")).toString(); oneId.match(id).hasMatch())
        mail.messageId = id;
    // Set only once all checks have passed; after a failure the caller's flag keeps its value.
    if (mayHaveBeenDelivered)
        *mayHaveBeenDelivered = object.value(QStringLiteral("mayHaveBeenDelivered")).toBool();
    return mail;
}

} // namespace vl
