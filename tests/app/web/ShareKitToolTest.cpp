/*
 * Tests QXShareKitTool's three share calls against the platform SharingKit. They check which
 * inputs let a share reach SharingKit::shares(), which fixed parameters each call writes into that
 * share, and how the kit's state changes reach the completion as (state, message) reports.
 * callShare turns one table row into one of the three calls with fixed remaining arguments.
 * Because recorded shares pile up across calls, counts are taken relative to a size read
 * beforehand. Clock::advance(0) is called after each share so that reports delivered later have
 * arrived before they are checked.
 */
#include "app/web/QXShareKitTool.h"
#include "platform/foundation/Clock.h"
#include "platform/kits/sharing/SharingKit.h"

#include <gtest/gtest.h>

using platform::SharingKit;

namespace {

// One call of a share completion; the defaulted == lets whole lists of reports be compared in one
// EXPECT_EQ.
struct Report
{
    uint state;
    QString message;
    bool operator==(const Report &) const = default;
};

enum class Method { Generic, WeChat, QQ };

// One table row: which call to make with which title, address and file data, and whether it must
// record a share.
struct ShareCase
{
    const char *name;
    Method method;
    QString title;
    QString address;
    QByteArray fileData;
    bool shares;
};

// The platform types are fixed per call: 22 for the generic call (with type 3), 23 for WeChat
// (with extension "mov") and 24 for QQ.
void callShare(const ShareCase &c, const QXShareKitTool::ShareCompletion &completed)
{
    const QImage thumb(4, 4, QImage::Format_RGB32);
    switch (c.method) {
    case Method::Generic:
        QXShareKitTool::shareAcitonWithImage(thumb, c.title, QStringLiteral("内容"), c.address, 22, 3, completed);
        break;
    case Method::WeChat:
        QXShareKitTool::shareWeChatByText(QStringLiteral("文字"), c.title, QUrl(c.address), thumb, QStringLiteral("mov"),
                                          c.fileData, 1, 23, completed);
        break;
    case Method::QQ:
        QXShareKitTool::shareQQByText(QStringLiteral("文字"), c.title, QUrl(c.address), QUrl(), QUrl(), thumb, {}, 1, 24,
                                      completed);
        break;
    }
}

} // namespace

TEST(ShareKitTool, InputChecksDecideWhetherAShareGoesOut)
{
    // The generic call is refused only when both title and address are empty. WeChat is refused
    // only with file data and an empty title, and QQ whenever the title is empty.
    const ShareCase cases[] = {
        {"generic with title only", Method::Generic, "标题", "", {}, true},
        {"generic with address only", Method::Generic, "", "https://school.example/a", {}, true},
        {"generic with neither", Method::Generic, "", "", {}, false},
        {"wechat without file data, empty title", Method::WeChat, "", "https://school.example/v", {}, true},
        {"wechat with file data and a title", Method::WeChat, "视频", "", "data", true},
        {"wechat with file data, empty title", Method::WeChat, "", "https://school.example/v", "data", false},
        {"qq with a title", Method::QQ, "标题", "", {}, true},
        {"qq with an empty title", Method::QQ, "", "https://school.example/q", {}, false},
    };
    for (const ShareCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Shares from earlier rows stay recorded, so only the growth after this row's calls is
        // checked.
        const qsizetype before = SharingKit::shares().size();
        QList<Report> reports;
        callShare(c, [&](uint state, const QString &message) { reports.append({state, message}); });
        platform::Clock::advance(0);
        EXPECT_EQ(SharingKit::shares().size() - before, c.shares ? 1 : 0);
        if (!c.shares) {
            // A refused share reports exactly once, with state 2 and the message "分享参数为空".
            EXPECT_EQ(reports, QList<Report>({{2, QStringLiteral("分享参数为空")}}));
        }

        // Without a completion a refused share does nothing at all.
        callShare(c, {});
        // The second call has no completion: an accepting row now shows two new shares, and a
        // refused one still shows none.
        platform::Clock::advance(0);
        EXPECT_EQ(SharingKit::shares().size() - before, c.shares ? 2 : 0);
    }
}

