/*
 * Reads the bytes of a data: address in memory: the header before the first comma says whether the
 * rest is base64, and the payload is bounded by its text length before it is decoded, again after
 * percent-decoding, and last by the decoded size.
 */
#include "platform/kits/images/DataAddress.h"

namespace platform {

namespace {

const QLatin1String kScheme("data:");
const QLatin1String kBase64(";base64");

} // namespace

bool DataAddress::isDataAddress(const QString &address)
{
    return address.trimmed().startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<QByteArray> DataAddress::bytes(const QString &address, qint64 mostBytes, QString *why)
{
    const QString trimmed = address.trimmed();
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (!isDataAddress(trimmed) || comma < 0) {
        *why = QStringLiteral("no data address");
        return std::nullopt;
    }
    const QString header = trimmed.mid(kScheme.size(), comma - kScheme.size()).trimmed();
    const bool base64 = header.endsWith(kBase64, Qt::CaseInsensitive);
    const auto tooLarge = [&] {
        *why = QStringLiteral("a data address carries more than %1 bytes").arg(mostBytes);
        return std::nullopt;
    };
    // Percent-encoding takes at most three characters a byte, base64 four for three.
    if (trimmed.size() - comma - 1 > mostBytes * 3)
        return tooLarge();
    QByteArray data = QByteArray::fromPercentEncoding(QStringView(trimmed).mid(comma + 1).toLatin1());
    if (base64) {
        // Whitespace is removed before decoding, since AbortOnBase64DecodingErrors would otherwise
        // refuse the address for it.
        data = data.simplified().replace(' ', QByteArray());
        // Four base64 characters carry three bytes, plus room for one padded group: for mostBytes
        // 300, at most 300 / 3 * 4 + 4 = 404 characters pass.
        if (data.size() > mostBytes / 3 * 4 + 4)
            return tooLarge();
        auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            *why = QStringLiteral("a data address whose base64 does not decode");
            return std::nullopt;
        }
        data = *decoded;
    }
    if (data.size() > mostBytes)
        return tooLarge();
    return data;
}

} // namespace platform
