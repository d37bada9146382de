// Start-up of the pages: the settings window builds them for their tabs (and hands the other tabs
// to the factory installed before), the card windows build their cards, and "Remove Quillora"
// reaches the installed uninstall operation.
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_registry.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/tabs/pages/views/quit_protection_section.h"
#include "settings_window/tabs/pages/views/tab_pages_startup.h"
#include "settings_window/window/settings_window_view.h"
#include "fixtures/tab_pages_rig.h"
#include "ui/theme/views/themed_buttons.h"

#include <QLabel>
#include <QTest>

class TabPagesStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void pagesAndCardsAreInstalled() {
    TabPagesRig rig;
    const SettingsWindowView::TabContentFactory before = SettingsWindowView::tabContentFactory();
    SettingsWindowView::setTabContentFactory([](SettingsTab tab, AppSettings&) -> QWidget* {
      auto* page = new QLabel;
      page->setObjectName(QStringLiteral("earlier:") + settingsTabRawValue(tab));
      return page;
    });
    int uninstalls = 0;
    SettingsCardSliceWindows cardWindows(*rig.settings);
    TabPagesStartup::install(*rig.settings, *rig.recording, rig.center, cardWindows,
                             [&](AboutUninstallSection::Completion done) {
                               ++uninstalls;
                               done(UninstallOutcome::cancelled);
                             });

    {
      SettingsWindowView window(SettingsTab::screenshots, *rig.settings, rig.center);
      const QList<std::pair<SettingsTab, QString>> pages{
          {SettingsTab::screenshots, "ScreenshotsTabView"},   {SettingsTab::saveLocation, "SaveLocationTabView"},
          {SettingsTab::appearance, "AppearanceTabView"},     {SettingsTab::notifications, "NotificationsTabView"},
          {SettingsTab::recording, "earlier:recording"},      {SettingsTab::hotkeys, "earlier:hotkeys"},
          {SettingsTab::support, "earlier:support"}};
      for (const auto& [tab, name] : pages) QCOMPARE(window.page(tab)->objectName(), name);
    }
    // Without an earlier Support page, Support shows removal and the licences.
    SettingsWindowView::setTabContentFactory({});
    TabPagesStartup::install(*rig.settings, *rig.recording, rig.center, cardWindows,
                             [&](AboutUninstallSection::Completion done) {
                               ++uninstalls;
                               done(UninstallOutcome::cancelled);
                             });
    {
      SettingsWindowView window(SettingsTab::support, *rig.settings, rig.center);
      QWidget* support = window.page(SettingsTab::support);
      QCOMPARE(support->objectName(), QStringLiteral("SupportTabView"));
      QVERIFY(support->findChild<QWidget*>("aboutUninstallSection"));
      QVERIFY(support->findChild<QWidget*>("openSourceLicensesSection"));
      // The last step of the flow runs the installed operation.
      RecordingAlertPresenter answers(1);
      auto* section = support->findChild<AboutUninstallSection*>();
      section->startUninstall();
      QCOMPARE(uninstalls, 1);
      QVERIFY(section->uninstallButton()->isEnabled());
    }

    using ID = SettingsPopoutCardID;
    for (ID id : {ID::fileFormat, ID::recordingsAndScreenshots, ID::recentCaptures, ID::interfaceTheme,
                  ID::inAppBrowserTheme, ID::colorVision, ID::menuBarIcon, ID::windowHighlight,
                  ID::appBehaviorAndNotifications, ID::quitProtection, ID::removeQuillora, ID::supportOpenSourceLicenses,
                  ID::toolMagnifier, ID::toolMediaStudio, ID::toolTextToSpeech})
      QVERIFY2(cardWindows.hasCard(id), qPrintable(SettingsPopoutCardIDs::rawValue(id)));
    std::unique_ptr<QWidget> quitCard(SettingsSliceCardContent::buildCardView(ID::quitProtection));
    QVERIFY(qobject_cast<NotificationsTabQuitProtectionSection*>(quitCard.get()));

    SettingsWindowView::setTabContentFactory(before);
    AboutUninstallSection::setUninstallOperation({});
  }
};

QUILLORA_TEST_MAIN(TabPagesStartupTest)
#include "test_tab_pages_startup.moc"
