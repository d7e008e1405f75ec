#pragma once

#include "platform/Collection.h"

#include <QString>
#include <QtGlobal>

namespace vl {

// One doorway page of the page creator: the fields of its window, the page's name (which also names its
// HTML file) and the page file the record belongs to. A plain record with no behaviour of its own.
class clsPageCreater {
public:
    // Full path of the "PageCreator.dat" the record was read from or is saved to; not stored in it.
    QString Path() const { return m_path; }
    void setPath(const QString& value) { m_path = value; }
    // 1 when the page goes on the profile's FTP upload list, 0 otherwise.
    qint16 AddToFTP() const { return m_addToFTP; }
    void setAddToFTP(qint16 value) { m_addToFTP = value; }
    // May hold line breaks (CR LF).
    QString Body() const { return m_body; }
    void setBody(const QString& value) { m_body = value; }
    QString Description() const { return m_description; }
    void setDescription(const QString& value) { m_description = value; }
    // Comma-separated keywords or keyword phrases.
    QString Keyword() const { return m_keyword; }
    void setKeyword(const QString& value) { m_keyword = value; }
    QString Header() const { return m_header; }
    void setHeader(const QString& value) { m_header = value; }
    QString Title() const { return m_title; }
    void setTitle(const QString& value) { m_title = value; }
    QString LinkedURL() const { return m_linkedURL; }
    void setLinkedURL(const QString& value) { m_linkedURL = value; }
    // The folder the page's HTML file is written to.
    QString FileLocation() const { return m_fileLocation; }
    void setFileLocation(const QString& value) { m_fileLocation = value; }
    QString Name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }

private:
    QString m_name;
    QString m_fileLocation;
    QString m_linkedURL;
    QString m_title;
    QString m_header;
    QString m_keyword;
    QString m_description;
    QString m_body;
    qint16 m_addToFTP = 0;
    QString m_path;
};

// The page records of one profile, keyed by page name (without case), in file order.
using PageCollection = platform::Collection<clsPageCreater>;

} // namespace vl
