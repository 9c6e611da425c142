// The sign-in screens, the account-binding screen and the notices over them on a 320-point-wide
// phone (and on the 375-point one they are drawn for): every text shows whole inside the screen,
// no two texts or controls overlap, the named views keep apart, and the sign-in screen's
// third-party caption row stays clear of the bottom picture's drawing.
#include "app/session/LoginModel.h"
#include "app/firstrun/JurisdictionNoticeAlertView.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/firstrun/NVLRQPrivacyView.h"
#include "app/signin/AuthLoginViewController.h"
#include "app/signin/LoginViewController.h"
#include "app/signin/LoginViewController2.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/ui/AddressPickerSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerColumn.h"
#include "platform/ui/PickerSheet.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using portalsim::PortalSimulator;

namespace {

struct Phone
{
    double width, height, scale;
};

void PrintTo(const Phone &phone, std::ostream *out)
{
    *out << phone.width << " x " << phone.height << " @" << phone.scale;
}

std::string describe(platform::View *view)
{
    if (auto *label = qobject_cast<platform::Label *>(view))
        return "label \"" + label->text().toStdString() + "\"";
    if (auto *button = qobject_cast<platform::Button *>(view))
        return "button \"" + button->title().toStdString() + "\"";
    if (auto *field = qobject_cast<platform::TextField *>(view))
        return "field \"" + field->placeholder().toStdString() + "\"";
    return view->metaObject()->className() + std::string(" ") + view->objectName().toStdString();
}

QRectF onWindow(const platform::View *view) { return view->convertRectToView(view->bounds(), nullptr); }

// Where a view's text is drawn: a label's text may stand above and below a low frame.
QRectF textExtent(platform::View *view)
{
    const QRectF frame = onWindow(view);
    if (auto *label = qobject_cast<platform::Label *>(view))
        return frame.united(label->convertRectToView(label->textRect(), nullptr));
    return frame;
}

bool overlap(const QRectF &a, const QRectF &b)
{
    const QRectF both = a.intersected(b);
    return both.width() > 0.5 && both.height() > 0.5;
}

bool shown(const platform::View *view)
{
    for (const platform::View *v = view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0)
            return false;
    }
    return true;
}

// The views under `root` that show text: labels with text, buttons, text fields. A button's own
// title label is checked with the button.
void collectTexts(platform::View *root, QList<platform::View *> &texts)
{
    for (platform::View *view : root->subviews()) {
        if (!shown(view))
            continue;
        auto *label = qobject_cast<platform::Label *>(view);
        if (qobject_cast<platform::Button *>(view) || qobject_cast<platform::TextField *>(view)
            || (label && !label->text().isEmpty()))
            texts.append(view);
        if (!qobject_cast<platform::Button *>(view))
            collectTexts(view, texts);
    }
}

// Every text under `root` shows whole inside the window and the view it lies on, and no two of
// them overlap.
void expectTextsFit(platform::View *root, platform::Window *window)
{
    QList<platform::View *> texts;
    collectTexts(root, texts);
    ASSERT_FALSE(texts.isEmpty());
    const QRectF screen = window->bounds().adjusted(-0.5, -0.5, 0.5, 0.5);
    for (platform::View *view : texts) {
        SCOPED_TRACE(describe(view));
        EXPECT_TRUE(screen.contains(textExtent(view))) << "past the screen's edge";
        const QRectF parent = view->superview()->bounds().adjusted(-0.5, -0.5, 0.5, 0.5);
        EXPECT_TRUE(parent.contains(view->frame())) << "past the edge of the view it lies on";
        auto *label = qobject_cast<platform::Label *>(view);
        if (auto *button = qobject_cast<platform::Button *>(view))
            label = button->title().isEmpty() ? nullptr : button->titleLabel();
        if (label) {
            EXPECT_TRUE(label->showsWholeText()) << "text cut";
        }
    }
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = i + 1; j < texts.size(); ++j) {
            if (texts[i]->isDescendantOfView(texts[j]) || texts[j]->isDescendantOfView(texts[i]))
                continue;
            EXPECT_FALSE(overlap(textExtent(texts[i]), textExtent(texts[j])))
                << describe(texts[i]) << " overlaps " << describe(texts[j]);
        }
    }
}

void expectApart(platform::View *a, platform::View *b)
{
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(overlap(textExtent(a), textExtent(b))) << describe(a) << " overlaps " << describe(b);
}

// The lines beside a centred one-line caption stop short of its text, as they do at 375 points.
void expectLinesClearOfText(platform::View *left, platform::Label *caption, platform::View *right)
{
    QFont font = caption->font();
    font.setPixelSize(qMax(1, qRound(platform::Font::pointSize(font) * caption->fontScale())));
    const double width = QFontMetricsF(font).horizontalAdvance(caption->text());
    const double centre = onWindow(caption).center().x();
    EXPECT_GE(centre - width / 2 - onWindow(left).right(), 4) << "the left line runs into the text";
    EXPECT_GE(onWindow(right).left() - (centre + width / 2), 4) << "the right line runs into the text";
}

