#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QtGlobal>

// Skin pictures: the program-wide cache of decoded picture files, the finished picture of one skin
// with its transparency, and the window region made from a picture's alpha channel. Every 32-bit
// picture here is a QImage in Format_ARGB32 (one word per pixel: alpha, red, green, blue).
namespace kit {

// A rectangle as the kit stores it: left and top inclusive, right and bottom exclusive.
struct KRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    friend bool operator==(const KRect&, const KRect&) = default;
};

// A colour as stored files and windows hand it over: 0x00BBGGRR, or a system colour (high bit set,
// the low byte its index) that resolves to the current palette.
using KColor = quint32;
inline constexpr KColor kSystemColorFlag = 0x80000000u;
inline constexpr KColor kColorBtnFace = kSystemColorFlag | 15;

// The red, green and blue a colour stands for now (alpha 255).
QRgb ColorToRGB(KColor color);

// (61 x red + 174 x green + 21 x blue) div 256: the brightness that alpha-from-brightness uses.
inline int Intensity(QRgb pixel) {
    return (61 * qRed(pixel) + 174 * qGreen(pixel) + 21 * qBlue(pixel)) >> 8;
}

// A 32-bit picture of w x h: a new size gives all-zero pixels, the same size keeps them.
void ResizeBitmap(QImage& bitmap, int width, int height);

// Copies `from` of `source` into `to` of `target`, replacing the pixels (alpha included), stretched
// by nearest pixel where the sizes differ; clipped to both pictures. Empty rectangles copy nothing.
void StretchCopy(QImage& target, const KRect& to, const QImage& source, const KRect& from);

// The runs of pixels whose alpha is above `threshold`, row by row from the top, each row from the
// left: one rectangle (start x, y, end x, y + 1) per run.
QList<KRect> AlphaRuns(const QImage& picture, int threshold);
// Those runs as a window region.
QRegion AlphaToRegion(const QImage& picture, int threshold);

// The built-in fallback picture: 100 x 100, a black question mark on white.
const QImage& NoImage();

// The cache of decoded picture files, keyed by file name without regard to case. Each file is
// decoded once per run; a file that cannot be decoded is cached as NoImage() and not tried again.
// The cached pictures are shared and never changed by their users.
class KMediaList {
public:
    // Pictures larger than this in either direction, or files larger than kMaxPictureFileBytes, are
    // refused (they come from designs other people made) and shown as NoImage().
    static constexpr int kMaxPictureSide = 8192;
    static constexpr qint64 kMaxPictureFileBytes = 64 * 1024 * 1024;

    // The picture of `fileName`: a path on disk, or a stored kit path ("\" first: in the kit folder;
    // backslashes are separators). Letter case of the name does not matter on disk either.
    QImage GetBitmap(const QString& fileName);

    // Decodes `fileName` again and replaces its cached picture: the one way to see a file that
    // changed on disk during the run (the designer's picture dialogs use it).
    QImage Reload(const QString& fileName);

    // The finished picture of `fileName` for a skin of `kind` (see KGraphic::Kind) with the key colour
    // `key` (kind 4) or the mask picture `maskFile` (kind 2): worked out once and shared by every skin
    // that shows the file the same way, until the file or the mask is reloaded.
    QImage GetFinished(const QString& fileName, int kind, QRgb key, const QString& maskFile);

    int Count() const { return m_pictures.size(); }
    // How many files were decoded in this run (tests use it to see that nothing is read twice).
    int Decodes() const { return m_decodes; }
    void Clear();

private:
    QImage decode(const QString& fileName);

    struct FinishedKey {
        qint64 picture;
        qint64 mask;
        int kind;
        QRgb key;
        friend bool operator==(const FinishedKey&, const FinishedKey&) = default;
        friend size_t qHash(const FinishedKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.picture, k.mask, k.kind, k.key);
        }
    };

    QHash<QString, QImage> m_pictures; // case-folded name -> picture
    QHash<FinishedKey, QImage> m_finished;
    int m_decodes = 0;
};

// The program's one cache.
KMediaList& MediaCache();

// The finished picture of one skin: a picture file turned into a 32-bit picture with transparency,
// rebuilt only when something it depends on changed.
class KGraphic : public QObject {
    Q_OBJECT
public:
    enum DirtyBits : quint8 { kCopy = 1, kTransparency = 2, kThird = 4, kAll = 15 };

    explicit KGraphic(QObject* owner = nullptr);

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name);
    QString MaskFile() const { return m_maskFile; }
    void SetMaskFile(const QString& name);
    bool UseInsets() const { return m_useInsets; }
    void SetUseInsets(bool on);
    // 0 opaque, 1 alpha from brightness, 2 alpha from a mask picture, 3 colour key from the
    // bottom-left pixel, 4 colour key InvisibleColor; other values leave the picture as copied.
    int Kind() const { return m_kind; }
    void SetKind(int kind);
    KColor InvisibleColor() const { return m_invisibleColor; }
    void SetInvisibleColor(KColor color);
    KRect Insets() const { return m_insets; }
    void SetInsets(const KRect& insets);

    int Dirty() const { return m_dirty; }

    // Marks all work pending and tells the owner; the cache is not read again.
    void Reload();

    // The finished picture, after doing the pending work: shared with every skin that shows the same
    // file the same way, and never changed in place.
    const QImage& GetBitmap();

signals:
    void OnChange();

protected:
    virtual void Changed();

private:
    QString m_fileName;
    QString m_maskFile;
    bool m_useInsets = false;
    QImage m_picture;
    quint8 m_dirty = kAll;
    quint8 m_kind = 0;
    KColor m_invisibleColor = 0;
    KRect m_insets{10, 10, 30, 30};
};

} // namespace kit
