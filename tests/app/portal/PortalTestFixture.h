#pragma once

// A test portal on 127.0.0.1 that the program's four base addresses point at, and a way to wait
// for the one answer of a portal operation.
#include "app/config/AppConfig.h"
#include "app/portal/ResponseBlock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "support/PortalBases.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <optional>

struct PortalAnswer
{
    qint32 status = -1;
    QVariant data;
    std::shared_ptr<ResponseErrorInfo> error;
    int calls = 0;
};

class PortalTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Configuration::instance().setOverrides(testsupport::portalBasesAt(server.baseUrl()));
        m_sink = platform::Log::addSink([this](const QString &line) { logLines.append(line); });
    }

    void TearDown() override { platform::Log::removeSink(m_sink); }

    // A response block that records into `answer`.
    ResponseBlock recorder(PortalAnswer &answer)
    {
        return [&answer](qint32 status, const QVariant &data, std::shared_ptr<ResponseErrorInfo> error) {
            answer.status = status;
            answer.data = data;
            answer.error = std::move(error);
            ++answer.calls;
        };
    }

    // Sends through `send` and waits for the block.
    template<typename Send>
    PortalAnswer await(Send send)
    {
        PortalAnswer answer;
        send(recorder(answer));
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.calls > 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.calls, 1);
        return answer;
    }

    QString logText() const { return logLines.join('\n'); }

    testsupport::TestHttpServer server;
    QStringList logLines;

private:
    int m_sink = -1;
};
