// The link label: link ranges and attributes, the pressed link, and taps hit-tested on the
// glyphs of wrapped text.
#include "platform/kits/views/LinkLabel.h"
#include "platform/kits/views/LinkLabelDelegate.h"
#include "platform/ui/Font.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/Window.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// The label's text. Each link word below occurs in it once, and the tests find link positions with
// indexOf on this string.
const QString kText = QStringLiteral("登录即代表您已阅读同意《用户协议》和《隐私政策》");

// Records the address of every selected link, in order.
struct RecordingDelegate : LinkLabelDelegate
{
    void didSelectLink(LinkLabel *, const QString &address) override { addresses.append(address); }
    QStringList addresses;
};

class LinkLabelTest : public ::testing::Test
{
protected:
    // Builds a 375 by 812 window with a tappable background view and the label inside it. The
    // background counts taps the label does not take, which shows whether a touch passed through.
    // numberOfLines 0 lets the text wrap onto as many lines as it needs.
    void SetUp() override
    {
        window = std::make_unique<Window>(QRectF(0, 0, 375, 812));
        background = new View(QRectF(0, 0, 375, 812));
        background->addTapGesture([this] { ++backgroundTaps; });
        window->addSubview(background);
        label = new LinkLabel(QRectF(20, 100, 300, 30));
        label->setFont(Font::systemFont(12));
        label->setNumberOfLines(0);
        label->setText(kText);
        label->setDelegate(&delegate);
        label->addLinkToWord("protocol", "《用户协议》");
        label->addLinkToWord("privacy", "《隐私政策》");
        // This is the colour of a link at rest. The active attributes set next are what a pressed
        // link is drawn with.
        label->setLinkAttributes({QColor("#278BEA"), false, std::nullopt});
        label->setActiveLinkAttributes({QColor("#000000"), false, std::nullopt});
        background->addSubview(label);
        window->makeKeyAndVisible();
    }

    // The centre of the glyph of a text position, in window coordinates; also the right end of
    // its line. Laid out as the label draws it.
    QPointF glyphCentre(int position, double *lineEnd = nullptr) const
    {
        // Lays out the document as the label does, at the current text-rect width, so positions
        // match what is drawn even after setFrame changes the width.
        const QRectF area = label->textRect();
        auto document = label->layoutDocument(area.width());
        const QTextBlock block = document->findBlock(position);
        const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        // cursorToX of a position and of the next one gives the left and right edges of that
        // character's glyph. Their midpoint is its centre.
        const double x0 = line.cursorToX(position - block.position());
        const double x1 = line.cursorToX(position - block.position() + 1);
        // The label frame's origin, plus the text rect's offset, plus the block's offset within
        // the document, gives window coordinates.
        const QPointF origin = label->frame().topLeft() + area.topLeft() + blockRect.topLeft();
        if (lineEnd)
            *lineEnd = origin.x() + line.naturalTextRect().right();
        return origin + QPointF((x0 + x1) / 2, line.y() + line.height() / 2);
    }

    std::unique_ptr<Window> window;
    View *background = nullptr;
    LinkLabel *label = nullptr;
    RecordingDelegate delegate;
    int backgroundTaps = 0;
};

} // namespace

TEST_F(LinkLabelTest, LinksCoverTheFirstOccurrenceAndLaterAttributesReplaceEarlier)
{
    LinkLabel repeated;
    repeated.setText("看《协议》再看《协议》");
    // The link word occurs twice. Only the first occurrence, which starts at index 1, gets the
    // link.
    EXPECT_TRUE(repeated.addLinkToWord("first", "《协议》"));
    ASSERT_EQ(repeated.links().size(), 1);
    EXPECT_EQ(repeated.links().first().start, 1);
    // A word absent from the text, and a range of 5 from index 8 in an 11-character text, add no
    // link and return false.
    EXPECT_FALSE(repeated.addLinkToWord("none", "《政策》"));
    EXPECT_FALSE(repeated.addLink("out", 8, 5));

    // The second setLinkAttributes replaces the first whole. Its unset underline does not keep the
    // earlier true; it reads false.
    repeated.setLinkAttributes({Qt::red, true, std::nullopt});
    repeated.setLinkAttributes({Qt::blue, std::nullopt, std::nullopt});
    const AttributedString shown = *repeated.attributedText();
    EXPECT_EQ(shown.attributesAt(2).foregroundColor, QColor(Qt::blue));
    EXPECT_EQ(shown.attributesAt(2).underline, false) << "the earlier underline is gone";
    EXPECT_EQ(shown.attributesAt(2).link, "first");
    EXPECT_FALSE(shown.attributesAt(0).foregroundColor.isValid()) << "text outside links keeps the label's colour";
    // Index 7 is the first character of the second occurrence, which got no link.
    EXPECT_TRUE(shown.attributesAt(7).link.isEmpty());

    // Replacing the text drops all links.
    repeated.setText("新的文字");
    EXPECT_TRUE(repeated.links().isEmpty());
}

