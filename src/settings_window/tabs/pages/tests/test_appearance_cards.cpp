#include "platform/testing/test_registry.h"
#include "settings_window/tabs/pages/views/tab_pages_cards.h"

#include "settings/store/menu_bar_icon_colour.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_sheet_opener_row.h"
#include "settings_window/tabs/pages/views/tab_pages.h"
#include "fixtures/tab_pages_rig.h"
#include "ui/theme/views/settings_card_host.h"

#include "web/browser/web_capture_browser_theme.h"

#include <QAbstractButton>
#include <QVBoxLayout>
#include <QTest>

namespace {
// The menu-bar manager as the icon card sees it.
struct IconColourDouble final : MenuBarIconColour {
  QList<QColor> applied;
  int refreshes = 0;
  std::optional<QColor> current;
  void applyCustomIconColor(const QColor& color) override { applied << color; }
  std::optional<QColor> selectedIconColor() const override { return current; }
  void refreshStatusItemIcon() override { ++refreshes; }
};
}  // namespace

// The colour, colour-vision and browser theme cards of the Appearance tab, alone or in a window.
class AppearanceCardsTest : public QObject {
  Q_OBJECT

 private slots:
  void iconCardHandsColoursToTheMenuBar() {
    TabPagesRig rig;
    IconColourDouble menuBar;
    MenuBarIconColour::install(&menuBar);
    SettingsPopoutMenuBarIconCard card(*rig.settings);
    QCOMPARE(card.selectedColor(), QColor::fromRgbF(1.0f, 0.98f, 0.98f));  // nothing chosen yet
    QCOMPARE(card.presetButtons().size(), 12);
    card.presetButtons().at(3)->click();
    QCOMPARE(menuBar.applied, QList<QColor>{SystemColors::red()});
    const QColor brown = QColor::fromRgbF(0.6f, 0.4f, 0.2f);
    card.chooseColor(brown);  // the icon keeps brown
    QCOMPARE(menuBar.applied.last(), brown);
    card.resetToDefault();
    QCOMPARE(menuBar.applied.last(), QColor::fromRgbF(1.0f, 0.98f, 0.98f));
    rig.settings->setRedGreenColorblindModeEnabled(true);
    QCOMPARE(menuBar.refreshes, 1);
    QTRY_VERIFY(card.presetButtons().size() == 12 && card.presetButtons().at(1)->accessibleName() ==
                                                         SystemColors::mint().name());
    MenuBarIconColour::install(nullptr);
  }

  void highlightCardStoresOrangeForBrown() {
    TabPagesRig rig;
    SettingsPopoutWindowHighlightCard card(*rig.settings);
    card.chooseColor(QColor::fromRgbF(0.6f, 0.4f, 0.2f));
    QCOMPARE(rig.defaults->object(QStringLiteral("WindowHighlightColor")).toString(), QStringLiteral("#FF9500FF"));
    card.resetToDefault();
    QCOMPARE(rig.defaults->object(QStringLiteral("WindowHighlightColor")).toString(), QStringLiteral("#0099FFFF"));
  }

  void colorVisionCardOnlyWhereTheThemeSupportsIt_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("shown");
    QTest::newRow("essential") << "essential" << false;
    QTest::newRow("highContrast") << "highContrast" << false;
    QTest::newRow("terrace") << "terrace" << true;
  }
  void colorVisionCardOnlyWhereTheThemeSupportsIt() {
    QFETCH(QString, theme);
    QFETCH(bool, shown);
    TabPagesRig rig;
    rig.settings->setUiTheme(theme);
    QWidget slice;
    SettingsCardHost::setHostMode(&slice, SettingsCardPopoutHostMode::sliceDocked);
    auto* column = new QVBoxLayout(&slice);
    QWidget* card = TabPagesCards::makeColorVisionCard(*rig.settings);
    column->addWidget(card);
    slice.show();
    QCOMPARE(card->isVisible(), shown);
    QVERIFY(card->findChild<QWidget*>(QStringLiteral("colorVisionExplain")));
    QCOMPARE(card->findChild<QWidget*>(QStringLiteral("colorVisionExplain"))->toolTip(),
             QStringLiteral("What Color Vision does."));
  }

  void browserThemeCardShowsTheStoredThemeAndOpensThePicker() {
    TabPagesRig rig;
    for (const QString& id : {QString(), QStringLiteral("neon")}) {
      rig.settings->setWebCaptureBrowserThemeID(id);
      SettingsPopoutInAppBrowserThemeCard card(*rig.settings);
      QCOMPARE(card.shownThemeName(), QStringLiteral("Coral Reef"));
    }
    SettingsPopoutInAppBrowserThemeCard card(*rig.settings);
    const QString other = WebCaptureBrowserTheme::all().at(1).id;
    rig.settings->setWebCaptureBrowserThemeID(other);
    QCOMPARE(card.shownThemeName(), WebCaptureBrowserTheme::all().at(1).displayName);
    auto* choose = card.findChild<SettingsSheetOpenerRow*>(QStringLiteral("chooseBrowserTheme"));
    QVERIFY(choose);
    choose->click();
    GuideWindowController* guide = GuideWindowController::openControllers().value(GuideWindowID::webCaptureBrowserTheme);
    QVERIFY(guide);
    choose->click();  // brought forward, not opened twice
    QCOMPARE(GuideWindowController::openControllers().value(GuideWindowID::webCaptureBrowserTheme), guide);
    QCOMPARE(GuideWindowController::openControllers().size(), 1);
  }
};

QUILLORA_TEST_MAIN(AppearanceCardsTest)
#include "test_appearance_cards.moc"
