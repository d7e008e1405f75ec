/*
 * Turns picture files into 32-bit pictures with transparency, and offers helpers to stretch them
 * and to cut window regions from their alpha. A KGraphic setter records a change and signals it;
 * the work waits until KGraphic::GetBitmap asks the shared cache for a finished picture. The cache
 * decodes the file on first use, applies the transparency kind to a copy and keeps both results. A
 * file that cannot be decoded becomes NoImage(), which then takes the same path as a real picture.
 */
#include "kit/skin/KGraphic.h"

#include "kit/core/KitDir.h"
#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace kit {

// Red sits in the low byte, the reverse of QRgb: 0x000080FF gives red 255, green 128, blue 0.
// System colours are looked up at each call, so the result follows a palette change.
QRgb ColorToRGB(KColor color) {
    if (!(color & kSystemColorFlag))
        return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    // The system colours the kit's windows use, taken from the application's palette.
    const QPalette palette = QGuiApplication::palette();
    QPalette::ColorRole role = QPalette::Button;
    switch (color & 0xFF) {
    case 0:  // scroll bar
    case 15: // button face
    case 4:  // menu
        role = QPalette::Button;
        break;
    case 5: // window
        role = QPalette::Base;
        break;
    case 6: // window frame
    case 7: // menu text
    case 8: // window text
        role = QPalette::WindowText;
        break;
    case 13: // highlight
        role = QPalette::Highlight;
        break;
    case 14: // highlighted text
        role = QPalette::HighlightedText;
        break;
    case 16: // button shadow
        role = QPalette::Mid;
        break;
    case 18: // button text
        role = QPalette::ButtonText;
        break;
    case 20: // button highlight
        role = QPalette::Light;
        break;
    case 21: // dark shadow
        role = QPalette::Shadow;
        break;
    case 22: // light
        role = QPalette::Midlight;
        break;
    case 23: // tooltip text
        role = QPalette::ToolTipText;
        break;
    case 24: // tooltip background
        role = QPalette::ToolTipBase;
        break;
    default:
        role = QPalette::Window;
        break;
    }
    return palette.color(QPalette::Active, role).rgb() | 0xFF000000u;
}

void ResizeBitmap(QImage& bitmap, int width, int height) {
    width = qMax(0, width);
    height = qMax(0, height);
    // Only the size is compared; a picture of the right size keeps its format too.
    if (!bitmap.isNull() && bitmap.width() == width && bitmap.height() == height)
        return;
    if (width == 0 || height == 0) {
        bitmap = QImage();
        return;
    }
    bitmap = QImage(width, height, QImage::Format_ARGB32);
    // A new QImage of a given size has uninitialised pixels, so they are cleared to transparent
    // here.
    bitmap.fill(0u);
}

// Both pictures must hold 32-bit pixels, since their rows are read and written as QRgb.
void StretchCopy(QImage& target, const KRect& to, const QImage& source, const KRect& from) {
    if (to.isEmpty() || from.isEmpty() || target.isNull() || source.isNull())
        return;
    const int dw = to.width();
    const int dh = to.height();
    const int sw = from.width();
    const int sh = from.height();
    // Only the loop bounds are clipped; source positions are still worked out from the whole of
    // `to`, so a partly hidden copy keeps its scale and place.
    const int x0 = qMax(0, to.left);
    const int x1 = qMin(target.width(), to.right);
    const int y0 = qMax(0, to.top);
    const int y1 = qMin(target.height(), to.bottom);
    for (int y = y0; y < y1; ++y) {
        // Nearest pixel: the source pixel under the centre of the target pixel.
        const int sy = from.top + int((2 * qint64(y - to.top) + 1) * sh / (2 * qint64(dh)));
        if (sy < 0 || sy >= source.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            // Shrinking 4 pixels to 2 takes source pixels 1 and 3; widening 2 to 4 takes 0, 0, 1,
            // 1. The 64-bit product keeps large sizes from overflowing.
            const int sx = from.left + int((2 * qint64(x - to.left) + 1) * sw / (2 * qint64(dw)));
            if (sx >= 0 && sx < source.width())
                out[x] = in[sx];
        }
    }
}

