#include "platform/net/HttpResponse.h"

namespace platform {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    QByteArray joined;
    bool found = false;
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            joined += ", ";
        joined += field.second;
        found = true;
    }
    return joined;
}

bool HttpResponse::hasHeader(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString HttpResponse::mimeType() const
{
    // Read in place when the field comes once (every reply checks it); repeated fields are joined.
    const QByteArray *field = nullptr;
    int count = 0;
    for (const auto &header : headers) {
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            field = &header.second;
            ++count;
        }
    }
    const QByteArray joined = count > 1 ? header("Content-Type") : QByteArray();
    QByteArrayView type = count > 1 ? QByteArrayView(joined) : field ? QByteArrayView(*field) : QByteArrayView();
    if (const qsizetype semicolon = type.indexOf(';'); semicolon >= 0)
        type = type.first(semicolon);
    return QString::fromLatin1(type.trimmed()).toLower();
}

} // namespace platform
