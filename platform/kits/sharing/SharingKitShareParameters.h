#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace platform {

// The sharing kit's share-parameter builders: each fills a parameter dictionary for
// SharingKit::share(). Absent values are nil (an invalid QVariant, a null text or address, empty
// data) and are left out of the dictionary. Images are QImage values.

// Any platform: text, images (a list), address, title and content type.
void setupShareParamsByText(QVariantMap &parameters, const QString &text, const QVariant &images, const QUrl &url,
                            const QString &title, int contentType);

// The messenger.
void setupWeChatParamsByText(QVariantMap &parameters, const QString &text, const QString &title, const QUrl &url,
                             const QVariant &thumbImage, const QVariant &image, const QUrl &musicFileURL,
                             const QString &extInfo, const QByteArray &fileData, const QByteArray &emoticonData,
                             const QString &sourceFileExtension, const QByteArray &sourceFileData, int contentType,
                             int platformSubType);

// The other messenger.
void setupQQParamsByText(QVariantMap &parameters, const QString &text, const QString &title, const QUrl &url,
                         const QUrl &audioFlashURL, const QUrl &videoFlashURL, const QVariant &thumbImage,
                         const QVariant &images, int contentType, int platformSubType);

} // namespace platform