QList<KRect> AlphaRuns(const QImage& picture, int threshold) {
    QList<KRect> runs;
    if (picture.isNull())
        return runs;
    const QImage argb =
        picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int start = -1;
        for (int x = 0; x < width; ++x) {
            // The threshold itself does not count as opaque. With threshold 128, alphas 0, 200,
            // 200, 0, 255 give the runs 1 to 3 and 4 to 5, right ends exclusive.
            const bool opaque = int(qAlpha(row[x])) > threshold;
            if (opaque && start < 0) {
                start = x;
            } else if (!opaque && start >= 0) {
                runs.append({start, y, x, y + 1});
                start = -1;
            }
        }
        // A run that reaches the right edge has no transparent pixel after it to close it.
        if (start >= 0)
            runs.append({start, y, width, y + 1});
    }
    return runs;
}

QRegion AlphaToRegion(const QImage& picture, int threshold) {
    const QList<KRect> runs = AlphaRuns(picture, threshold);
    QList<QRect> rects;
    rects.reserve(runs.size());
    for (const KRect& run : runs)
        rects.append(run.toQRect());
    QRegion region;
    // setRects needs rectangles sorted by row and then from the left, equally high within a row,
    // neither overlapping nor touching sideways. AlphaRuns gives just that, so a change to its
    // order or merging would break the region.
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

const QImage& NoImage() {
    // Drawn once, on the first call; drawing text needs the QGuiApplication to exist by then.
    static const QImage picture = [] {
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(84);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("?"));
        return image;
    }();
    return picture;
}

// ---- KMediaList ----------------------------------------------------------------------------------

namespace {

// Only letter case is levelled: a file named once with backslashes and once with slashes takes two
// entries.
QString cacheKey(const QString& fileName) {
    return fileName.toCaseFolded();
}

// The manager must stay the first member, because jpegFail casts the libjpeg error pointer back to
// the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns; its default handler would end the program.
[[noreturn]] void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// The libjpeg calls sit in functions without C++ objects, so that a jump out of a failing call
// skips no destructor.
bool jpegStart(jpeg_decompress_struct* info, JpegError* error, const unsigned char* data, unsigned long size) {
    // setjmp gives 0 when first called; a libjpeg error comes back here with 1 and leaves as
    // false.
    if (setjmp(error->jump))
        return false;
    // libjpeg reads straight from `data` without copying it, so the bytes must outlive the
    // decoding.
    jpeg_mem_src(info, data, size);
    jpeg_read_header(info, TRUE);
    info->out_color_space = JCS_RGB;
    // Works out the output size before decompression starts, so that decodeJpeg can refuse a
    // picture before making its image.
    jpeg_calc_output_dimensions(info);
    return true;
}

// Reads the rows into `bits` (rows of `stride` bytes, each holding width x 4 bytes): each row is
// read as red, green, blue and widened in place to 32-bit pixels.
bool jpegRead(jpeg_decompress_struct* info, JpegError* error, uchar* bits, qsizetype stride) {
    // The jump target has to be set again, as the one from jpegStart died when that function
    // returned.
    if (setjmp(error->jump))
        return false;
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        uchar* row = bits + stride * qsizetype(info->output_scanline);
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(info, rows, 1);
        auto* out = reinterpret_cast<QRgb*>(row);
        // Runs from the right because pixel x is read at byte 3x and written at byte 4x. From the
        // left, writing pixel 0 would overwrite byte 3, the red of pixel 1.
        for (int x = int(info->output_width) - 1; x >= 0; --x)
            out[x] = qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    jpeg_finish_decompress(info);
    return true;
}

// Decodes a JPEG picture through libjpeg; a null picture when it is damaged or larger than
// `maxSide` in either direction (checked before any pixel memory is taken).
QImage decodeJpeg(const QByteArray& bytes, int maxSide) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    // Set after jpeg_std_error, which fills in every handler and would undo these two.
    error.manager.error_exit = jpegFail;
    error.manager.output_message = jpegQuiet;
    jpeg_create_decompress(&info);
    QImage image;
    if (jpegStart(&info, &error, reinterpret_cast<const unsigned char*>(bytes.constData()),
                  static_cast<unsigned long>(bytes.size())) &&
        info.output_width > 0 && info.output_height > 0 && info.output_width <= JDIMENSION(maxSide) &&
        info.output_height <= JDIMENSION(maxSide) && info.output_components == 3) {
        image = QImage(int(info.output_width), int(info.output_height), QImage::Format_ARGB32);
        // An error halfway drops the rows already read, so no half picture gets out.
        if (!jpegRead(&info, &error, image.bits(), image.bytesPerLine()))
            image = QImage();
    }
    // Frees libjpeg's memory on the failing paths as well, since the jumps end inside the helpers
    // and not here.
    jpeg_destroy_decompress(&info);
    return image;
}