// A row of views (a caption and its side lines) lies clear of what a picture draws: none of the
// picture's painted pixels, drawn at the screen's scale, falls inside the row. The picture's frame
// may reach above its drawing; only the drawing counts.
void expectClearOfDrawing(const QList<platform::View *> &row, platform::ImageView *picture, double scale)
{
    ASSERT_NE(picture, nullptr);
    QRectF rowRect;
    for (platform::View *view : row)
        rowRect = rowRect.united(textExtent(view));
    const QRectF frame = onWindow(picture);
    const QImage drawing = picture->renderImage(scale);
    const QRectF inPicture = frame.intersected(rowRect).translated(-frame.topLeft());
    const QRect pixels = QRectF(inPicture.topLeft() * scale, inPicture.size() * scale).toAlignedRect().intersected(drawing.rect());
    int painted = 0;
    int lowest = -1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (qAlpha(drawing.pixel(x, y)) > 0) {
                ++painted;
                lowest = y;
            }
        }
    }
    EXPECT_EQ(painted, 0) << "the row runs through the picture's drawing, down to " << lowest / scale
                          << " points below the picture's top; the row ends " << inPicture.bottom() << " below it";
}

class NarrowScreenTest : public ::testing::TestWithParam<Phone>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(portal.start(), 0);
        QVariantMap values = PortalSimulator::configuration(portal.port());
        values["screen"] = QVariantMap{{"width", GetParam().width}, {"height", GetParam().height}, {"scale", GetParam().scale}};
        platform::Configuration::instance().setOverrides(values);
        LoginModel *login = LoginModel::sharedInstance();
        login->setProvinces("北京");
        login->setCity("北京");
        login->setSchool("北京第一中学");
        login->setSiteCode("bj01");
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
    }

    template<typename Screen>
    Screen *show(bool noticeAccepted)
    {
        platform::UserDefaults::standard()->setBool(noticeAccepted, JurisdictionNoticeView::storedKey());
        auto *screen = new Screen(window.get());
        screen->setIsPatriarch(true);
        auto *navigation = new platform::NavigationController(screen, window.get());
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        settle(screen);
        return screen;
    }
    // Waits for the screen's loading overlay (the older screen asks for its region tree).
    void settle(platform::ViewController *screen)
    {
        EXPECT_TRUE(testsupport::waitUntil([&] {
            platform::ProgressOverlay *overlay = platform::ProgressOverlay::overlayFor(screen->view());
            return !overlay || !overlay->isShowing();
        }));
        platform::Clock::advance(1);
        window->layoutIfNeeded();
    }
    template<typename Popup>
    Popup *popupOver(platform::View *view)
    {
        for (platform::View *subview : view->subviews()) {
            if (auto *popup = qobject_cast<Popup *>(subview))
                return popup;
        }
        return nullptr;
    }

    PortalSimulator portal;
    std::unique_ptr<platform::Window> window;
};

} // namespace

TEST_P(NarrowScreenTest, SignInScreen)
{
    auto *screen = show<LoginViewController2>(true);
    expectTextsFit(screen->view(), window.get());
    auto *picture = screen->view()->findChild<platform::ImageView *>("bottomPicture");
    expectApart(screen->loginBtn(), picture);
    expectApart(screen->forgetPwdBtn(), picture);
    expectApart(screen->forgetPwdBtn(), screen->wechatLoginBtn());
    expectLinesClearOfText(screen->leftlineView(), screen->thirdLoginLabel(), screen->rightlineView());
    expectApart(screen->userInstructionsLabel(), screen->loginBtn());
}

TEST_P(NarrowScreenTest, AccountBindingScreen)
{
    auto *root = new platform::ViewController(window.get());
    window->setRootViewController(root);
    auto *screen = new AuthLoginViewController;
    root->present(new ThemeNavigationController(screen), false);
    window->layoutIfNeeded();
    expectTextsFit(screen->view(), window.get());
    expectApart(screen->userInstructionsLabel(), screen->loginBtn());
    expectApart(screen->userInstructionsLabel(), screen->passWordField());
}

TEST_P(NarrowScreenTest, SensitiveDataNoticeOverTheSignInScreen)
{
    auto *screen = show<LoginViewController2>(false);
    auto *notice = popupOver<JurisdictionNoticeView>(screen->view());
    ASSERT_NE(notice, nullptr);
    expectTextsFit(notice, window.get());
    expectApart(notice->titleView6(), notice->cancelButton());
    expectApart(notice->titleView6(), notice->checkButton());
    expectApart(notice->textView2(), notice->titleView6());
}

