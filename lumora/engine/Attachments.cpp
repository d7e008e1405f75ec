/*
 * Opens, saves and adds an email's attachments, and makes names and boundaries for messages
 * written out as text. An attachment is kept as a folder with backslashes plus a file name, and
 * opening and saving both turn that into a disk path through the same helper. Opening checks first
 * that the file can be read, then picks a refusal, a question or nothing from the kind of file and
 * who sent it, and only then hands it to the desktop. Saving and adding report failure through
 * their result, and adding also shows a box.
 */
#include "lumora/engine/Attachments.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/DesktopOpen.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/engine/Strings.h"

#include "platform/Random.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>

namespace lumora {

namespace {

// Counts the characters kept, not those read: a long subject full of punctuation may be read well
// past its 32nd character.
constexpr qsizetype kMaxProposedName = 32;
// An attachment's size is stored as an int32.
constexpr qint64 kMaxAttachmentBytes = 0x7FFFFFFF;

const QString kTitle = QString::fromLatin1(kMailerName);

// Tries a real open rather than testing for existence, so a file without read permission counts as
// missing too. The file closes again when `file` goes out of scope.
bool readable(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// Only the answer 6 is consent; any other result of the box leaves the attachment unopened.
bool ask(const QString& text) {
    return showMessage(kTitle, text, MessageIcon::Question, 4) == 6;
}

// Slashes, backslashes and dots are left out, so a subject can't put a folder or an ending into
// the proposed name. Letters outside ASCII are dropped as well.
bool proposedNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' || u == '\'' ||
           u == '-' || u == '_' || u == 127;
}

// A program type, or a file this desktop runs or launches when it is opened.
bool launchable(const QString& fileName) {
    // Only the end of the name counts, in any case: "Setup.SH" matches here, "setup.sh.txt" does
    // not.
    static const char* const kDesktopTypes[] = {".desktop", ".sh", ".run", ".appimage", ".jar", ".py"};
    if (Util_IsExecutable(fileName))
        return true;
    for (const char* ending : kDesktopTypes)
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// Undoes the conversion in Attachments_Add: "\home\a\" and "x.txt" give "/home/a/x.txt". Nothing
// is put between the two parts, so the stored folder must end in its backslash.
QString Attachments_FilePath(const EmailAttachment& attachment) {
    return QString(attachment.folder + attachment.fileName).replace(u'\\', u'/');
}

bool Attachments_Open(const Email& email, int index, const AddressBook* book, const QString& ownAddress) {
    if (index < 0 || index >= email.attachments.size())
        return false;
    const EmailAttachment& attachment = email.attachments[index];
    const QString path = Attachments_FilePath(attachment);
    // Comes before the warnings, so that nobody is asked to decide about a file that is no longer
    // there.
    if (!readable(path)) {
        showMessage(kTitle,
                    QStringLiteral("Couldn't find that file. This may be because:\n\n"
                                   "- you deleted or moved the file\n"
                                   "- it was an executable file on a junk email so I deleted it for you as a "
                                   "precaution\n"
                                   "- you deleted this email and then clicked on Undo (I can't undo the deleted "
                                   "attachment)"),
                    MessageIcon::Information);
        return false;
    }
    const bool program = launchable(attachment.fileName);
    const QString indented = QString(16, u' ') + attachment.fileName + QStringLiteral("\n\n");
    // The user's own address counts as known, so mail sent to oneself is not treated as a
    // stranger's.
    const bool known = AddressBook_FindByAddress(book, email.senderAddress) >= 0 ||
                       email.senderAddress.compare(ownAddress, Qt::CaseInsensitive) == 0;
    // A received email from an unknown sender has its programs refused and other files asked
    // about. From a known sender only programs are asked about, and the same holds for emails that
    // were not received. A picture from a known sender therefore reaches Desktop_Open without a
    // question.
    if (email.received == 1 && !known) {
        if (program) {
            showMessage(kTitle,
                        indented +
                            QStringLiteral("Is an executable file sent by someone not in your address book. There "
                                           "is a\nhigh chance that it is a virus or other form of malicious code. "
                                           "Therefore\n%1, will not allow you to run this file. If you really want "
                                           "to run it,\ngo to the Attachments folder and double click on its "
                                           "icon there.")
                                .arg(kTitle),
                        MessageIcon::Warning);
            return false;
        }
        if (!ask(QStringLiteral("The person who sent you this file is not in your address book.\nAre you absolutely "
                                "sure you want to open the file:\n\n") +
                 QString(10, u' ') + attachment.fileName + QStringLiteral("\n\n")))
            return false;
    } else if (email.received == 1 && program) {
        if (!ask(indented +
                 QStringLiteral("is an executable file and although it's been sent by someone in your address\nbook "
                                "it could still be a virus or a piece of maliciuos code and you are taking\na high "
                                "risk if you run it.\n\nAre you absolutely sure you want to run it?")))
            return false;
    } else if (email.received != 1 && program) {
        if (!ask(indented + QStringLiteral("is an executable file. Are you absolutely sure you want\nto run it?")))
            return false;
    }
    return Desktop_Open(path, attachment.fileName);
}

bool Attachments_Save(const Email& email, int index, const QString& target) {
    if (index < 0 || index >= email.attachments.size())
        return false;
    QFile source(Attachments_FilePath(email.attachments[index]));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target and renamed over it, so a failed copy leaves the old file whole.
    platform::SaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        return false;
    // Copies in pieces of 1 MB, so a large attachment is never held in memory whole.
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty())
        if (copy.write(chunk) != chunk.size())
            return false;
    // An empty read ends the loop both at the end of the file and on an error, so the error is
    // checked before the commit; otherwise a half-read source could replace the target.
    if (source.error() != QFileDevice::NoError || !copy.commit())
        return false;
    // A saved copy is never a program by itself, even where it replaced one.
    const QFileDevice::Permissions executable =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(target);
    if (permissions & executable)
        QFile::setPermissions(target, permissions & ~executable);
    return true;
}

bool Attachments_Add(Email& email, const QString& path) {
    QFile file(path);
    // The file is opened only to prove that it can be read and to take its size; its contents are
    // not copied into the email. A file over the int32 limit gets the same box as an unreadable
    // one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAttachmentBytes) {
        showMessage(kTitle,
                    QStringLiteral("Couldn't attach that file. Is it open in another application?\nIf so, close it "
                                   "down there and try again."),
                    MessageIcon::Warning);
        return false;
    }
    const QFileInfo info(path);
    // The stored folder ends in a backslash, as every attachment's folder does.
    QString folder = info.absolutePath().replace(u'/', u'\\');
    // A file in the root folder already has "\" as its folder, and a second backslash must not be
    // added.
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    Email_AddAttachment(email, folder, info.fileName(), std::int32_t(file.size()));
    return true;
}

// "Re: Q3/Q4 plan" becomes "Re Q3Q4 plan": characters that are not allowed vanish without a
// replacement.
QString Email_ProposedTextFileName(const QString& subject) {
    QString name;
    for (const QChar c : subject) {
        if (name.size() == kMaxProposedName)
            break;
        if (proposedNameChar(c))
            name += c;
    }
    return name.isEmpty() ? QStringLiteral("email") : name;
}

QString Email_MakeBoundary(platform::Random& random) {
    // Three separate statements fix the order of the draws, which the arguments of a single call
    // would not. 7, 42 and 1234 give "======Boundary=0007=0042=1234======".
    const int a = random.next() % 10000;
    const int b = random.next() % 10000;
    const int c = random.next() % 10000;
    return QString::asprintf("======Boundary=%04d=%04d=%04d======", a, b, c);
}

} // namespace lumora
