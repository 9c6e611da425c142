#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// Reads the plain JSON that nearly every reply is made of straight into QVariant, at a fraction
// of the cost of QJsonDocument and its conversion. It reads only a strict subset: an object or an
// array at the top, nested at most kJsonNestingLimit deep; whitespace of space, tab, CR and LF;
// texts of well-formed UTF-8 without control characters, with the simple escapes and \u escapes
// outside the surrogates; integers of up to 18 digits; strictly formed decimals; true, false,
// null; no key twice. Whatever it reads gives exactly the value (and value types) that
// QJsonDocument::fromJson(...).toVariant() gives. Anything else, right or wrong, it declines
// without a word, and the caller leaves the text to the full parser.
class JsonReader
{
public:
    static std::optional<QVariant> read(const QByteArray &json);

private:
    explicit JsonReader(const QByteArray &json);

    bool readValue(QVariant *value);
    bool readObject(QVariant *value);
    bool readArray(QVariant *value);
    bool readString(QString *text);
    bool readEscape(QString *text);
    bool readNumber(QVariant *value);
    bool readWord(QByteArrayView word);
    bool skipDigits();
    bool take(char c);
    void skipWhitespace();

    const char *m_at;
    const char *m_end;
    int m_depth = 0;
};

} // namespace platform
