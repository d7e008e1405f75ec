#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

// Received text in the character set its message declares, turned into the texts the stores keep, whole
// (the stores hold UTF-8). Text that declares no character set is read as UTF-8 when it is valid UTF-8, otherwise as
// Windows-1252.
namespace lumora {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool Received_IsUtf8(QByteArrayView bytes);

// A whole text read in the named character set (any case); an empty, "us-ascii" or unknown name reads
// it as undeclared text.
QString Received_DecodeText(QByteArrayView bytes, QByteArrayView charset);

// The value of a parameter of a header value ("name=value" or "name=\"value\""), lower-cased when
// `lower`; empty when the value has none.
QByteArray Received_ParameterOf(QByteArrayView value, QByteArrayView name, bool lower);

// The charset parameter of a Content-Type value, lower-cased; empty when it has none.
QByteArray Received_CharsetOf(QByteArrayView contentType);

// A parameter's text: the extended form ("name*=charset'language'percent-encoded" and its numbered
// continuations "name*0*=", "name*1=", ...) when the value has it, else the plain "name=" value with its
// encoded words decoded; `found` tells whether the parameter was there at all.
QString Received_ParameterText(QByteArrayView value, QByteArrayView name, bool* found = nullptr);

// Decodes text that arrives in pieces (lines, or runs between HTML tags): a character whose bytes are cut
// between two pieces is completed by the next one. Undeclared text is judged a piece at a time.
class ReceivedTextDecoder {
public:
    ReceivedTextDecoder() = default;
    explicit ReceivedTextDecoder(QByteArrayView charset);

    // Appends the characters of the bytes to `out`, fitted to the code page.
    void decode(QString& out, QByteArrayView bytes);
    // Appends what a cut character left waiting (at the end of the text).
    void finish(QString& out);
    // True when every byte is one character on its own, whatever comes before or after it.
    bool isSingleByte() const { return m_kind == Kind::Windows1252 || m_kind == Kind::Latin9; }

private:
    enum class Kind { Undeclared, Windows1252, Latin9, Converter };
    Kind m_kind = Kind::Undeclared;
    QByteArray m_pending; // the start of a UTF-8 sequence of undeclared text, at most 3 bytes
    QStringDecoder m_converter;
};

} // namespace lumora
