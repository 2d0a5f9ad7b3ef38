#include "kit/Contrast.h"
#include "kit/FocusRing.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The application's theme comes from the shared manager: these tests switch
// it and put it back to the default afterwards.
class ApplicationTheme : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(GetParam())));
    }
    void TearDown() override
    {
        ThemeManager::shared().setThemeById(QString::fromLatin1(ThemeManager::defaultThemeId));
        Defaults::resetForTesting();
    }
    const Theme &theme() const { return *ThemeManager::shared().currentTheme(); }

    TempHome home;
};

int channelDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The strongest difference from a colour inside a rectangle of an image.
int strongestDifference(const QImage &image, const QRect &rect, const QColor &from)
{
    int strongest = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, channelDistance(image.pixelColor(x, y), from));
    }
    return strongest;
}

// The colour of the most opaque pixel of a glyph.
QColor inkOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    QColor ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > ink.alpha() || !ink.isValid())
                ink = pixel;
        }
    }
    return ink;
}

// An unticked check box, a radio button and an empty text field must show
// their outline against the window: Fusion's own outline on a dark window
// is nearly invisible.
TEST_P(ApplicationTheme, UntickedIndicatorsAndTextFieldsStandOutFromTheWindow)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *box = new QCheckBox(QStringLiteral("Repeatable"));
    auto *radio = new QRadioButton(QStringLiteral("Once"));
    auto *field = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(radio);
    layout->addWidget(field);
    ThemeAwareView view(content);
    view.resize(240, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());

    const auto indicator = [&](QAbstractButton *button, QStyle::SubElement element) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()->subElementRect(element, &option, button).translated(button->mapTo(&view, QPoint()));
    };
    const struct
    {
        const char *what;
        QRect rect;
    } cases[] = {
        {"check box", indicator(box, QStyle::SE_CheckBoxIndicator)},
        {"radio button", indicator(radio, QStyle::SE_RadioButtonIndicator)},
        // The field's left edge, where only its frame is drawn.
        {"text field", QRect(field->mapTo(&view, QPoint(0, 0)), QSize(2, field->height()))},
    };
    for (const auto &c : cases) {
        ASSERT_FALSE(c.rect.isEmpty()) << c.what;
        EXPECT_GE(strongestDifference(image, c.rect, theme().background()), 50) << GetParam() << " " << c.what;
    }
}

// A dialog opened on a themed view (a sheet) draws in the theme's colours
// and follows a change of theme while it is open.
TEST_P(ApplicationTheme, ASheetTakesTheThemeAndFollowsAChange)
{
    auto *content = new QWidget;
    ThemeAwareView view(content);
    QDialog sheet(content);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.palette().color(QPalette::Window), theme().background());
    EXPECT_EQ(sheet.palette().color(QPalette::WindowText), theme().text());
    // A widget coloured while being built, before it is placed in a window,
    // sees the theme the application has, not a fixed default.
    QWidget loose;
    EXPECT_EQ(&ThemeAwareView::themeFor(&loose), ThemeManager::shared().currentTheme());

    const char *other = QLatin1String(GetParam()) == QLatin1String("light") ? "tokyo-night" : "light";
    ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(other)));
    EXPECT_EQ(sheet.palette().color(QPalette::Window), theme().background()) << other;
}

// Text inside a style-sheeted box (a sheet's tinted header, a filled text
// field) takes the new theme's text colour when the theme changes, as the
// text around it does, instead of keeping the old theme's.
TEST_P(ApplicationTheme, TextInStyledBoxesFollowsAThemeChange)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *box = new QWidget(content);
    box->setObjectName(QStringLiteral("tintedBox"));
    box->setStyleSheet(QStringLiteral("#tintedBox { background: rgba(128,128,128,38); border-radius: 8px; }"));
    auto *heading = new QLabel(QStringLiteral("Capture"), box);
    auto *field = new QLineEdit(QStringLiteral("Water the plants"), content);
    field->setStyleSheet(QStringLiteral("background: rgba(128,128,128,38); border: none;"));
    column->addWidget(box);
    column->addWidget(field);
    ThemeAwareView view(content);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const char *other = QLatin1String(GetParam()) == QLatin1String("light") ? "tokyo-night" : "light";
    ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(other)));
    QCoreApplication::processEvents();
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), theme().text()) << other;
    EXPECT_EQ(field->palette().color(QPalette::Text), view.palette().color(QPalette::Text)) << other;
}

