// The all-displays audio menu with the session's two monitors (M-1 primary, M-2 to its right).
#include "platform/testing/test_registry.h"

#include "platform/testing/test_environment.h"
#include "fixtures/toolkit_fixture.h"
#include "ui/windows/tests/fixtures/x_session_tools.h"
#include "tools/floating_toolkit/views/all_displays_audio_toolbar_menu.h"

#include <QGuiApplication>
#include <QMenu>
#include <QTest>

namespace {

QStringList audioMenuTitles(const QMenu* menu) {
  QStringList titles;
  for (QAction* action : menu->actions()) titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
  return titles;
}

QList<QAction*> displayItems(const QMenu* menu) {
  QList<QAction*> items;
  for (QAction* action : menu->actions())
    if (action->data().isValid()) items << action;
  return items;
}

// Puts the second monitor back whatever the test's outcome.
struct AudioMenuMonitorRemoval {
  AudioMenuMonitorRemoval() { XSessionTools::run("/usr/bin/xrandr", {"--delmonitor", "M-2"}); }
  ~AudioMenuMonitorRemoval() {
    XSessionTools::run("/usr/bin/xrandr", {"--setmonitor", "M-2", "1920/508x1080/286+1920+0", "none"});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, 10000);
  }
};

}  // namespace

class AllDisplaysAudioToolbarMenuSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void choosesTheFileThatCarriesTheAudio() {
    ToolkitFixture f;
    int guides = 0;
    f.settings.setAllDisplaysDuplicateAudioToAllFiles(true);
    AllDisplaysAudioToolbarMenu menu(f.settings, [&guides] { ++guides; }, f.scheduler);
    QTRY_VERIFY(!menu.isLoading());
    QCOMPARE(menu.caption(), QStringLiteral("Every file"));
    QCOMPARE(menu.accessibleName(), QStringLiteral("All-displays audio: same audio on every file"));
    QCOMPARE(audioMenuTitles(menu.itemsMenu()), (QStringList{"1 file", "Every file", "—", "All Displays guide…"}));
    menu.itemsMenu()->actions().last()->trigger();
    f.scheduler.runPending();
    QCOMPARE(guides, 1);

    menu.itemsMenu()->actions().first()->trigger();
    f.scheduler.runPending();
    QVERIFY(!f.settings.allDisplaysDuplicateAudioToAllFiles());
    QList<QAction*> displays = displayItems(menu.itemsMenu());
    QCOMPARE(displays.size(), 2);
    QVERIFY(displays.at(0)->isChecked());  // the primary display carries the audio by default
    QVERIFY(!displays.at(1)->isChecked());
    QVERIFY(menu.caption().startsWith(QStringLiteral("1 file · ")));

    const quint32 second = displays.at(1)->data().toUInt();
    displays.at(1)->trigger();
    f.scheduler.runPending();
    QCOMPARE(f.settings.allDisplaysAudioDisplayID(), std::optional<quint32>(second));
    displays = displayItems(menu.itemsMenu());
    QVERIFY(displays.at(1)->isChecked());
    displays.at(0)->trigger();
    f.scheduler.runPending();
    QVERIFY(!f.settings.allDisplaysAudioDisplayID());
  }

  void screenChangesReloadTheList() {
    ToolkitFixture f;
    AllDisplaysAudioToolbarMenu menu(f.settings, [] {}, f.scheduler);
    QTRY_COMPARE(menu.displays().size(), 2);
    {
      AudioMenuMonitorRemoval removal;
      QTRY_COMPARE_WITH_TIMEOUT(menu.displays().size(), 1, 10000);
      QCOMPARE(displayItems(menu.itemsMenu()).size(), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(menu.displays().size(), 2, 10000);
  }
};

QUILLORA_TEST_MAIN(AllDisplaysAudioToolbarMenuSessionTest)
#include "test_all_displays_audio_toolbar_menu_session.moc"