TEST_F(LinkLabelTest, TapsOnLinkGlyphsReachTheDelegateAndOthersPassThrough)
{
    // The label is narrow enough for the second link to wrap onto the next line.
    label->setFrame(QRectF(20, 100, 250, 40));
    // At 250 wide, the second link starts on one line and finishes on the next. The assertion
    // below checks that the layout really wraps.
    const int privacyStart = int(kText.indexOf("《隐私政策》"));
    double firstLineEnd = 0;
    const QPointF firstOfPrivacy = glyphCentre(privacyStart, &firstLineEnd);
    const QPointF lastOfPrivacy = glyphCentre(privacyStart + 5);
    ASSERT_GT(lastOfPrivacy.y(), firstOfPrivacy.y()) << "the link must wrap for this case";

    // Offset 2 falls inside the first link word. The two taps on the second link hit glyphs on
    // different lines, and both select it.
    window->tapAt(glyphCentre(int(kText.indexOf("《用户协议》")) + 2));
    window->tapAt(firstOfPrivacy);
    window->tapAt(lastOfPrivacy);
    EXPECT_EQ(delegate.addresses, QStringList({"protocol", "privacy", "privacy"}));

    // Plain text, and the empty room right of the wrapped link's last glyph, are no link.
    window->tapAt(glyphCentre(1));
    double lastLineEnd = 0;
    glyphCentre(int(kText.size()) - 1, &lastLineEnd);
    // This point is 10 points right of where the last line's text ends, on the row of the wrapped
    // link's last glyph. That is empty space beside the link.
    window->tapAt(QPointF(lastLineEnd + 10, lastOfPrivacy.y()));
    EXPECT_EQ(delegate.addresses.size(), 3);
    // The two background taps are the plain-text tap and the empty-space tap. The label takes the
    // link taps.
    EXPECT_EQ(backgroundTaps, 2) << "touches off the links reach the views beneath";
}

TEST_F(LinkLabelTest, PressingALinkLeavesTheLabelUnhighlighted)
{
    // The highlighted colour is the label's (a highlighted cell's, say), not the pressed link's.
    label->setTextColor(QColor("#000000"));
    label->setHighlightedTextColor(QColor("#278BEA"));
    const int start = int(kText.indexOf("《用户协议》"));
    // Pressing a link must not set the label's highlighted state. The pressed link is drawn in the
    // active colour, which here equals the text colour.
    TouchRouter::pressAt(window.get(), glyphCentre(start + 1));
    EXPECT_FALSE(label->isHighlighted());
    EXPECT_EQ(label->attributedText()->attributesAt(start).foregroundColor, QColor("#000000"));
    TouchRouter::releaseAt(window.get(), glyphCentre(start + 1));
    EXPECT_EQ(delegate.addresses, QStringList({"protocol"}));

    // Highlighted, links and plain text alike are drawn in the highlighted colour.
    const auto pixelsOf = [this](const QColor &color) {
        // Renders at scale 2 and counts the pixels exactly equal to the colour. Antialiased edge
        // pixels do not match, so only solid glyph pixels are counted.
        const QImage image = label->renderImage(2).convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == color.rgba() ? 1 : 0;
        return count;
    };
    EXPECT_GT(pixelsOf(QColor("#000000")), 0);
    label->setHighlighted(true);
    // Highlighted, no pixel keeps the plain text colour, not even inside the links.
    EXPECT_EQ(pixelsOf(QColor("#000000")), 0);
    EXPECT_GT(pixelsOf(QColor("#278BEA")), 0);
}

TEST_F(LinkLabelTest, APressedLinkIsDrawnWithTheActiveAttributesUntilReleased)
{
    const int start = int(kText.indexOf("《用户协议》"));
    const QPointF onLink = glyphCentre(start + 1);
    TouchRouter::pressAt(window.get(), onLink);
    // The first link added has index 0; -1 means no link is pressed.
    EXPECT_EQ(label->pressedLinkIndex(), 0);
    EXPECT_EQ(label->attributedText()->attributesAt(start).foregroundColor, QColor("#000000"));

    // Sliding off the link un-presses it, and releasing there selects nothing.
    const QPointF offLink = glyphCentre(start - 1);
    TouchRouter::moveTo(window.get(), offLink);
    TouchRouter::releaseAt(window.get(), offLink);
    EXPECT_EQ(label->pressedLinkIndex(), -1);
    // Once un-pressed, the link is back to its resting link colour.
    EXPECT_EQ(label->attributedText()->attributesAt(start).foregroundColor, QColor("#278BEA"));
    EXPECT_TRUE(delegate.addresses.isEmpty());
}
