/*
 * Answers lookups over the response's ordered header list. Lookups by name match without regard to
 * case and join repeated fields with ", ". The content-type helpers strip parameters, so
 * "Text/HTML; charset=utf-8" reads as "text/html". hasMimeType compares a single Content-Type
 * field in place and goes through the joined text of mimeType() only when the field repeats.
 */
#include "platform/net/HttpResponse.h"

#include <algorithm>

namespace platform {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    QByteArray joined;
    bool found = false;
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The flag, not an empty `joined`, decides the separator, so a first field with an empty
        // value still puts ", " before the next: values "" and "b" give ", b".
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

namespace {

// The field's value when it comes once (null when absent); repeated fields are read joined.
const QByteArray *singleContentType(const QList<QPair<QByteArray, QByteArray>> &headers, int &count)
{
    // Returns the last matching value and counts every match; callers use the pointer only when
    // the count is 1. It points into `headers`, so it lives only as long as that list is
    // unchanged.
    const QByteArray *field = nullptr;
    count = 0;
    for (const auto &header : headers) {
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            field = &header.second;
            ++count;
        }
    }
    return field;
}

QByteArrayView withoutParameters(QByteArrayView type)
{
    // Cuts at the first ';' and then trims: " text/plain ; charset=x" gives "text/plain".
    if (const qsizetype semicolon = type.indexOf(';'); semicolon >= 0)
        type = type.first(semicolon);
    return type.trimmed();
}

} // namespace

QString HttpResponse::mimeType() const
{
    int count = 0;
    const QByteArray *field = singleContentType(headers, count);
    // Two fields "a/b" and "c/d" join to "a/b, c/d", which has no ';', so that whole text is the
    // type, and it is compared as such.
    const QByteArray joined = count > 1 ? header("Content-Type") : QByteArray();
    const QByteArrayView type = count > 1 ? QByteArrayView(joined) : field ? QByteArrayView(*field) : QByteArrayView();
    return QString::fromLatin1(withoutParameters(type)).toLower();
}

// Every reply is checked: a type that comes once is compared in place.
bool HttpResponse::hasMimeType(const QStringList &types) const
{
    int count = 0;
    const QByteArray *field = singleContentType(headers, count);
    if (count > 1)
        return types.contains(mimeType(), Qt::CaseInsensitive);
    const QLatin1StringView type(withoutParameters(field ? QByteArrayView(*field) : QByteArrayView()));
    return std::any_of(types.cbegin(), types.cend(),
                       [&](const QString &listed) { return type.compare(listed, Qt::CaseInsensitive) == 0; });
}

} // namespace platform
