#pragma once

#include "platform/Collection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <utility>

class QWidget;

// The program-wide localisation object: chooses the language from the ".lan" files in the program
// folder, re-captions windows when they load and hands out every text that code shows.
//
// The language is the first file "<name>.lan" of the program folder, by name in QDir::Name order (so
// the choice does not depend on the file system's listing order), whose name is not "English". Nothing
// is cached: every message and every window load reads the file again.
class clsLanguage {
public:
    clsLanguage();

    QString FilePath() const { return m_filePath; }
    QString Language() const { return m_language; }
    // English when `name` is empty, "English" or has no language file; the path then keeps its value.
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
    using Texts = platform::Collection<QString>;

    // The language file of `name` in the program folder.
    static QString GetLanFile(const QString& name);
    // The texts of one section keyed by control or message key; none when the file is missing or a
    // key repeats (logged).
    std::optional<Texts> ReadResFile(const QString& section) const;
    static void SetResTexts(QWidget* window, const Texts& texts);
    static QString GetResText(const Texts& texts, const QString& key, const QString& defaultText);

    QString m_language = QStringLiteral("English");
    QString m_filePath;
};

// The one instance, created on first use.
clsLanguage& g_oLanguage();

// The texts of one section, for the code of one window or module:
//     const LanguageSection text(QStringLiteral("frmAddURL"));
//     text("Msg101", QStringLiteral("Please enter the URL."));
// It asks `language`, or the program-wide instance when none is given, each time a text is wanted.
class LanguageSection {
public:
    explicit LanguageSection(QString section, const clsLanguage* language = nullptr)
        : m_section(std::move(section)), m_language(language) {}

    const QString& section() const { return m_section; }
    QString operator()(const QString& key, const QString& defaultText, const QStringList& values = {}) const;
    QString operator()(const QString& key, const QString& defaultText, std::initializer_list<QVariant> values) const;

private:
    QString m_section;
    const clsLanguage* m_language;
};
