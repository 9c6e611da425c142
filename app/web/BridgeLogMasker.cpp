/*
 * Masks secret values in what the web bridges and page consoles log. mask walks a message through
 * maskValue: members named in maskedMembers become "***", nested maps and lists are walked, and
 * every string goes through maskText's two regular expressions. A message from the handler that
 * carriesSecretResult recognises then also has its data.result replaced. Logging done before
 * install() is not masked.
 */
#include "app/web/BridgeLogMasker.h"

#include "platform/web/JavascriptBridge.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebView.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kMasked = QStringLiteral("***");

const QSet<QString> &maskedMembers()
{
    static const QSet<QString> members = {
        QStringLiteral("code"),     QStringLiteral("regId"),     QStringLiteral("client_code"),
        QStringLiteral("latitude"), QStringLiteral("lontitude"), QStringLiteral("longitude"),
        QStringLiteral("addr"),
    };
    return members;
}

// Page handlers whose "result" carries a secret value of its own.
bool carriesSecretResult(const QVariantMap &message)
{
    return message.value(QStringLiteral("handlerName")).toString() == QLatin1String("onWechatResult2H5");
}

QVariant maskValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = maskedMembers().contains(it.key()) ? QVariant(kMasked) : maskValue(it.value());
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = maskValue(item);
        return list;
    }
    case QMetaType::QString:
        return BridgeLogMasker::maskText(value.toString());
    default:
        return value;
    }
}

} // namespace

// "member": value pairs inside a JSON text, also when the text is not valid JSON, and
// name=value pairs of cookie texts and query strings.
QString BridgeLogMasker::maskText(const QString &text)
{
    static const QRegularExpression member(
        QStringLiteral(R"re("(code|regId|client_code|latitude|lontitude|longitude|addr)"(\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\s]+))re"));
    static const QRegularExpression assignment(
        QStringLiteral(R"re(\b(za|tza|login_token|token|code|regId|client_code|user_pwd)=([^;&\s"']*))re"));
    QString masked = text;
    masked.replace(member, QStringLiteral(R"("\1"\2"***")"));
    masked.replace(assignment, QStringLiteral("\\1=***"));
    return masked;
}

void BridgeLogMasker::install()
{
    platform::JavascriptBridge::setLogMasker(&BridgeLogMasker::mask);
    platform::WebPage::setConsoleMasker(&BridgeLogMasker::maskText);
}

QVariant BridgeLogMasker::mask(const QVariant &message)
{
    QVariant masked = maskValue(message);
    QVariantMap map = masked.toMap();
    // This runs after maskValue, so the result is hidden even when it was a number or a text
    // without a known pattern.
    if (carriesSecretResult(map)) {
        QVariantMap data = map.value(QStringLiteral("data")).toMap();
        if (data.contains(QStringLiteral("result")))
            data.insert(QStringLiteral("result"), kMasked);
        // data is written back even when it held no result, so a message without a map under
        // "data" is logged with an empty map there.
        map.insert(QStringLiteral("data"), data);
        masked = map;
    }
    return masked;
}
