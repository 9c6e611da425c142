#pragma once

#include <QString>
#include <memory>

// The error record of a portal reply: the envelope's "code" (or the HTTP client's error code,
// or 0) and the text for the user.
class ResponseErrorInfo
{
public:
    static std::shared_ptr<ResponseErrorInfo> createErrorInfoWithCode(qint32 code, const QString &errorDescription);

    qint32 code() const { return m_code; }
    void setCode(qint32 code) { m_code = code; }
    QString errorDescription() const { return m_errorDescription; }
    void setErrorDescription(const QString &text) { m_errorDescription = text; }

    qint32 errorCode() const { return m_code; }

private:
    qint32 m_code = 0;
    QString m_errorDescription;
};