// The name alone decides: other content under a JPEG suffix ends as NoImage() without a try
// through QImageReader.
bool isJpeg(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe");
}

// The picture a skin of `kind` shows for `source`: 0 opaque, 1 alpha from brightness, 2 alpha from
// `mask`, 3 colour key from the bottom-left pixel, 4 colour key `key`; other kinds show it as it is.
QImage finishPicture(const QImage& source, int kind, QRgb key, const QImage& mask) {
    if (source.isNull() || kind < 0 || kind > 4)
        return source;
    QImage picture = source.copy(); // the decoded picture stays as it is
    const int height = picture.height();
    const int width = picture.width();
    auto forEach = [&](auto&& change) {
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = change(row[x], x, y);
        }
    };
    switch (kind) {
    case 0:
        forEach([](QRgb pixel, int, int) { return pixel | 0xFF000000u; });
        break;
    case 1:
        // The weights add up to 256, so white gets alpha 255, while pure red gets 61 x 255 / 256 =
        // 60.
        forEach([&](QRgb pixel, int x, int y) {
            return (pixel & 0x00FFFFFFu) | (QRgb(Intensity(source.pixel(x, y))) << 24);
        });
        break;
    case 2: {
        if (mask.size() != picture.size()) {
            // Another size: the picture is made anew at the mask's size, colours lost.
            picture = QImage(mask.size(), QImage::Format_ARGB32);
            picture.fill(0u);
        }
        const int w = picture.width();
        const int h = picture.height();
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] = (row[x] & 0x00FFFFFFu) | (QRgb(Intensity(in[x])) << 24);
        }
        break;
    }
    case 3: {
        // Read before the loop starts, since the loop rewrites this very pixel. Alpha takes no
        // part in the match.
        const QRgb corner = picture.pixel(0, height - 1) & 0x00FFFFFFu;
        forEach([corner](QRgb pixel, int, int) {
            return (pixel & 0x00FFFFFFu) == corner ? QRgb(0x0000FF00u) : (pixel | 0xFF000000u);
        });
        break;
    }
    case 4:
        // Matching pixels keep their colour and get alpha 0, unlike kind 3, which turns them into
        // transparent green.
        forEach([key](QRgb pixel, int, int) {
            const QRgb rgb = pixel & 0x00FFFFFFu;
            return rgb == key ? rgb : (pixel | 0xFF000000u);
        });
        break;
    default:
        break;
    }
    return picture;
}

} // namespace

