#include "platform/DataProtection.h"

#include "platform/Folders.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

QString keyPath() {
    return rootFolder() + QStringLiteral("/protect.key");
}

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Holds key bytes and wipes them when done.
struct Key {
    QByteArray bytes;
    ~Key() {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

enum class KeyRead { Ok, Missing, Failed };

KeyRead readKey(const QString& path, Key& key, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return KeyRead::Missing;
        if (error)
            *error = QStringLiteral("cannot read the protection key %1: %2").arg(path, errnoText());
        return KeyRead::Failed;
    }
    key.bytes.resize(kKeyBytes + 1);
    qsizetype total = 0;
    while (total < key.bytes.size()) {
        const ssize_t n = ::read(fd, key.bytes.data() + total, key.bytes.size() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = QStringLiteral("cannot read the protection key %1: %2").arg(path, errnoText());
            ::close(fd);
            return KeyRead::Failed;
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    if (total != kKeyBytes) {
        if (error)
            *error = QStringLiteral("the protection key %1 is damaged: it must hold exactly %2 bytes")
                         .arg(path)
                         .arg(kKeyBytes);
        return KeyRead::Failed;
    }
    key.bytes.resize(kKeyBytes);
    return KeyRead::Ok;
}

// Creates the key file with fresh random bytes. The key is written in full to a private temporary
// file first and then linked to its name, which fails when the name exists: of two processes
// creating it at once one wins, and no reader ever sees a half-written key.
bool createKey(const QString& path, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    Key key;
    key.bytes.resize(kKeyBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.bytes.data()), kKeyBytes) != 1) {
        if (error)
            *error = QStringLiteral("cannot create the protection key: no random bytes");
        return false;
    }
    QByteArray temp = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot create the protection key %1: %2").arg(path, errnoText());
        return false;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, key.bytes.constData(), kKeyBytes) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    bool ok = false;
    if (!written) {
        errno = writeErrno;
        if (error)
            *error = QStringLiteral("cannot write the protection key %1: %2").arg(path, errnoText());
    } else if (::link(temp.constData(), QFile::encodeName(path).constData()) == 0 || errno == EEXIST) {
        ok = true; // EEXIST: another process was first; its key is the one
    } else if (error) {
        *error = QStringLiteral("cannot create the protection key %1: %2").arg(path, errnoText());
    }
    ::unlink(temp.constData());
    return ok;
}

bool loadKey(Key& key, bool create, QString* error) {
    const QString path = keyPath();
    switch (readKey(path, key, error)) {
    case KeyRead::Ok:
        return true;
    case KeyRead::Failed:
        return false;
    case KeyRead::Missing:
        break;
    }
    if (!create) {
        if (error)
            *error = QStringLiteral("there is no protection key %1").arg(path);
        return false;
    }
    if (!createKey(path, error))
        return false;
    if (readKey(path, key, error) == KeyRead::Ok)
        return true;
    if (error && error->isEmpty())
        *error = QStringLiteral("the protection key %1 vanished after it was created").arg(path);
    return false;
}

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* bytesOf(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* bytesOf(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

std::optional<QByteArray> encrypt(const QByteArray& key, const QByteArray& plain) {
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    unsigned char* nonce = bytesOf(out);
    if (RAND_bytes(nonce, kNonceBytes) != 1)
        return std::nullopt;
    CipherContext c;
    int len = 0;
    int tail = 0;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytesOf(key), nonce) != 1 ||
        EVP_EncryptUpdate(c.ctx, nonce + kNonceBytes, &len, bytesOf(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, nonce + kNonceBytes + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, nonce + kNonceBytes + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> decrypt(const QByteArray& key, const QByteArray& sealed) {
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const qsizetype cipherSize = sealed.size() - kNonceBytes - kTagBytes;
    const unsigned char* nonce = bytesOf(sealed);
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    CipherContext c;
    int len = 0;
    int tail = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytesOf(key), nonce) != 1 ||
        EVP_DecryptUpdate(c.ctx, bytesOf(plain), &len, nonce + kNonceBytes, int(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, bytesOf(plain) + len, &tail) != 1)
        return std::nullopt;
    return plain;
}

} // namespace

bool isProtectedText(const QString& text) {
    return text.startsWith(QLatin1String(kProtectedMarker));
}

QString protectText(const QString& plain, QString* error) {
    Key key;
    if (!loadKey(key, true, error))
        return {};
    QByteArray utf8 = plain.toUtf8();
    const auto sealed = encrypt(key.bytes, utf8);
    OPENSSL_cleanse(utf8.data(), utf8.size());
    if (!sealed) {
        if (error)
            *error = QStringLiteral("the text could not be encrypted");
        return {};
    }
    return QLatin1String(kProtectedMarker) + QString::fromLatin1(sealed->toBase64());
}

QString unprotectText(const QString& stored) {
    if (!isProtectedText(stored))
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(std::strlen(kProtectedMarker))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    Key key;
    if (!loadKey(key, false, nullptr))
        return {};
    auto plain = decrypt(key.bytes, *decoded);
    if (!plain)
        return {};
    const QString text = QString::fromUtf8(*plain);
    OPENSSL_cleanse(plain->data(), plain->size());
    return text;
}

} // namespace platform
