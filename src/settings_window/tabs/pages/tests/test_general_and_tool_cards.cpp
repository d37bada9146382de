#include "platform/testing/test_registry.h"
#include "settings_window/tabs/pages/views/app_behavior_sections.h"

#include "ui/controls/views/collapsible_professional_section.h"
#include "ui/controls/views/settings_sheet_opener_row.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "settings_window/tabs/pages/views/about_uninstall_section.h"
#include "settings_window/tabs/pages/views/tab_pages.h"
#include "fixtures/tab_pages_rig.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/modern_group_box_header_row.h"
#include "ui/theme/views/settings_card_host.h"

#include <QTest>
#include <QVBoxLayout>

namespace {
bool shownIn(const QWidget* root, const char* name) {
  const QWidget* widget = root->findChild<QWidget*>(QString::fromLatin1(name));
  return widget && widget->isVisibleTo(root);
}
}  // namespace

// The General card's browser rows follow the network settings; the tool and removal cards stand
// alone in a card window.
class GeneralAndToolCardsTest : public QObject {
  Q_OBJECT

 private slots:
  void browserRowsFollowNetworkAccess() {
    TabPagesRig rig;
    rig.settings->setWebCaptureNetworkEnabled(false);
    rig.settings->setWebRecordingNetworkEnabled(false);
    QWidget* content = SettingsPopoutAppBehaviorAndNotificationsCard::makeInternetAccessContent(*rig.settings);
    QVERIFY(!shownIn(content, "openWebCaptureSettings"));
    QVERIFY(shownIn(content, "openBrowserWindowsAndTabs"));
    auto* restore = content->findChild<SettingsToggleRow*>(QStringLiteral("webRecordingRestoreRow"));
    QVERIFY(!restore->isEnabled());
    QVERIFY(shownIn(content, "webRecordingRestoreHint"));
    rig.settings->setWebCaptureNetworkEnabled(true);
    rig.settings->setWebRecordingNetworkEnabled(true);
    QVERIFY(shownIn(content, "openWebCaptureSettings"));
    QVERIFY(restore->isEnabled());
    QVERIFY(!shownIn(content, "webRecordingRestoreHint"));
    delete content;
  }

  void toolsSectionOffersBothToolkitRows() {
    TabPagesRig rig;
    QWidget* content = SettingsPopoutAppBehaviorAndNotificationsCard::makeQuilloraToolsContent(*rig.settings);
    QVERIFY(content->findChild<QWidget*>(QStringLiteral("generalMagnifierToolkitRow")));
    QVERIFY(content->findChild<QWidget*>(QStringLiteral("generalTextToSpeechToolkitRow")));
    QVERIFY(content->findChild<QWidget*>(QStringLiteral("generalOpenMagnifierControls")));
    delete content;
  }

  void toolCardParksFromItsSliceOnly_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("parks");
    QTest::newRow("slice window") << int(SettingsCardPopoutHostMode::sliceDocked) << true;
    QTest::newRow("parked panel") << int(SettingsCardPopoutHostMode::undockedCompanion) << false;
  }
  void toolCardParksFromItsSliceOnly() {
    QFETCH(int, mode);
    QFETCH(bool, parks);
    TabPagesRig rig;
    QWidget host;
    SettingsCardHost::setHostMode(&host, SettingsCardPopoutHostMode(mode));
    auto* column = new QVBoxLayout(&host);
    auto* card = static_cast<ModernGroupBox*>(TabPagesCards::makeToolCard(SettingsPopoutCardID::toolMagnifier, *rig.settings));
    column->addWidget(card);
    host.resize(480, 400);
    host.show();
    QTRY_COMPARE(card->headerRow()->parkButton()->isVisible(), parks);
    if (parks) QCOMPARE(card->headerRow()->parkButton()->toolTip(), QStringLiteral("Park this card on the display"));
  }

  void reopenedRemovalCardStartsAtRest() {
    TabPagesRig rig;
    AboutUninstallSection::setUninstallOperation([](AboutUninstallSection::Completion) {});
    {
      std::unique_ptr<QWidget> first(TabPagesCards::makeRemoveQuilloraCard());
      auto* section = static_cast<AboutUninstallSection*>(first.get());
      section->uninstallButton()->click();
      QVERIFY(section->lastSessionState());
    }
    std::unique_ptr<QWidget> again(TabPagesCards::makeRemoveQuilloraCard());
    auto* section = static_cast<AboutUninstallSection*>(again.get());
    QVERIFY(!section->lastSessionState());
    QVERIFY(section->uninstallButton()->isEnabled());
    AboutUninstallSection::setUninstallOperation({});
  }
};

QUILLORA_TEST_MAIN(GeneralAndToolCardsTest)
#include "test_general_and_tool_cards.moc"