TEST(ShareKitTool, ParametersFollowEachMethodsFixedChoices)
{
    const QImage thumb(4, 4, QImage::Format_RGB32);
    // A null image must give an empty "images" list, not a missing key.
    QXShareKitTool::shareAcitonWithImage(QImage(), QStringLiteral("标题"), QStringLiteral("内容"),
                                         QStringLiteral("https://school.example/a"), 22, 3, {});
    // The "mov" argument must come out as "mp4" with wechat_type 7. The thumbnail is also stored
    // as wechat_image, and the file data goes under the source-file key, with no
    // "wechat_file_data" key.
    QXShareKitTool::shareWeChatByText(QStringLiteral("文字"), QStringLiteral("视频"), QUrl("https://school.example/v"), thumb,
                                      QStringLiteral("mov"), "data", 1, 23, {});
    // For QQ the text argument is not shared: qq_text is present but empty. The audio URL is kept,
    // and the empty video URL leaves no key at all.
    QXShareKitTool::shareQQByText(QStringLiteral("文字"), QStringLiteral("标题"), QUrl("https://school.example/q"),
                                  QUrl("https://school.example/a.mp3"), QUrl(), thumb, {}, 1, 24, {});
    const QList<SharingKit::Share> shares = SharingKit::shares();
    ASSERT_EQ(shares.size(), 3);

    EXPECT_EQ(shares[0].platformType, 22);
    EXPECT_EQ(shares[0].parameters.value("text").toString(), QStringLiteral("内容"));
    EXPECT_EQ(shares[0].parameters.value("images").toList().size(), 0) << "no image gives an empty list";
    EXPECT_EQ(shares[0].parameters.value("url").toUrl(), QUrl("https://school.example/a"));
    EXPECT_EQ(shares[0].parameters.value("type").toInt(), 3);

    EXPECT_EQ(shares[1].platformType, 23);
    EXPECT_EQ(shares[1].parameters.value("wechat_source_file_extension").toString(), "mp4");
    EXPECT_EQ(shares[1].parameters.value("wechat_type").toInt(), 7);
    EXPECT_EQ(shares[1].parameters.value("wechat_image").value<QImage>(), thumb) << "the thumbnail is the image too";
    EXPECT_EQ(shares[1].parameters.value("wechat_source_file_data").toByteArray(), "data");
    EXPECT_FALSE(shares[1].parameters.contains("wechat_file_data"));

    EXPECT_EQ(shares[2].platformType, 24);
    EXPECT_EQ(shares[2].parameters.value("qq_text").toString(), "") << "the text argument is not shared";
    EXPECT_TRUE(shares[2].parameters.contains("qq_text"));
    EXPECT_EQ(shares[2].parameters.value("qq_type").toInt(), 6);
    EXPECT_EQ(shares[2].parameters.value("qq_audio_flash_url").toUrl(), QUrl("https://school.example/a.mp3"));
    EXPECT_FALSE(shares[2].parameters.contains("qq_video_flash_url"));
}

TEST(ShareKitTool, EveryStateOfAShareIsReported)
{
    // The handler reports begin, a failure carrying an "error_message" entry and then success, all
    // synchronously inside the share call.
    SharingKit::setShareHandler([](const SharingKit::Share &, const SharingKit::StateChanged &changed) {
        changed(SharingKit::StateBegin, {}, {}, {});
        changed(SharingKit::StateFail, {}, {}, platform::Error("kit", 2, {{"error_message", "网络错误"}}));
        changed(SharingKit::StateSuccess, {}, {}, {});
    });
    QList<Report> reports;
    bool returned = false;
    QXShareKitTool::shareQQByText({}, QStringLiteral("标题"), QUrl(), QUrl(), QUrl(), QImage(), {}, 0, 24,
                                  [&](uint state, const QString &message) {
                                      EXPECT_TRUE(returned);
                                      reports.append({state, message});
                                  });
    returned = true;
    platform::Clock::advance(0);
    // The states map to 0 for begin, 2 for failure and 1 for success. The failure's message is
    // taken from the error's "error_message", and begin's message stays a null string.
    EXPECT_EQ(reports, QList<Report>({{0, QString()}, {2, QStringLiteral("网络错误")}, {1, QString()}}));
    EXPECT_TRUE(reports[0].message.isNull());

    // With no sharing service the kit reports its own failure.
    SharingKit::setShareHandler({});
    reports.clear();
    QXShareKitTool::shareAcitonWithImage(QImage(), QStringLiteral("标题"), {}, {}, 22, 0,
                                         [&](uint state, const QString &message) { reports.append({state, message}); });
    platform::Clock::advance(0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].state, 2u);
    EXPECT_FALSE(reports[0].message.isEmpty());
}
