/*
 * Builds a shared error record carrying the given code and user text.
 */
#include "app/portal/ResponseErrorInfo.h"

std::shared_ptr<ResponseErrorInfo> ResponseErrorInfo::createErrorInfoWithCode(qint32 code, const QString &errorDescription)
{
    auto info = std::make_shared<ResponseErrorInfo>();
    info->setCode(code);
    info->setErrorDescription(errorDescription);
    return info;
}
