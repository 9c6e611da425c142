#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// A data: address ("data:[<media type>][;base64],<data>"), as pages make pictures of posters and
// codes: the bytes it carries, read without any request.
class DataAddress
{
public:
    static bool isDataAddress(const QString &address);
    // The bytes of a data: address (base64 or percent-encoded) when they are at most `mostBytes`
    // (an address carrying more is refused before it is decoded); nothing, with the reason, for
    // an address that is none or whose data does not decode.
    static std::optional<QByteArray> bytes(const QString &address, qint64 mostBytes, QString *why);
};

} // namespace platform
