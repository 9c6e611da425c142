// A one-line label lower than its font's line keeps the line centred on it.
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

TEST(LabelLineTest, ALineTallerThanTheLabelIsCentredOnIt)
{
    platform::Label label(QRectF(0, 0, 300, 16));
    label.setFont(platform::Font::systemFont(16));
    label.setText(QStringLiteral("感谢您的信任"));
    const double line = QFontMetricsF(label.font()).height();
    ASSERT_GT(line, 16);
    const QRectF text = label.textRect();
    EXPECT_NEAR(text.center().y(), 8, 1);
    EXPECT_GE(text.height(), line - 1);

    label.setFrame(QRectF(0, 0, 300, 40));
    EXPECT_NEAR(label.textRect().center().y(), 20, 1);
}
