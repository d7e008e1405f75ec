/*
 * Gives mailbox tests an account to work in, emails with matching icons, and a way to make a
 * folder unwritable for the length of a scope. A test makes an email with makeEmail, passes it to
 * makeIcon, and files both under the path from box. ReadOnlyFolder acts in its constructor and
 * undoes it in its destructor, so ok() has to be asked before a test relies on writes failing.
 */
#pragma once

#include "EngineTest.h"

#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Settings.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Makes a folder and the files in it read-only for anyone: permissions stop a normal user, the
// immutable flag stops root. ok() is false where the file system has no such flag.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder) {
        // Listed once: subfolders are left out, and files made later are not covered.
        m_paths = QDir(folder).entryList(QDir::Files);
        for (QString& p : m_paths)
            p = folder + "/" + p;
        m_paths.append(folder);
        m_ok = true;
        // The call stands before m_ok, so the remaining paths are still handled after one has
        // failed.
        for (const QString& p : m_paths)
            m_ok = setImmutable(p, true) && m_ok;
    }
    ~ReadOnlyFolder() {
        for (const QString& p : m_paths)
            setImmutable(p, false);
    }
    bool ok() const { return m_ok; }

private:
    static bool setImmutable(const QString& path, bool on) {
        if (::geteuid() != 0) {
            const bool isDir = QFileInfo(path).isDir();
            // A folder keeps its execute bit, without which the files in it could not be reached.
            QFile::Permissions perms = QFile::ReadOwner | (isDir ? QFile::ExeOwner : QFile::Permissions());
            if (!on)
                perms |= QFile::WriteOwner;
            return QFile::setPermissions(path, perms);
        }
        // Read-only access is enough to change the flags, and works for folders and for files
        // already immutable, which cannot be opened for writing.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        int flags = 0;
        bool ok = false;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        return ok;
    }
    QString m_folder;
    QStringList m_paths;
    bool m_ok = false;
};

// An account "Main" with owner id 123456789 and its five fixed folders.
class MailboxTestBase : public AccountStoreTest {
protected:
    void SetUp() override {
        AccountStoreTest::SetUp();
        // Tests write this id into index files by hand; an index with another owner id is shown
        // empty and read-only.
        user.ownerId = 123456789;
        user.accountFolder = "Main";
        Folders_Load(folders, program, "Main");
    }

    QString box(const QString& stem) const { return lumora::Emails_BoxPath(program, "Main", stem); }

    // An email and its icon as the filing would make them.
    static lumora::Email makeEmail(const QString& subject, std::int64_t date, int received = 1) {
        lumora::Email e;
        lumora::Email_Clear(e);
        lumora::Email_SetSubject(e, subject, 0);
        lumora::Email_SetText(e, "Body of " + subject);
        e.received = received;
        // With received 0 the email is a draft: its state is writing and its createdTime is the
        // date instead of 0.
        e.state = received ? lumora::kStateUnread : lumora::kStateWriting;
        e.date = date;
        e.createdTime = received ? 0 : date;
        lumora::Email_SetSenderName(e, "Sender " + subject);
        lumora::Email_SetSenderAddress(e, "sender@example.org");
        return e;
    }
    // Leaves the record's offset and size unset; the caller fills in recordSize from the
    // serialized email before committing.
    static lumora::MailboxIcon makeIcon(const lumora::Email& e, std::int32_t id) {
        lumora::MailboxIcon icon;
        icon.id = id;
        icon.state = e.state;
        icon.received = e.received;
        icon.setName(e.senderName);
        icon.setAddress(e.senderAddress);
        icon.setSubject(e.subject);
        icon.date = e.date;
        icon.createdTime = e.createdTime;
        icon.recipientCount = std::int32_t(e.recipients.size());
        icon.attachmentCount = std::int32_t(e.attachments.size());
        return icon;
    }

    lumora::UserSettings user;
    lumora::FolderList folders;
};
