#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Address lists as people type them and as header fields carry them, and the fields a reply is threaded by.
namespace lumora {

struct MailAddress {
    QString name;
    QString address;
};

// Reads an address list: entries are separated by "," or ";" outside quoted strings, comments and angle
// brackets, so a quoted display name may hold commas and escaped quotes. "Name <address>" gives the name
// without its quotes and the address; a bare address (or one in angle brackets only) gives the address
// as both name and address; a comment may name a bare address. A group's name ("Friends: a, b;") is
// dropped. Blank entries are skipped; any other entry is kept, so that the caller can refuse it.
QList<MailAddress> AddressList_Parse(QStringView text);

// True when the address can stand in a header and in RCPT TO: a local part and a domain around its last
// "@", and no blank, control character or any of  < > ( ) , ; : " \  anywhere.
bool Address_IsSendable(QStringView address);

// The unfolded value of the first `name:` field of a header block ("" when there is none).
QString HeaderBlock_FieldValue(QStringView headerText, QStringView name);
// The message ids ("<left@right>") of a field value in order. Ids with a blank, a control or non-ASCII
// character, or longer than 250 characters, are skipped.
QStringList Thread_MessageIds(QStringView value);
// The "In-Reply-To" and "References" header lines of a reply (each ending in CR LF, folded under 77
// characters), from the original message's header block: its Message-ID, and its References (or a
// single In-Reply-To id) followed by its Message-ID. Empty when the original has no Message-ID.
QString Thread_ReplyFields(QStringView originalHeaderText);
// The same lines again from a draft's header block, with only well-formed ids: what is sent.
QString Thread_OutgoingFields(QStringView draftHeaderText);

} // namespace lumora
