// What a label draws when its text does not fit its bounds: several lines in a fixed height show
// only the lines that fit whole; a label that adjusts its font size shrinks the text into its
// bounds; and a highlighted label draws in its highlighted text colour.
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

using platform::Label;

namespace {

const QString kLong = QStringLiteral(
    "您的信息仅用于学校管理，我方不擅自使用与泄露您的个人信息。如果您不向我们提供上述敏感个人信息或者您不同意我们收集"
    "和使用此类信息，产品可能无法正常运行。");

// Rows of the label's picture (at scale 1) that hold any ink: a pixel clearly darker than white.
QList<int> inkedRows(Label &label)
{
    const QImage image = label.renderImage(1).convertToFormat(QImage::Format_ARGB32);
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 0 && qGray(c.rgb()) < 200) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

// How many pixels of the picture are close to a colour.
int pixelsOf(Label &label, const QColor &color)
{
    const QImage image = label.renderImage(2).convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 200 && qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) + qAbs(c.blue() - color.blue()) < 60)
                ++count;
        }
    }
    return count;
}

Label *bodyLabel(const QRectF &frame, bool attributed)
{
    auto *label = new Label(frame);
    label->setFont(platform::Font::systemFont(14));
    label->setNumberOfLines(0);
    label->setBackgroundColor(Qt::white);
    if (attributed) {
        platform::AttributedString text(kLong);
        text.setLineSpacing(6);
        label->setAttributedText(text);
    } else {
        label->setText(kLong);
    }
    return label;
}

} // namespace

TEST(LabelFitTest, AFixedHeightShowsOnlyTheLinesThatFitWhole)
{
    for (const bool attributed : {false, true}) {
        SCOPED_TRACE(attributed ? "attributed" : "plain");
        // Room for two lines and a half of the third.
        const double line = QFontMetricsF(platform::Font::systemFont(14)).height() + (attributed ? 6 : 0);
        std::unique_ptr<Label> label(bodyLabel(QRectF(0, 0, 200, qRound(line * 2.5)), attributed));
        EXPECT_FALSE(label->showsWholeText());
        const QRectF text = label->textRect();
        EXPECT_LE(text.height(), label->frame().height());
        EXPECT_NEAR(text.center().y(), label->frame().height() / 2, 1) << "the whole lines are centred";
        const QList<int> rows = inkedRows(*label);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_LE(rows.last(), text.bottom());
        EXPECT_LE(rows.last(), (label->frame().height() + 2 * line) / 2) << "ink below two whole lines: a cut line is drawn";

        // Tall enough for everything, the whole text shows from its top.
        label->setFrame(QRectF(0, 0, 200, 400));
        EXPECT_TRUE(label->showsWholeText());
    }
}

TEST(LabelFitTest, ShrinksTheFontUntilTheTextFitsItsBounds)
{
    Label single(QRectF(0, 0, 150, 30));
    single.setFont(platform::Font::systemFont(16));
    single.setText(QStringLiteral("感谢您的信任并使用Tavix-家长端。"));
    const QSizeF natural = single.intrinsicContentSize();
    ASSERT_GT(natural.width(), 150);
    EXPECT_FALSE(single.showsWholeText()) << "shortened";
    single.setAdjustsFontSizeToFitWidth(true);
    EXPECT_LT(single.fontScale(), 1);
    EXPECT_TRUE(single.showsWholeText());
    EXPECT_EQ(single.intrinsicContentSize(), natural) << "the intrinsic size is the full-size text's";
    // Not below the smallest scale allowed; then the text is shortened again.
    single.setMinimumScaleFactor(0.95);
    EXPECT_GE(single.fontScale(), 0.95);
    EXPECT_FALSE(single.showsWholeText());

    std::unique_ptr<Label> body(bodyLabel(QRectF(0, 0, 200, 60), true));
    EXPECT_FALSE(body->showsWholeText());
    body->setAdjustsFontSizeToFitWidth(true);
    EXPECT_LT(body->fontScale(), 1);
    EXPECT_TRUE(body->showsWholeText());
    EXPECT_LE(inkedRows(*body).last(), 60);

    // A text that fits keeps its size.
    body->setFrame(QRectF(0, 0, 200, 400));
    EXPECT_DOUBLE_EQ(body->fontScale(), 1);
}

TEST(LabelFitTest, AHighlightedLabelDrawsInItsHighlightedTextColour)
{
    const QColor black(Qt::black), blue(QStringLiteral("#278BEA")), red(Qt::red);
    for (const bool attributed : {false, true}) {
        SCOPED_TRACE(attributed ? "attributed" : "plain");
        Label label(QRectF(0, 0, 200, 30));
        label.setFont(platform::Font::systemFont(16));
        label.setBackgroundColor(Qt::white);
        label.setTextColor(black);
        platform::AttributedString text(QStringLiteral("用户协议和隐私政策"));
        text.setForegroundColor(0, 4, red);
        if (attributed)
            label.setAttributedText(text);
        else
            label.setText(text.text());
        label.setHighlightedTextColor(blue);
        EXPECT_EQ(label.highlightedTextColor(), blue);
        EXPECT_EQ(pixelsOf(label, blue), 0) << "not highlighted: the text's own colours";
        EXPECT_GT(pixelsOf(label, black), 0);

        label.setHighlighted(true);
        EXPECT_GT(pixelsOf(label, blue), 0);
        EXPECT_EQ(pixelsOf(label, black), 0);
        EXPECT_EQ(pixelsOf(label, red), 0) << "the highlighted colour covers every colour of the text";

        // Without a highlighted colour, highlighting changes nothing.
        label.setHighlightedTextColor(QColor());
        EXPECT_GT(pixelsOf(label, black), 0);
    }
}
