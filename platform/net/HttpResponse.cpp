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
    const QByteArray type = header("Content-Type");
    const int semicolon = type.indexOf(';');
    return QString::fromLatin1(semicolon < 0 ? type : type.left(semicolon)).trimmed().toLower();
}

} // namespace platform
