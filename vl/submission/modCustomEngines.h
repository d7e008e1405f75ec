#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The engine builder's own engines: the custom engine file "vl2engc.dat" and the custom category file
// "catcus.dat" in the Windows folder, their merge into the program's engine data, the list of names,
// and the export and import of both files. The builder window (frmEngineBuilder) drives these.
namespace vl {

inline constexpr const char* kCustomEngineFileName = "vl2engc.dat";
inline constexpr const char* kCustomCategoryFileName = "catcus.dat";
inline constexpr const char* kExportedEngineFileName = "cengdata.dat";   // program folder
inline constexpr const char* kExportedCategoryFileName = "ccatdata.dat"; // program folder
inline constexpr const char* kEngineListFileName = "nenglist.txt";       // program folder
// The line of "vl2eng5.dat" before which merged engines go.
inline constexpr const char* kEngineDataEndMarker = "END:Version 6.0";

// One engine of the builder, as the custom engine file stores it.
// Members start empty (`{}`), so that a record can be written with the designated fields alone.
struct CustomEngine {
    QString Name{};
    QString Home{};
    QString AddURL{};
    QString Country{};
    QString CountryOnly{};  // "Yes"/"No" as stored by the builder
    QString Type{};         // "ENG", "DIR", "FFA", "NEWS", "MALL", "HOT" or "MIS"
    QString Category{};     // category kind: "F", "N" or "Y"
    QString CategoryData{}; // "key=value" entries, each followed by ">" when loaded
    QString Method{};
    QString Action{};
    QString Query{};          // query template (modEngineBuilder.h)
    QString Adults{};         // "Yes"/"No"; the first letter once loaded
    QString AdultOnlySites{}; // the same
    QString Language{};
    qint32 MaxTitle = 0;
    qint32 MaxKeywords = 0;
    qint32 MaxDescriptions = 0;
    qint16 SiteLevel = 0;

    bool operator==(const CustomEngine&) const = default;
};

// A category set of the custom category file while the engines load.
struct CategorySet {
    QString Name;
    QString Data; // the entry lines, each followed by ">"
};

// The two custom files in the Windows folder (a name differing only in case is found too).
QString CustomEngineFilePath();
QString CustomCategoryFilePath();

// The site level typed into the builder: a number in the 16-bit range, rounded to a whole number;
// nothing for any other text, so that the engine is refused before it is stored.
std::optional<qint16> SiteLevelFromText(const QString& text);
// A text limit typed into the builder: the leading number rounded; 0 when there is none or it does not
// fit 32 bits.
qint32 LimitFromText(const QString& text);

// The file texts. Both begin with the same seven header lines, which give `date` as a short date and
// the number of engines; the category file holds a set for every engine of kind "Y" with category data.
QString CustomEngineFileText(const QList<CustomEngine>& engines, QDate date);
QString CustomCategoryFileText(const QList<CustomEngine>& engines, QDate date);

// Reads the text of a custom category file into its sets.
QList<CategorySet> ParseCustomCategories(const QString& text);
// The data of the last set named `engineName` (case ignored); "" when none.
QString getEngineCategoryData(const QList<CategorySet>& sets, const QString& engineName);
// Reads the text of a custom engine file. Fails (false, `error` says why) on a number that does not fit
// its field; the engines read before stay in `engines`.
bool ParseCustomEngines(const QString& text, const QList<CategorySet>& sets, QList<CustomEngine>& engines,
                        QString* error = nullptr);

// The engine data `engineData` ("vl2eng5.dat") with the custom engine file's text inserted, followed by
// CR LF, before the first "END:Version 6.0" (at the end when there is none). What an earlier merge put
// there (from its header line on) is replaced.
QByteArray MergeEngineData(const QByteArray& engineData, const QByteArray& customEngines);
// The category data `categoryData` ("catovs.dat") with the custom category file's text inserted, followed
// by CR LF, before the line "END" at which its reader stops (at the end when there is none). What an
// earlier merge put there is replaced.
QByteArray MergeCategoryData(const QByteArray& categoryData, const QByteArray& customCategories);

// The builder's engines, in the order of its list: by name, without regard to case.
//
// The custom files are the user's work. They are rewritten only when the engines changed since they
// were loaded and the load succeeded; a failed or partial load leaves them as they are. Every write
// goes through a temporary file and a rename.
class CustomEngines {
public:
    using Clock = std::function<QDate()>;
    // `clock` gives the day written into the headers; today when empty.
    explicit CustomEngines(Clock clock = {});

    // Empties the list and reads the custom files. A missing or empty engine file gives an empty list.
    // False when a file cannot be read or holds a number that does not fit; the engines read until then
    // stay, and saveEngineFile refuses until a later load succeeds.
    bool loadEngines(QString* error = nullptr);
    bool isLoaded() const { return m_loaded; }
    bool isDirty() const { return m_dirty; }

    const QList<CustomEngine>& engines() const { return m_engines; }
    // Index in the list of the first engine of that name (case ignored), -1 when none.
    int indexOf(const QString& name) const;
    bool isEngineExist(const QString& name) const { return indexOf(name) >= 0; }
    // Stores an engine: replaces the engine of that name (case ignored; the new spelling is kept) or adds
    // it at its place in the list. Returns its index.
    int storeEngine(const CustomEngine& engine);
    // Removes the engine at `index`; false when there is none.
    bool removeEngine(int index);

    // Writes both custom files when something changed (deletes them when the list became empty).
    // True when the files are up to date; false with `error` when the load had failed or a write failed.
    bool saveEngineFile(QString* error = nullptr);

    // Saves (refused after a failed load), then merges the custom files into "vl2eng5.dat" and "catovs.dat"
    // (created when missing).
    // A custom file that is missing or empty merges nothing. False with `error` on any failure.
    bool mergeEngineFile(QString* error = nullptr);

    // Writes "nenglist.txt" in the program folder: every name followed by CR LF, then one more CR LF.
    // Returns the path, "" on failure.
    QString exportEngineList(QString* error = nullptr);

    // Copies the custom files as last written to "cengdata.dat" and "ccatdata.dat" in the program folder.
    // Both must exist; nothing is copied otherwise.
    bool exportEngineData(QString* error = nullptr);

    enum class ImportResult { Imported, NotFound, Failed };
    // Takes "cengdata.dat" and "ccatdata.dat" of `folder` as the custom files and loads them. NotFound
    // when the folder does not exist; Failed (with `error`) when either file is missing or unreadable or
    // the engine file does not load: then the custom files and the list stay as they were.
    ImportResult importEngineData(const QString& folder, QString* error = nullptr);

private:
    Clock m_clock;
    QList<CustomEngine> m_engines;
    bool m_loaded = false; // until a load succeeds, the files on disk are not ours to replace
    bool m_dirty = false;
};

} // namespace vl
