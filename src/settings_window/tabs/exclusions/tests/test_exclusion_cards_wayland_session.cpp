// The exclusion cards on a Wayland desktop, which takes every picture and recording itself and
// leaves no other application's window out of it: the lists are shown disabled, under the reason.
#include "platform/testing/test_registry.h"

#include "exclusion_test_support.h"
#include "platform/testing/test_environment.h"
#include "settings_window/tabs/exclusions/views/exclusion_cards.h"
#include "settings_window/tabs/exclusions/views/recording_exclusion_manager.h"
#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"
#include "ui/controls/views/settings_text.h"

#include <QTest>

class ExclusionCardsWaylandSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void theListsThatCannotBeKeptAreDisabledWithTheReason() {
    ExclusionTestRig rig;
    SettingsPopoutApplicationExclusionsCard applications(*rig.settings);
    QVERIFY(applications.editor());
    QVERIFY(!applications.editor()->isEnabled());
    auto* reason = applications.findChild<SettingsText*>(QStringLiteral("desktopExclusionLimit"));
    QVERIFY(reason);
    QVERIFY2(reason->text().contains(QStringLiteral("cannot leave other applications' windows out of screenshots")),
             qPrintable(reason->text()));

    SettingsPopoutRecordingExclusionsCard recordings(*rig.settings, *rig.manager);
    QVERIFY(recordings.editor());
    QVERIFY(!recordings.editor()->isEnabled());
    reason = recordings.findChild<SettingsText*>(QStringLiteral("desktopExclusionLimit"));
    QVERIFY(reason);
    QVERIFY2(reason->text().contains(QStringLiteral("out of recordings")), qPrintable(reason->text()));
  }
};

QUILLORA_TEST_MAIN(ExclusionCardsWaylandSessionTest)
#include "test_exclusion_cards_wayland_session.moc"
