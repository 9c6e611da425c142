#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

namespace portalsim {

// One request that reached the local portal.
struct PortalRequest
{
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QString path() const { return url.path(); }
    QString value(const QString &key) const { return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded); }
    bool has(const QString &key) const { return QUrlQuery(url).hasQueryItem(key); }
    QString action() const { return value(QStringLiteral("action")); }
    QString start() const { return value(QStringLiteral("start")); }
    // The site code in a per-school address ("/gp/<code>/do", "/local/<code>/do"); empty otherwise.
    QString organization() const
    {
        const QStringList parts = path().split('/', Qt::SkipEmptyParts);
        return parts.size() == 3 && parts.last() == QLatin1String("do") ? parts[1] : QString();
    }
    // A member of a form-encoded body (form encoding writes a space as '+').
    QString formValue(const QString &key) const
    {
        QByteArray form = body;
        form.replace('+', "%20");
        return QUrlQuery(QString::fromUtf8(form)).queryItemValue(key, QUrl::FullyDecoded);
    }
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &field : headers) {
            if (field.first.compare(name, Qt::CaseInsensitive) == 0)
                return field.second;
        }
        return {};
    }
};

} // namespace portalsim
