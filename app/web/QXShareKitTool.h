#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>

// Registration of the application's WeChat identity with the sharing kit and with the WeChat
// client, once at launch. WeChat authorisation requests rely on it.
//
// Also three share methods for a share feature to build on; nothing in the program calls them yet.
// Each checks its input and reports a failed check as (2, "分享参数为空") without sharing; the
// kit's states are reported as they come, several per share: a failure as (2, the kit's message),
// any other state with no message (a null text).
class QXShareKitTool
{
public:
    using ShareCompletion = std::function<void(uint state, const QString &message)>;

    static void registerShareKit();

    // Shares when the title or the address has at least one character.
    static void shareAcitonWithImage(const QImage &image, const QString &title, const QString &content,
                                     const QString &redirectUrl, uint platformType, uint contentType,
                                     const ShareCompletion &completed);
    // Shares when there is no file data, or the title has at least one character; always as a
    // video file ("mp4", content type 7): the extension and type arguments are not used.
    static void shareWeChatByText(const QString &text, const QString &title, const QUrl &url, const QImage &thumbImage,
                                  const QString &sourceFileExtension, const QByteArray &sourceFileData, uint type,
                                  uint platformSubType, const ShareCompletion &completed);
    // Shares when the title has at least one character; always an empty text with content type 6:
    // the text and type arguments are not used.
    static void shareQQByText(const QString &text, const QString &title, const QUrl &url, const QUrl &audioFlashURL,
                              const QUrl &videoFlashURL, const QImage &thumbImage, const QVariantList &images,
                              uint type, uint platformSubType, const ShareCompletion &completed);
};
