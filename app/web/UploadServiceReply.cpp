/*
 * Reads a file-service reply body into an UploadServiceReply. The body is parsed leniently and the
 * two flags are read as booleans. Each text member goes through textMember, which turns a
 * non-string value into no text and refuses unfit text with a log line.
 */
#include "app/web/UploadServiceReply.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"

#include <QVariantMap>

namespace {

// Control characters, or a broken surrogate pair that would not survive the way to UTF-8 and back.
bool isUnfit(const QString &text)
{
    for (const QChar c : text) {
        // Tab, newline and carriage return are below 0x20, so any line break refuses the whole
        // member, as DEL (0x7f) does.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return !text.isValidUtf16();
}

QString textMember(const QVariantMap &reply, const QString &key)
{
    const QVariant value = reply.value(key);
    if (!platform::isString(value))
        return QString();
    const QString text = value.toString();
    if (isUnfit(text)) {
        platform::log(QStringLiteral("上传==服务回复的 %1 含控制字符或无效字符，已拒绝").arg(key));
        return QString();
    }
    return text;
}

} // namespace

UploadServiceReply UploadServiceReply::decode(const QByteArray &body)
{
    const QVariant value = platform::jsonToVariant(body, nullptr, /*allowFragments=*/true);
    UploadServiceReply reply;
    reply.isObject = platform::isDictionary(value);
    // A value that is not an object (an array, a number or a failed parse) gives an empty map, so
    // every member below reads as false or empty and isObject tells the caller why.
    const QVariantMap members = value.toMap();
    reply.isUploaded = platform::boolValue(members.value(QStringLiteral("isUploaded")));
    reply.isError = platform::boolValue(members.value(QStringLiteral("isError")));
    reply.host = textMember(members, QStringLiteral("host"));
    reply.uploadId = textMember(members, QStringLiteral("uploadId"));
    reply.filePath = textMember(members, QStringLiteral("filePath"));
    reply.authorization = textMember(members, QStringLiteral("authorization"));
    reply.date = textMember(members, QStringLiteral("date"));
    return reply;
}
