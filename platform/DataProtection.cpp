/*
 * Encrypts short secrets under a per-user key kept in a file, and computes SHA-256 digests,
 * through a cryptography library loaded at run time. Protecting and unprotecting both go through
 * cryptoLibrary, which resolves the entry points once per process, and through loadKey, which
 * reads the key file and creates it only on the protecting side. The key then goes to encrypt or
 * decrypt, whose sealed form travels as Base64 behind the marker. Failures come back as an empty
 * string or nullopt, and protectText can also say why.
 */
#include "platform/DataProtection.h"
#include "platform/Digest.h"

#include "platform/Folders.h"
#include "platform/SaveFile.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// The cryptography library is loaded when a secret is first protected or read, not at every start of
// every program: most starts touch no secret, and loading and relocating it costs a start a few
// milliseconds. The entry points keep the library's own declared types.
struct CryptoLibrary {
    decltype(&RAND_bytes) randBytes = nullptr;
    decltype(&EVP_CIPHER_CTX_new) contextNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) contextFree = nullptr;
    decltype(&EVP_CIPHER_CTX_ctrl) contextCtrl = nullptr;
    decltype(&EVP_aes_256_gcm) aes256Gcm = nullptr;
    decltype(&EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&EVP_DecryptFinal_ex) decryptFinal = nullptr;
    QString error; // empty when every entry point was found
    // For digests: resolved apart, so that a library without them still protects.
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
};

// Casts the symbol to the type of the field that receives it, so the declaration in CryptoLibrary
// decides the signature. Only the first missing name is recorded; an error already set is left
// alone.
template <typename F> void resolveCryptoEntry(void* library, const char* name, F& entry, QString& error) {
    entry = reinterpret_cast<F>(::dlsym(library, name));
    if (!entry && error.isEmpty())
        error = QStringLiteral("the cryptography library %1 has no %2")
                    .arg(QLatin1String(ORVEL_LIBCRYPTO_SONAME), QLatin1String(name));
}

const CryptoLibrary& cryptoLibrary() {
    // A function-local static is initialised once even when several threads arrive together. A
    // failed load is kept as well and is not tried again in this process.
    static const CryptoLibrary loaded = [] {
        CryptoLibrary c;
        // Never unloaded: its entry points are kept for the life of the process.
        void* library = ::dlopen(ORVEL_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // dlerror clears its message when read, so it is called once and kept; it may also
            // give null, hence the fallback text below.
            const char* why = ::dlerror();
            c.error =
                QStringLiteral("cannot load the cryptography library %1: %2")
                    .arg(QLatin1String(ORVEL_LIBCRYPTO_SONAME), QString::fromLocal8Bit(why ? why : "unknown error"));
            return c;
        }
        resolveCryptoEntry(library, "RAND_bytes", c.randBytes, c.error);
        resolveCryptoEntry(library, "EVP_CIPHER_CTX_new", c.contextNew, c.error);
        resolveCryptoEntry(library, "EVP_CIPHER_CTX_free", c.contextFree, c.error);
        resolveCryptoEntry(library, "EVP_CIPHER_CTX_ctrl", c.contextCtrl, c.error);
        resolveCryptoEntry(library, "EVP_aes_256_gcm", c.aes256Gcm, c.error);
        resolveCryptoEntry(library, "EVP_EncryptInit_ex", c.encryptInit, c.error);
        resolveCryptoEntry(library, "EVP_EncryptUpdate", c.encryptUpdate, c.error);
        resolveCryptoEntry(library, "EVP_EncryptFinal_ex", c.encryptFinal, c.error);
        resolveCryptoEntry(library, "EVP_DecryptInit_ex", c.decryptInit, c.error);
        resolveCryptoEntry(library, "EVP_DecryptUpdate", c.decryptUpdate, c.error);
        resolveCryptoEntry(library, "EVP_DecryptFinal_ex", c.decryptFinal, c.error);
        QString digestError;
        resolveCryptoEntry(library, "EVP_Digest", c.digest, digestError);
        resolveCryptoEntry(library, "EVP_sha256", c.sha256, digestError);
        // Clearing digest when either name is missing leaves sha256() a single pointer to test
        // before it calls both.
        if (!digestError.isEmpty())
            c.digest = nullptr;
        return c;
    }();
    return loaded;
}

} // namespace

