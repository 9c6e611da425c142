/*
 * Builders that write share parameters into a caller's map under fixed keys: plain keys for any
 * platform, and "wechat_" and "qq_" prefixes for the two messengers. Every write goes through put,
 * which removes the key for an absent value instead of inserting it. Calling a builder again on
 * the same map therefore overwrites or clears its earlier values rather than leaving stale ones.
 * Keys that a builder does not name are left untouched.
 */
#include "platform/kits/sharing/SharingKitShareParameters.h"

namespace platform {

namespace {

void put(QVariantMap &parameters, const QString &key, const QVariant &value)
{
    // A value counts as absent when it is an invalid QVariant, a null QString (QString("") is
    // empty but not null, so it is kept), an empty QUrl or an empty QByteArray. Ints never count
    // as absent, so a type of 0 is still written.
    const bool absent = !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isNull())
        || (value.typeId() == QMetaType::QUrl && value.toUrl().isEmpty())
        || (value.typeId() == QMetaType::QByteArray && value.toByteArray().isEmpty());
    if (absent)
        parameters.remove(key);
    else
        parameters.insert(key, value);
}

} // namespace

void setupShareParamsByText(QVariantMap &parameters, const QString &text, const QVariant &images, const QUrl &url,
                            const QString &title, int contentType)
{
    // A default QString() arrives as a null string and removes "text".
    put(parameters, QStringLiteral("text"), text);
    put(parameters, QStringLiteral("images"), images);
    // QUrl() is empty, so leaving out the address removes "url".
    put(parameters, QStringLiteral("url"), url);
    put(parameters, QStringLiteral("title"), title);
    // The content type is an int and is always stored.
    put(parameters, QStringLiteral("type"), contentType);
}

void setupWeChatParamsByText(QVariantMap &parameters, const QString &text, const QString &title, const QUrl &url,
                             const QVariant &thumbImage, const QVariant &image, const QUrl &musicFileURL,
                             const QString &extInfo, const QByteArray &fileData, const QByteArray &emoticonData,
                             const QString &sourceFileExtension, const QByteArray &sourceFileData, int contentType,
                             int platformSubType)
{
    put(parameters, QStringLiteral("wechat_text"), text);
    put(parameters, QStringLiteral("wechat_title"), title);
    put(parameters, QStringLiteral("wechat_url"), url);
    put(parameters, QStringLiteral("wechat_thumb_image"), thumbImage);
    put(parameters, QStringLiteral("wechat_image"), image);
    put(parameters, QStringLiteral("wechat_music_file_url"), musicFileURL);
    put(parameters, QStringLiteral("wechat_ext_info"), extInfo);
    // Zero-length data counts as absent, so an empty file removes the key rather than being shared
    // as empty data.
    put(parameters, QStringLiteral("wechat_file_data"), fileData);
    put(parameters, QStringLiteral("wechat_emoticon_data"), emoticonData);
    put(parameters, QStringLiteral("wechat_source_file_extension"), sourceFileExtension);
    put(parameters, QStringLiteral("wechat_source_file_data"), sourceFileData);
    put(parameters, QStringLiteral("wechat_type"), contentType);
    // The subtype is always stored, like the content type.
    put(parameters, QStringLiteral("wechat_platform_subtype"), platformSubType);
}

void setupQQParamsByText(QVariantMap &parameters, const QString &text, const QString &title, const QUrl &url,
                         const QUrl &audioFlashURL, const QUrl &videoFlashURL, const QVariant &thumbImage,
                         const QVariant &images, int contentType, int platformSubType)
{
    put(parameters, QStringLiteral("qq_text"), text);
    put(parameters, QStringLiteral("qq_title"), title);
    put(parameters, QStringLiteral("qq_url"), url);
    // An empty flash address removes its key, just as the page address does.
    put(parameters, QStringLiteral("qq_audio_flash_url"), audioFlashURL);
    put(parameters, QStringLiteral("qq_video_flash_url"), videoFlashURL);
    put(parameters, QStringLiteral("qq_thumb_image"), thumbImage);
    put(parameters, QStringLiteral("qq_images"), images);
    // Always stored.
    put(parameters, QStringLiteral("qq_type"), contentType);
    put(parameters, QStringLiteral("qq_platform_subtype"), platformSubType);
}

} // namespace platform
