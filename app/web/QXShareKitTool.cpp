/*
 * Wraps the platform sharing kit. registerShareKit hands the WeChat app id and universal link to
 * both the kit and the WeChat client. Each share method checks its input, fills a parameter map
 * with the kit's setup helper for its target and passes the map to share(). share() turns the
 * kit's callbacks into the caller's (state, message) completion.
 */
#include "app/web/QXShareKitTool.h"

#include "app/config/AppConfig.h"
#include "platform/kits/sharing/SharingKit.h"
#include "platform/kits/sharing/SharingKitShareParameters.h"
#include "platform/kits/sharing/WeChatClient.h"

namespace {

// The kit's failure state; it is also the state reported when an input check fails.
constexpr uint kStateFail = 2;
// Fixed content types sent for WeChat and QQ shares, whatever type the caller passes.
constexpr int kWeChatContentType = 7;
constexpr int kQQContentType = 6;

// A null image becomes an invalid QVariant, so the kit gets no value at all rather than an empty
// image.
QVariant imageValue(const QImage &image)
{
    return image.isNull() ? QVariant() : QVariant(image);
}

// Reports a failed input check; with no completion set this does nothing.
void refuse(const QXShareKitTool::ShareCompletion &completed)
{
    if (completed)
        completed(kStateFail, QStringLiteral("分享参数为空"));
}

void share(int platformType, const QVariantMap &parameters, const QXShareKitTool::ShareCompletion &completed)
{
    // The completion is captured by copy, so it outlives the caller's reference, and every kit
    // callback is forwarded. With state 2, the message is the error's "error_message" user-info
    // entry (a null text when absent); any other state, e.g. 1, arrives as (1, null text).
    platform::SharingKit::share(platformType, parameters,
                                [completed](int state, const QVariantMap &, const QVariant &, const platform::Error &error) {
                                    if (!completed)
                                        return;
                                    if (uint(state) == kStateFail)
                                        completed(kStateFail, error.userInfo().value(QStringLiteral("error_message")).toString());
                                    else
                                        completed(uint(state), QString());
                                });
}

} // namespace

void QXShareKitTool::registerShareKit()
{
    const QString appId = AppConfig::wechatAppId();
    const QString universalLink = AppConfig::wechatUniversalLink();
    // The kit needs no WeChat secret for authorisation, so none is handed to it.
    platform::SharingKit::registerPlatforms(AppConfig::shareKitAppKey(), {appId, QString(), universalLink});
    platform::WeChatClient::registerApp(appId, universalLink);
}

void QXShareKitTool::shareAcitonWithImage(const QImage &image, const QString &title, const QString &content,
                                          const QString &redirectUrl, uint platformType, uint contentType,
                                          const ShareCompletion &completed)
{
    // Only both being empty refuses: an empty title with a non-empty address still shares, and so
    // does a title with an empty address.
    if (title.isEmpty() && redirectUrl.isEmpty()) {
        refuse(completed);
        return;
    }
    QVariantMap parameters;
    // A null image gives an empty image list rather than a list holding one null image.
    const QVariantList images = image.isNull() ? QVariantList() : QVariantList{image};
    platform::setupShareParamsByText(parameters, content, images, QUrl(redirectUrl), title, int(contentType));
    share(int(platformType), parameters, completed);
}

void QXShareKitTool::shareWeChatByText(const QString &text, const QString &title, const QUrl &url, const QImage &thumbImage,
                                       const QString &, const QByteArray &sourceFileData, uint, uint platformSubType,
                                       const ShareCompletion &completed)
{
    if (!sourceFileData.isEmpty() && title.isEmpty()) {
        refuse(completed);
        return;
    }
    QVariantMap parameters;
    // The thumbnail fills both image slots the helper takes; the other media fields are left
    // empty.
    platform::setupWeChatParamsByText(parameters, text, title, url, imageValue(thumbImage), imageValue(thumbImage), QUrl(),
                                      QString(), QByteArray(), QByteArray(), QStringLiteral("mp4"), sourceFileData,
                                      kWeChatContentType, int(platformSubType));
    // The sub type picks the platform to share to and is also written into the parameters.
    share(int(platformSubType), parameters, completed);
}

void QXShareKitTool::shareQQByText(const QString &, const QString &title, const QUrl &url, const QUrl &audioFlashURL,
                                   const QUrl &videoFlashURL, const QImage &thumbImage, const QVariantList &images, uint,
                                   uint platformSubType, const ShareCompletion &completed)
{
    if (title.isEmpty()) {
        refuse(completed);
        return;
    }
    QVariantMap parameters;
    // The text argument is ignored: an empty text is always sent, alongside the caller's image
    // list.
    platform::setupQQParamsByText(parameters, QStringLiteral(""), title, url, audioFlashURL, videoFlashURL,
                                  imageValue(thumbImage), QVariant(images),
                                  kQQContentType, int(platformSubType));
    share(int(platformSubType), parameters, completed);
}