TEST_P(NarrowScreenTest, OlderSignInScreenAndItsRegionPicker)
{
    auto *screen = show<LoginViewController>(true);
    expectTextsFit(screen->view(), window.get());
    expectApart(screen->protocolLabel(), screen->loginBtn());
    expectLinesClearOfText(screen->leftLine(), screen->wechatRowLabel(), screen->rightLine());

    screen->textFieldShouldBeginEditing(screen->provincesTextField());
    platform::PickerSheet *sheet = platform::AddressPickerSheet::shared()->sheet();
    ASSERT_NE(sheet, nullptr);
    window->layoutIfNeeded();
    for (int c = 0; c < sheet->columnCount(); ++c) {
        platform::PickerColumn *column = sheet->column(c);
        const QRectF inWindow = onWindow(column);
        EXPECT_TRUE(window->bounds().contains(inWindow));
        for (int row = 0; row < column->items().size(); ++row) {
            const QRectF rect = column->rectForRow(row);
            if (!rect.isNull()) {
                EXPECT_TRUE(column->bounds().contains(rect)) << "row " << row << " of column " << c << " is cut";
            }
        }
    }
}

TEST_P(NarrowScreenTest, NoticesOverTheOlderSignInScreen)
{
    auto *screen = show<LoginViewController>(true);
    auto *alert = JurisdictionNoticeAlertView::showInViewController(screen);
    window->layoutIfNeeded();
    expectTextsFit(alert, window.get());
    alert->removeFromSuperview();

    auto *privacy = NVLRQPrivacyView::showPrivacy(nullptr, nullptr);
    window->layoutIfNeeded();
    expectTextsFit(privacy, window.get());
}

std::string phoneName(const ::testing::TestParamInfo<Phone> &phone)
{
    return QStringLiteral("W%1H%2").arg(phone.param.width).arg(phone.param.height).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Phones, NarrowScreenTest, ::testing::Values(Phone{320, 568, 2}, Phone{375, 812, 3}),
                         phoneName);

// The sign-in screen's third-party caption row over its bottom picture, on the phones above, the
// 375-point one without the home indicator's inset (the row lies lowest over the picture there)
// and the wider ones.
class BottomPictureTest : public NarrowScreenTest
{
};

TEST_P(BottomPictureTest, CaptionRowShowsNoneOfTheDrawing)
{
    auto *screen = show<LoginViewController2>(true);
    expectClearOfDrawing({screen->leftlineView(), screen->thirdLoginLabel(), screen->rightlineView()},
                         screen->view()->findChild<platform::ImageView *>("bottomPicture"), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Phones, BottomPictureTest,
                         ::testing::Values(Phone{320, 568, 2}, Phone{375, 667, 2}, Phone{375, 812, 3},
                                           Phone{390, 844, 3}, Phone{414, 896, 2}),
                         phoneName);

// The sign-in screen with the chosen school's name in its title, on one line and on two: the
// stack under the title never reaches the third-party row, and on the tall screens, where it has
// room, its gaps are as drawn for them.
class SignInTitleTest : public NarrowScreenTest
{
};

TEST_P(SignInTitleTest, NoTextOverlapsWithAOneOrTwoLineSchoolName)
{
    const Phone phone = GetParam();
    const double w = phone.width / 375;
    const bool tall = phone.height / phone.width >= 2;
    for (const QString &name : {QStringLiteral("北京第一中学"), QStringLiteral("北京师范大学附属实验中学分校")}) {
        SCOPED_TRACE(name.toStdString());
        LoginModel::sharedInstance()->setSchool(name);
        auto *screen = show<LoginViewController2>(true);
        screen->titleLabel()->setText(name); // as the school's logo reply sets it
        window->layoutIfNeeded();
        platform::Label *title = screen->titleLabel();
        const auto document = title->layoutDocument(title->bounds().width());
        EXPECT_EQ(title->drawnLineCount(*document, title->bounds().height()), name.size() > 6 ? 2 : 1);
        expectTextsFit(screen->view(), window.get());
        expectApart(screen->forgetPwdBtn(), screen->thirdLoginLabel());
        expectApart(screen->loginBtn(), screen->thirdLoginLabel());
        if (tall) {
            auto *schoolIcon = screen->view()->subviews().at(2);
            EXPECT_NEAR(onWindow(schoolIcon).top() - onWindow(screen->titleLabel()).bottom(), 95 * w, 0.01);
            const QRectF line3 = onWindow(screen->passWordField());
            EXPECT_NEAR(onWindow(screen->loginBtn()).top() - (line3.bottom() + 7.5 * w + 0.5 * w), 100 * w, 0.01);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, SignInTitleTest,
                         ::testing::Values(Phone{320, 568, 2}, Phone{375, 667, 2}, Phone{375, 812, 3},
                                           Phone{390, 844, 3}, Phone{414, 736, 3}, Phone{414, 896, 2}),
                         phoneName);
