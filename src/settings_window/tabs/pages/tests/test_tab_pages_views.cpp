// The tab pages and their sections as the user meets them: which cards each page shows, the
// quit-protection section's switches, badge and allowlist, the colour-vision section, the
// General card's sections, the uninstall flow and the licence window.
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_registry.h"

#include "guide_windows/model/third_party_licences.h"
#include "settings/store/system_colors.h"
#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/guide_window_contexts.h"
#include "ui/controls/views/collapsible_professional_section.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "ui/controls/views/toggle_row.h"
#include "settings_window/tabs/pages/views/about_uninstall_section.h"
#include "settings_window/tabs/pages/views/app_behavior_sections.h"
#include "settings_window/tabs/pages/views/color_vision_mode_section.h"
#include "settings_window/tabs/pages/views/quit_protection_section.h"
#include "settings_window/tabs/pages/views/tab_pages.h"
#include "settings_window/tabs/pages/views/tab_pages_cards.h"
#include "fixtures/tab_pages_rig.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(UninstallOutcome)

namespace {

// Shows `page` in a themed window so visibility and theme reads behave as on screen.
std::unique_ptr<QWidget> hostPage(QWidget* page, AppSettings& settings) {
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->addWidget(page);
  ThemedRoot::install(window.get(), settings);
  window->resize(760, 900);
  window->show();
  return window;
}

bool shown(const QWidget* root, const QString& name) {
  const QWidget* item = root->findChild<QWidget*>(name);
  return item && item->isVisibleTo(root->window());
}

// The page's cards, top to bottom, by object name.
QStringList cardNames(const QWidget* page) {
  QStringList names;
  for (QWidget* child : page->findChildren<QWidget*>()) {
    if (!child->objectName().endsWith(QLatin1String("Card")) || !child->isVisibleTo(page->window())) continue;
    if (child->parentWidget()->objectName() != QLatin1String("qt_scrollarea_viewport") &&
        child->parentWidget()->parentWidget()->objectName() != QLatin1String("qt_scrollarea_viewport"))
      continue;
    names << child->objectName();
  }
  std::sort(names.begin(), names.end(), [page](const QString& a, const QString& b) {
    return page->findChild<QWidget*>(a)->mapTo(page, QPoint()).y() < page->findChild<QWidget*>(b)->mapTo(page, QPoint()).y();
  });
  return names;
}

void flipSwitch(QAbstractButton* toggle) { toggle->click(); }

}  // namespace

class TabPagesViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void screenshotsNoticeFollowsTheNotesSetting() {
    TabPagesRig rig;
    auto* page = new ScreenshotsTabView(*rig.settings);
    auto window = hostPage(page, *rig.settings);
    QVERIFY(shown(page, "screenshotsTabNotice"));
    QVERIFY(shown(page, "fileFormatCard"));
    QVERIFY(shown(page, "applicationExclusionsCard"));
    rig.settings->setShowInformationNotes(false);
    QVERIFY(!shown(page, "screenshotsTabNotice"));
    // The format card stores the chosen name.
    page->findChild<SettingsPopoutFileFormatCard*>()->option("JPEG")->click();
    QCOMPARE(rig.defaults->object("ScreenshotFormat"), QVariant(QStringLiteral("JPEG")));
    QVERIFY(page->findChild<SettingsPopoutFileFormatCard*>()->option("JPEG")->isSelected());
  }

  void appearanceCardsFollowThemeAndNetwork() {
    TabPagesRig rig;
    rig.settings->setWebCaptureNetworkEnabled(true);
    auto* page = new AppearanceTabView(*rig.settings);
    auto window = hostPage(page, *rig.settings);
    QCOMPARE(cardNames(page), (QStringList{"interfaceThemeCard", "colorVisionCard", "inAppBrowserThemeCard",
                                           "menuBarIconCard", "windowHighlightCard"}));
    rig.settings->setUiTheme(QuilloraUITheme::essential);
    QTRY_COMPARE(cardNames(page), (QStringList{"interfaceThemeCard", "inAppBrowserThemeCard"}));
    QVERIFY(!page->header()->iconColor().isValid());
    rig.settings->setUiTheme(QuilloraUITheme::highContrast);
    QTRY_COMPARE(cardNames(page), (QStringList{"interfaceThemeCard", "inAppBrowserThemeCard", "menuBarIconCard",
                                               "windowHighlightCard"}));
    rig.settings->setWebCaptureNetworkEnabled(false);
    rig.settings->setWebRecordingNetworkEnabled(false);
    QTRY_COMPARE(cardNames(page), (QStringList{"interfaceThemeCard", "menuBarIconCard", "windowHighlightCard"}));
  }

  void blueYellowRecoloursTheAppearanceHeaderAtOnce() {
    TabPagesRig rig;
    auto* page = new AppearanceTabView(*rig.settings);
    auto window = hostPage(page, *rig.settings);
    QCOMPARE(page->header()->iconColor(), SystemColors::blue());
    auto* section = page->findChild<ColorVisionModeAppearanceSection*>();
    QVERIFY(section);
    section->blueYellowButton()->click();
    QCOMPARE(page->header()->iconColor(), SystemColors::purple());
    // The page lays its cards out anew, and the new section shows the mode and its options.
    QPointer<ColorVisionModeAppearanceSection> old(section);
    QTRY_VERIFY(!old);
    QTRY_COMPARE(page->findChildren<ColorVisionModeAppearanceSection*>().size(), 1);
    section = page->findChild<ColorVisionModeAppearanceSection*>();
    // A card added to a page on screen shows on the next turn.
    QTRY_VERIFY(section->isVisibleTo(window.get()));
    QVERIFY(section->blueYellowButton()->isSelected());
    QVERIFY(section->blueYellowOptions()->isVisibleTo(window.get()));
    QVERIFY(!section->redGreenOptions()->isVisibleTo(window.get()));
    QCOMPARE(section->strip()->firstName(), QStringLiteral("Blue"));

    // Scrolled down to the card, a click on a mode leaves the page where it was.
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 100);
    bar->setValue(bar->maximum() / 2 + 40);
    const int scrolled = bar->value();
    old = section;
    section->offButton()->click();
    QTRY_VERIFY(!old);
    // The rebuilt cards settle their heights over a few turns of the loop; the page takes its
    // place again as they do.
    QTRY_COMPARE(bar->value(), scrolled);
  }

  // A click on a theme, scrolled down the page, leaves the page where it was: the cards are made
  // anew in the new look, and the clicked theme stays under the pointer.
  void aThemeClickLeavesThePageWhereItWas() {
    TabPagesRig rig;
    auto* page = new AppearanceTabView(*rig.settings);
    auto window = hostPage(page, *rig.settings);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    window->resize(760, 420);
    QTRY_VERIFY(bar->maximum() > 200);
    for (const char* theme : {"classic", "folio", "terrace", "modern"}) {
      auto* card = page->findChild<SettingsPopoutInterfaceThemeCard*>();
      QVERIFY(card);
      QAbstractButton* button = card->picker()->button(QString::fromLatin1(theme));
      QVERIFY2(button, theme);
      // The theme's button at the top of the view, the page scrolled down to it.
      bar->setValue(qMin(bar->maximum(), button->mapTo(page->scrollArea()->widget(), QPoint()).y() - 10));
      QTest::qWait(50);
      const int scrolled = bar->value();
      QVERIFY(scrolled > 0);
      QPointer<QWidget> old(card);
      QTest::mouseClick(button, Qt::LeftButton);
      QTRY_VERIFY(!old);
      QTest::qWait(1200);
      QVERIFY2(bar->value() == scrolled, qPrintable(QStringLiteral("%1: %2, was %3").arg(theme).arg(bar->value()).arg(scrolled)));
    }
  }

  void storedNonOrangePreferenceShowsTheSwitchOff() {
    TabPagesRig rig({{"BlueYellowColorPreference", "green"}, {"BlueYellowColorblindModeEnabled", true}});
    auto* section = new ColorVisionModeAppearanceSection(*rig.settings);
    auto window = hostPage(section, *rig.settings);
    QVERIFY(!section->orangeRow()->toggle()->isChecked());
    section->orangeRow()->toggle()->click();
    QCOMPARE(rig.defaults->object("BlueYellowColorPreference"), QVariant(QStringLiteral("orange")));
  }

  void quitProtectionSwitchAsksBeforeTurningOff() {
    TabPagesRig rig;
    auto* section = new NotificationsTabQuitProtectionSection(*rig.settings, *rig.recording, SettingsPopoutCardID::quitProtection);
    auto window = hostPage(section, *rig.settings);
    QCOMPARE(section->badgeRow()->labelText(), QStringLiteral("Quit Protection: On"));
    QVERIFY(section->silentRow()->isVisibleTo(window.get()));
    QVERIFY(!section->allWindowsRow()->isVisibleTo(window.get()));
    QVERIFY(!section->offNotice()->isVisibleTo(window.get()));

    rig.recording->setRecording(true);
    QCOMPARE(section->badgeRow()->labelText(), QStringLiteral("Quit Protection: Blocking quit"));
    QCOMPARE(section->badgeRow()->reasonText(), QStringLiteral("Recording in progress"));
    rig.recording->setRecording(false);

    {
      RecordingAlertPresenter cancel(0);
      flipSwitch(section->enableRow()->toggle());
      QCOMPARE(cancel.titles(), QStringList{"Disable Quit Protection?"});
      QVERIFY(rig.settings->quitProtectionEnabled());
      QVERIFY(section->enableRow()->toggle()->isChecked());
    }
    RecordingAlertPresenter disable(1);
    flipSwitch(section->enableRow()->toggle());
    QVERIFY(!rig.settings->quitProtectionEnabled());
    QCOMPARE(section->badgeRow()->labelText(), QStringLiteral("Quit Protection: Off"));
    QVERIFY(section->offNotice()->isVisibleTo(window.get()));
    QVERIFY(section->offNoticeText().startsWith("Quit Protection is off."));
  }

  void silentProtectionAndItsAllowlist() {
    TabPagesRig rig;
    rig.settings->setCameraEnabled(false);
    rig.windows.open = {QStringLiteral("settings")};
    auto* section = new NotificationsTabQuitProtectionSection(*rig.settings, *rig.recording, std::nullopt);
    auto window = hostPage(section, *rig.settings);
    flipSwitch(section->silentRow()->toggle());
    QVERIFY(rig.settings->silentSettingsQuitProtectionEnabled());
    QVERIFY(section->allWindowsRow()->isVisibleTo(window.get()));
    QVERIFY(!section->allowlist()->isVisibleTo(window.get()));
    QCOMPARE(section->badgeRow()->labelText(), QStringLiteral("Quit Protection: Blocking quit"));
    QCOMPARE(section->badgeRow()->reasonText(), QStringLiteral("A Settings window is open"));

    flipSwitch(section->allWindowsRow()->toggle());
    SilentSettingsQuitWindowAllowlist* allowlist = section->allowlist();
    QVERIFY(allowlist->isVisibleTo(window.get()));
    QCOMPARE(allowlist->groupCount(), 9);
    QCOMPARE(allowlist->rowCount(), 45);
    QVERIFY(shown(allowlist, "silentSettingsQuitAllowlistEmptyNote"));
    QCOMPARE(section->badgeRow()->labelText(), QStringLiteral("Quit Protection: On"));
    allowlist->checkBox("card:supportLegal")->click();
    allowlist->checkBox("card:fileFormat")->click();
    QCOMPARE(rig.defaults->object("SilentSettingsQuitProtectionSelectedWindowIDs").toStringList(),
             (QStringList{"card:fileFormat", "card:supportLegal"}));
    QVERIFY(!shown(allowlist, "silentSettingsQuitAllowlistEmptyNote"));
    QVERIFY(allowlist->checkBox("card:fileFormat")->isChecked());
    // Titles with "&" show it: no letter is underlined as a keyboard mnemonic.
    for (const char* id : {"settingsWindowStyle", "card:supportLegal", "card:supportOpenSourceLicenses"}) {
      QCheckBox* box = allowlist->checkBox(QString::fromLatin1(id));
      QVERIFY2(QKeySequence::mnemonic(box->text()).isEmpty(), id);
      QVERIFY2(box->text().contains(QStringLiteral(" && ")), qPrintable(box->text()));
    }
  }

  void generalSectionsStartCollapsedAndShowInWrites() {
    TabPagesRig rig;
    SettingsPopoutAppBehaviorAndNotificationsCard card(*rig.settings, *rig.defaults, rig.center);
    QVERIFY(!card.toolsSection()->isExpanded());
    QVERIFY(!card.internetSection()->isExpanded());
    QCOMPARE(rig.defaults->object("NotificationsTab.section.quilloraTools.expanded"), QVariant(false));
    QCOMPARE(rig.defaults->object("NotificationsTab.section.inAppBrowserInternetAccess.expanded"), QVariant(false));
    card.toolsSection()->headerButton()->click();
    QVERIFY(card.toolsSection()->isExpanded());
    auto* showIn = card.findChild<QComboBox*>("quilloraToolsShowIn");
    QVERIFY(showIn);
    QCOMPARE(showIn->accessibleName(), QStringLiteral("Show in"));
    showIn->setCurrentIndex(int(QuilloraToolsShowInPlacement::menuBarAndToolkit));
    emit showIn->activated(showIn->currentIndex());
    QVERIFY(rig.settings->quilloraToolsLauncherEnabled());
    QVERIFY(rig.settings->showQuilloraToolsLauncherInMenuBar());
    QVERIFY(rig.settings->showQuilloraToolsLauncherInFloatingToolkit());
  }

  void toolSwitchesStoreTheirKeys() {
    TabPagesRig rig;
    AppBehaviorMagnifierToolSection magnifier(*rig.settings);
    QVERIFY(magnifier.toolkitRow()->toggle()->isChecked());
    rig.posted.clear();
    magnifier.toolkitRow()->toggle()->click();
    QCOMPARE(rig.defaults->object("ShowMagnifierInFloatingToolkit"), QVariant(false));
    QVERIFY(rig.posted.contains("AppSettingsChanged"));
    AppBehaviorTextToSpeechToolSection speech(*rig.settings);
    QVERIFY(speech.toolkitRow()->toggle()->isChecked());
  }

  void uninstallFlowEndsByOutcome_data() {
    QTest::addColumn<UninstallOutcome>("outcome");
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<bool>("enabledAfter");
    const QStringList asked{"Are you sure?", "Last chance"};
    QTest::newRow("authenticated") << UninstallOutcome::authenticated << asked << false;
    QTest::newRow("cancelled") << UninstallOutcome::cancelled << asked << true;
    QTest::newRow("unavailable") << UninstallOutcome::unavailable << (asked + QStringList{"Uninstall not completed"})
                                 << true;
  }
  void uninstallFlowEndsByOutcome() {
    QFETCH(UninstallOutcome, outcome);
    QFETCH(QStringList, alerts);
    QFETCH(bool, enabledAfter);
    TabPagesRig rig;
    int attempts = 0;
    AboutUninstallSection::setUninstallOperation([&](AboutUninstallSection::Completion done) {
      ++attempts;
      done(outcome);
    });
    RecordingAlertPresenter answers(1);
    AboutUninstallSection section(SettingsPopoutCardID::removeQuillora);
    section.uninstallButton()->click();
    // The guide window holds a fresh, unticked confirmation; "Continue to uninstall" calls on.
    auto state = section.lastSessionState();
    QVERIFY(state);
    QVERIFY(!state->understandCannotUndo());
    GuideWindowController* guide = GuideWindowController::openControllers().value(GuideWindowID::aboutUninstall);
    QVERIFY(guide);
    QCOMPARE(guide->session().aboutUninstallState(), state);
    state->onContinue();
    QTRY_COMPARE(attempts, 1);
    QCOMPARE(answers.titles(), alerts);
    if (alerts.size() == 3)
      QCOMPARE(answers.alerts.last().message,
               QStringLiteral("Authentication could not be completed. Quillora was not uninstalled."));
    QCOMPARE(section.uninstallButton()->isEnabled(), enabledAfter);
    AboutUninstallSection::setUninstallOperation({});
  }

  void uninstallCancelInAnAlertChangesNothing() {
    TabPagesRig rig;
    int attempts = 0;
    AboutUninstallSection::setUninstallOperation([&](AboutUninstallSection::Completion) { ++attempts; });
    RecordingAlertPresenter cancel(0);
    AboutUninstallSection section(std::nullopt);
    section.uninstallButton()->click();
    section.lastSessionState()->onContinue();
    QTRY_COMPARE(cancel.alerts.size(), 1);
    QTest::qWait(20);
    QCOMPARE(attempts, 0);
    QVERIFY(section.uninstallButton()->isEnabled());
    AboutUninstallSection::setUninstallOperation({});
  }

  void licenceDetailsOpenOneWindow() {
    TabPagesRig rig;
    OpenSourceLicensesSection section;
    section.detailsButton()->click();
    QWidget* first = GuideWindowController::windowFor(GuideWindowID::openSourceLicenses);
    QVERIFY(first);
    section.detailsButton()->click();
    QCOMPARE(GuideWindowController::windowFor(GuideWindowID::openSourceLicenses), first);
    QCOMPARE(GuideWindowController::openControllers().size(), 1);
    // The card names every component the window lists.
    QStringList texts;
    for (QLabel* label : section.findChildren<QLabel*>()) texts << label->text();
    const QString shown = texts.join(QLatin1Char(' '));
    QVERIFY(ThirdPartyLicences::components().size() > 4);
    for (const ThirdPartyComponent& component : ThirdPartyLicences::components())
      QVERIFY2(shown.contains(component.name.section(QStringLiteral(" ("), 0, 0)), qPrintable(component.name + " / " + shown));
    // Every recording is encoded by one of these two.
    QVERIFY2(shown.contains(QStringLiteral("x264")) && shown.contains(QStringLiteral("x265")), qPrintable(shown));
  }
};

QUILLORA_TEST_MAIN(TabPagesViewsTest)
#include "test_tab_pages_views.moc"