// Symbol glyphs are drawn in the theme's text colour (the disabled text
// colour when disabled), also an icon made before the theme changed.
TEST_P(ApplicationTheme, SymbolGlyphsAreDrawnInTheThemesTextColour)
{
    const QIcon early = SymbolIcon::icon(QStringLiteral("folder"));
    const char *other = QLatin1String(GetParam()) == QLatin1String("light") ? "tokyo-night" : "light";
    ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(other)));
    ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(GetParam())));

    for (const char *name : {"folder", "plus", "gearshape"}) {
        const QIcon icon = SymbolIcon::icon(QLatin1String(name));
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_EQ(inkOf(icon.pixmap(24)).rgb(), theme().text().rgb()) << name;
        EXPECT_EQ(inkOf(icon.pixmap(24, QIcon::Disabled)).rgb(), theme().textTertiary().rgb()) << name;
    }
    EXPECT_EQ(inkOf(early.pixmap(24)).rgb(), theme().text().rgb());
}

// Every kind of control the keyboard reaches shows a ring when Tab lands
// on it, whatever paints the control (Fusion, a style sheet, a list), in a
// colour that stands out 3:1 from the window behind it; a click that moves
// the focus takes the ring away.
TEST_P(ApplicationTheme, TabRingsEveryFocusableControlVisibly)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    auto *start = new QLineEdit(&window);
    auto *push = new QPushButton(QStringLiteral("Save"), &window);
    auto *raised = new QToolButton(&window);
    raised->setText(QStringLiteral("Focus"));
    raised->setAutoRaise(true);
    raised->setFocusPolicy(Qt::StrongFocus);
    auto *sheetStyled = new QToolButton(&window);
    sheetStyled->setText(QStringLiteral("Today"));
    sheetStyled->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    sheetStyled->setFocusPolicy(Qt::StrongFocus);
    auto *check = new QCheckBox(QStringLiteral("Repeat"), &window);
    auto *box = new QComboBox(&window);
    box->addItems({QStringLiteral("Work"), QStringLiteral("Home")});
    auto *list = new QListWidget(&window);
    list->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    const QList<QWidget *> controls = {start, push, raised, sheetStyled, check, box, list};
    for (QWidget *control : controls)
        layout->addWidget(control);
    window.resize(320, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    start->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(FocusRing::ringedWidget(), nullptr) << "a click shows by itself where the focus is";

    const QColor background = window.palette().color(QPalette::Window);
    for (qsizetype i = 1; i < controls.size(); ++i) {
        QWidget *control = controls.at(i);
        SCOPED_TRACE(control->metaObject()->className());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control);
        EXPECT_EQ(FocusRing::ringedWidget(), control);
        QCoreApplication::processEvents();
        const QImage image = window.grab().toImage();
        // The band just outside the control's left and top edges.
        const QRect r(control->mapTo(&window, QPoint(0, 0)), control->size());
        double strongest = 0;
        for (const QPoint &p : {QPoint(r.left() - 1, r.center().y()), QPoint(r.left() - 2, r.center().y()),
                                QPoint(r.center().x(), r.top() - 1), QPoint(r.center().x(), r.top() - 2)})
            strongest = std::max(strongest, Contrast::ratio(image.pixelColor(p), background));
        EXPECT_GE(strongest, 3.0);
        if (control == sheetStyled) {
            QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
            image.save(QStringLiteral(TARSEL_SCREENSHOT_DIR "/kit-focus-ring-") + QLatin1String(GetParam())
                       + QStringLiteral(".png"));
        }
    }
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), push);
    EXPECT_EQ(FocusRing::ringedWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ApplicationTheme, ::testing::Values("tokyo-night", "light"),
                         [](const auto &info) { return std::string(info.param) == "light" ? "Light" : "TokyoNight"; });

} // namespace