QImage KMediaList::decode(const QString& fileName) {
    // Counts attempts, so a refused or damaged file counts too.
    ++m_decodes;
    const QString path = platform::resolvePathCaseInsensitive(KitPath(fileName));
    const QFileInfo info(path);
    if (fileName.isEmpty() || !info.isFile() || info.size() > kMaxPictureFileBytes)
        return NoImage();
    if (isJpeg(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return NoImage();
        const QImage jpeg = decodeJpeg(file.readAll(), kMaxPictureSide);
        return jpeg.isNull() ? NoImage() : jpeg;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(false); // by the extension first, as the kit's pictures are named
    // Read from the header where the format allows it, without decoding the pixels. An invalid
    // size passes here, which is why the decoded picture is measured again below.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
        return NoImage();
    QImage image = reader.read();
    // Second try for a file whose extension does not fit its content, such as a PNG named .bmp.
    if (image.isNull()) {
        QImageReader byContent(path);
        byContent.setDecideFormatFromContent(true);
        image = byContent.read();
    }
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return NoImage();
    // The code that finishes and measures pictures reads rows as QRgb words, so other formats must
    // not enter the cache.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage KMediaList::GetBitmap(const QString& fileName) {
    const QString key = cacheKey(fileName);
    const auto found = m_pictures.constFind(key);
    if (found != m_pictures.constEnd())
        return *found;
    const QImage picture = decode(fileName);
    m_pictures.insert(key, picture);
    return picture;
}

QImage KMediaList::Reload(const QString& fileName) {
    const QImage picture = decode(fileName);
    m_pictures.insert(cacheKey(fileName), picture);
    // Finished pictures are found by the cacheKey of their source, and the new decode has another
    // one. Entries made from the old picture would only take up memory.
    m_finished.clear();
    return picture;
}

QImage KMediaList::GetFinished(const QString& fileName, int kind, QRgb key, const QString& maskFile) {
    const QImage source = GetBitmap(fileName);
    const QImage mask = kind == 2 ? GetBitmap(maskFile) : QImage();
    // Keyed by picture identity, not by name: files that fell back to NoImage() share one finished
    // picture per kind and key. A null mask has cacheKey 0.
    const FinishedKey id{source.cacheKey(), mask.cacheKey(), kind, key};
    const auto found = m_finished.constFind(id);
    if (found != m_finished.constEnd())
        return *found;
    const QImage picture = finishPicture(source, kind, key, mask);
    m_finished.insert(id, picture);
    return picture;
}

// Skins that already fetched a picture keep it, as QImage data is reference-counted.
void KMediaList::Clear() {
    m_pictures.clear();
    m_finished.clear();
    m_decodes = 0;
}

KMediaList& MediaCache() {
    static KMediaList cache;
    return cache;
}

// ---- KGraphic ------------------------------------------------------------------------------------

KGraphic::KGraphic(QObject* owner) : QObject(owner) {}

void KGraphic::Changed() {
    emit OnChange();
}

void KGraphic::SetFileName(const QString& name) {
    if (name == m_fileName) // case counts here; the cache ignores it
        return;
    m_fileName = name;
    // Marked before the signal, so a listener that calls GetBitmap at once gets the new picture.
    m_dirty = kAll;
    Changed();
}

void KGraphic::SetMaskFile(const QString& name) {
    if (name == m_maskFile)
        return;
    m_maskFile = name;
    // Other kinds do not use the mask, so their picture stays valid. A later switch to kind 2
    // marks everything through SetKind.
    if (m_kind == 2)
        m_dirty = kAll;
    Changed();
}

void KGraphic::SetUseInsets(bool on) {
    if (on == m_useInsets)
        return;
    m_useInsets = on;
    Changed();
}

void KGraphic::SetKind(int kind) {
    // Kept in one byte and compared after narrowing: -1 becomes 255, which shows the picture as it
    // is, and 258 becomes 2.
    const auto k = quint8(kind);
    if (k == m_kind)
        return;
    m_kind = k;
    m_dirty = kAll;
    Changed();
}

void KGraphic::SetInvisibleColor(KColor color) {
    if (color == m_invisibleColor)
        return;
    m_invisibleColor = color;
    if (m_kind == 4)
        m_dirty = kAll;
    Changed();
}

void KGraphic::SetInsets(const KRect& insets) {
    if (insets == m_insets)
        return;
    m_insets = insets;
    // Insets never enter the finished picture, so nothing is marked dirty, and a change matters to
    // listeners only while they are in use.
    if (m_useInsets)
        Changed();
}

// After a file changed on disk, MediaCache().Reload has to run first; this call alone leads back
// to the cached picture.
void KGraphic::Reload() {
    m_dirty = kAll;
    Changed();
}

// The reference is to m_picture, so a later rebuild changes what it shows.
const QImage& KGraphic::GetBitmap() {
    if (m_dirty & (kCopy | kTransparency)) {
        // Kinds other than 4 pass key 0, so skins that differ only in an unused InvisibleColor
        // share one cache entry. A system colour is resolved here, so a palette change shows only
        // after the next rebuild.
        const QRgb key = m_kind == 4 ? ColorToRGB(m_invisibleColor) & 0x00FFFFFFu : 0;
        m_picture = MediaCache().GetFinished(m_fileName, m_kind, key, m_kind == 2 ? m_maskFile : QString());
        m_dirty &= ~(kCopy | kTransparency);
    }
    // From kAll (15) the two steps leave 8, so Dirty() does not return to 0; the three named bits
    // tell whether work is pending.
    m_dirty &= ~kThird;
    return m_picture;
}

} // namespace kit
