#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

class QWidget;

// The program-wide localisation object: chooses the language from the ".lan" files in the program
// folder, re-captions windows when they load and hands out every text that code shows.
class clsLanguage {
public:
    clsLanguage();

    QString FilePath() const { return m_filePath; }
    QString Language() const { return m_language; }
    void setLanguage(const QString& name);
    bool isEnglish() const;

    // Sets the application title from the "Application" section's "Title".
    void LoadAppTitle();

    // The text of `key` in `section`, or `defaultText` (the complete English text). `values` fill the
    // placeholders "%s", "%1", "%2", ... of a translated text.
    QString LoadResMessage(const QString& section, const QString& key, const QString& defaultText,
                           const QStringList& values = {}) const;
    QString LoadResMessage(const QString& section, const QString& key, const QString& defaultText,
                           std::initializer_list<QVariant> values) const;

    // Re-captions a window and its controls from the window's section.
    void LoadRes(QWidget* window) const;

private:
    QString m_language = QStringLiteral("English");
    QString m_filePath;
};

// The one instance, created on first use.
clsLanguage& g_oLanguage();