QByteArray sha256(QByteArrayView bytes) {
    // The library's digest uses the processor's own instructions where it has them, several times as fast as
    // Qt's; the result is the same either way.
    const CryptoLibrary& crypto = cryptoLibrary();
    // A failed load leaves digest null too, so Qt's hash below covers a missing library, missing
    // entry points, and a call that fails or reports a length other than 32.
    if (crypto.digest) {
        QByteArray out(32, Qt::Uninitialized);
        unsigned int length = 0;
        if (crypto.digest(bytes.data(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(out.data()), &length,
                          crypto.sha256(), nullptr) == 1 &&
            length == 32)
            return out;
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

namespace {

QString keyPath() {
    return rootFolder() + QStringLiteral("/protect.key");
}

// Reads errno at the moment of the call; a caller that makes other system calls first has to save
// and restore it, as createKey does around close.
QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Holds key bytes and wipes them when done.
struct Key {
    // data() on an array that shares its buffer copies it first, and the wipe would then reach
    // only the copy. Keep these bytes unshared: encrypt and decrypt take them by reference.
    QByteArray bytes;
    ~Key() {
        if (!bytes.isEmpty())
            ::explicit_bzero(bytes.data(), bytes.size());
    }
};

// Missing alone lets loadKey go on to create a key. Failed covers other open errors, read errors
// and a file of the wrong size, and ends the attempt.
enum class KeyRead { Ok, Missing, Failed };

KeyRead readKey(const QString& path, Key& key, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No error text is set here: loadKey decides whether a missing file is a failure and words
        // the message itself.
        if (errno == ENOENT)
            return KeyRead::Missing;
        if (error)
            *error = QStringLiteral("cannot read the protection key %1: %2").arg(path, errnoText());
        return KeyRead::Failed;
    }
    // One byte more than a key is asked for, so that a longer file shows itself: a 40-byte file
    // brings total to 33 and is refused. A 20-byte file ends the loop at 20 and is refused too.
    key.bytes.resize(kKeyBytes + 1);
    qsizetype total = 0;
    while (total < key.bytes.size()) {
        const ssize_t n = ::read(fd, key.bytes.data() + total, key.bytes.size() - total);
        // A read interrupted by a signal before any data arrived is tried again. A short read only
        // advances total, and the loop asks for the remainder.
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
    // Drops the spare byte, so the cipher is given exactly 32.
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
    const CryptoLibrary& crypto = cryptoLibrary();
    // randBytes is null when the library did not load, so it is tested before the call.
    if (!crypto.randBytes || crypto.randBytes(reinterpret_cast<unsigned char*>(key.bytes.data()), kKeyBytes) != 1) {
        if (error)
            *error = QStringLiteral("cannot create the protection key: no random bytes");
        return false;
    }
    QString tempPath;
    // A hard link cannot cross file systems, so the temporary file has to be on the same one as
    // path.
    const int fd = createSaveCopy(path, 0600, &tempPath);
    const QByteArray temp = QFile::encodeName(tempPath);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot create the protection key %1: %2").arg(path, errnoText());
        return false;
    }
    // fchmod is not subject to the umask, so the mode ends up as exactly 0600. The flush comes
    // before the link, so the final name is never given to a file whose bytes failed to reach the
    // disk.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, key.bytes.constData(), kKeyBytes) && ::fsync(fd) == 0;
    // close may change errno, so the cause of a failed write is carried across it for the message.
    const int writeErrno = errno;
    ::close(fd);
    // From here each outcome reaches the unlink at the end. After a successful link that removes
    // just one of two names, and the key stays under path.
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

// Reads the key, first making one when the file is missing and create is set. A new key is read
// back from disk rather than taken from createKey, because another process may have linked its own
// key first, and that is then the one to use.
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
    // readKey is silent about a missing file, so a text still empty here means the file went away
    // between the two steps.
    if (error && error->isEmpty())
        *error = QStringLiteral("the protection key %1 vanished after it was created").arg(path);
    return false;
}

// Frees the context on each way out of encrypt and decrypt, early returns included. contextNew may
// give null, which both test before use. Copying is deleted because two owners would free the same
// context twice.
struct CipherContext {
    explicit CipherContext(const CryptoLibrary& library) : crypto(library), ctx(library.contextNew()) {}
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    ~CipherContext() { crypto.contextFree(ctx); }
    const CryptoLibrary& crypto;
    EVP_CIPHER_CTX* ctx;
};

const unsigned char* bytesOf(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* bytesOf(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

// GCM ciphertext is as long as its plain text, so the size is known beforehand and the library
// writes straight into place: 10 bytes of text give 12 + 10 + 16 = 38.
std::optional<QByteArray> encrypt(const CryptoLibrary& crypto, const QByteArray& key, const QByteArray& plain) {
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    unsigned char* nonce = bytesOf(out);
    // Each call needs a fresh nonce, as GCM no longer protects when one is used twice under the
    // same key. It also makes two protected forms of the same text differ.
    if (crypto.randBytes(nonce, kNonceBytes) != 1)
        return std::nullopt;
    CipherContext c(crypto);
    int len = 0;
    int tail = 0;
    // The order counts: cipher first, then nonce length, then key and nonce. The tag exists only
    // after encryptFinal, so it is fetched last.
    if (!c.ctx || crypto.encryptInit(c.ctx, crypto.aes256Gcm(), nullptr, nullptr, nullptr) != 1 ||
        crypto.contextCtrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        crypto.encryptInit(c.ctx, nullptr, nullptr, bytesOf(key), nonce) != 1 ||
        crypto.encryptUpdate(c.ctx, nonce + kNonceBytes, &len, bytesOf(plain), int(plain.size())) != 1 ||
        crypto.encryptFinal(c.ctx, nonce + kNonceBytes + len, &tail) != 1 ||
        crypto.contextCtrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, nonce + kNonceBytes + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> decrypt(const CryptoLibrary& crypto, const QByteArray& key, const QByteArray& sealed) {
    // 28 bytes is the sealed form of an empty text; with fewer, cipherSize would be negative.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const qsizetype cipherSize = sealed.size() - kNonceBytes - kTagBytes;
    const unsigned char* nonce = bytesOf(sealed);
    // A copy, because the control call takes a pointer to non-const data.
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    CipherContext c(crypto);
    int len = 0;
    int tail = 0;
    // The tag must be set before decryptFinal, which checks it and fails when key, nonce,
    // ciphertext or tag differ from what was sealed. decryptUpdate has written unverified bytes by
    // then, so plain is returned only after that check.
    if (!c.ctx || crypto.decryptInit(c.ctx, crypto.aes256Gcm(), nullptr, nullptr, nullptr) != 1 ||
        crypto.contextCtrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        crypto.decryptInit(c.ctx, nullptr, nullptr, bytesOf(key), nonce) != 1 ||
        crypto.decryptUpdate(c.ctx, bytesOf(plain), &len, nonce + kNonceBytes, int(cipherSize)) != 1 ||
        crypto.contextCtrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        crypto.decryptFinal(c.ctx, bytesOf(plain) + len, &tail) != 1)
        return std::nullopt;
    return plain;
}

} // namespace

bool isProtectedText(const QString& text) {
    return text.startsWith(QLatin1String(kProtectedMarker));
}

QString protectText(const QString& plain, QString* error) {
    const CryptoLibrary& crypto = cryptoLibrary();
    // encrypt calls the entry points without testing them, so an incomplete library has to stop
    // here.
    if (!crypto.error.isEmpty()) {
        if (error)
            *error = crypto.error;
        return {};
    }
    Key key;
    if (!loadKey(key, true, error))
        return {};
    // Kept in a variable of its own so that it can be wiped, whether or not encryption succeeded.
    QByteArray utf8 = plain.toUtf8();
    const auto sealed = encrypt(crypto, key.bytes, utf8);
    ::explicit_bzero(utf8.data(), utf8.size());
    if (!sealed) {
        if (error)
            *error = QStringLiteral("the text could not be encrypted");
        return {};
    }
    // At the header's limit of 381 bytes the sealed form is 409 bytes, which is 548 characters of
    // Base64 and 553 with the marker.
    return QLatin1String(kProtectedMarker) + QString::fromLatin1(sealed->toBase64());
}

// Each failure gives the same empty string, so a caller cannot tell a damaged value from a
// protected empty text.
QString unprotectText(const QString& stored) {
    if (!isProtectedText(stored))
        return {};
    // Strict decoding stops at a character outside Base64 instead of skipping it, so such damage
    // is refused before the key is read.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(std::strlen(kProtectedMarker))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const CryptoLibrary& crypto = cryptoLibrary();
    if (!crypto.error.isEmpty())
        return {};
    Key key;
    // No key is created here: a new one could not open a value sealed under another.
    if (!loadKey(key, false, nullptr))
        return {};
    auto plain = decrypt(crypto, key.bytes, *decoded);
    if (!plain)
        return {};
    const QString text = QString::fromUtf8(*plain);
    ::explicit_bzero(plain->data(), plain->size());
    return text;
}

} // namespace platform
