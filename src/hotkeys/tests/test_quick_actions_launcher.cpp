// The Quick Actions launcher: which rows it lists, how they read, and how a row runs.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkey_test_fixture.h"

#include "hotkeys/quick_actions_launcher.h"
#include "hotkeys/views/quick_actions_launcher_rows.h"
#include "hotkeys/views/quick_actions_launcher_window.h"
#include "platform/testing/test_environment.h"
#include "ui/kit/views/tools_section_header.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_root.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

namespace {

QStringList actionsOf(const QuickActionsSectionList& sections) {
  QStringList out;
  for (const auto& [section, entries] : sections)
    for (const auto& e : entries) out.append(QuickActionsLauncher::sectionName(section) + QLatin1Char(':') + e.action);
  return out;
}

QStringList sectionNames(const QuickActionsSectionList& sections) {
  QStringList out;
  for (const auto& s : sections) out.append(QuickActionsLauncher::sectionName(s.first));
  return out;
}

}  // namespace

class QuickActionsLauncherTest : public QObject {
  Q_OBJECT

 private slots:
  void singleDisplayListsTheAvailableActionsWithoutMultiDisplayRows() {
    HotkeySettings s;
    s.displayMode = [] { return QStringLiteral("single"); };
    const auto sections = QuickActionsLauncher::sections(s);
    QCOMPARE(sectionNames(sections), (QStringList{"Screenshot", "Recording", "Camera", "General", "Tools"}));
    QCOMPARE(actionsOf(sections),
             (QStringList{"Screenshot:screenshot_selection", "Screenshot:screenshot_fullscreen", "Screenshot:screenshot_window",
                          "Screenshot:web_capture", "Screenshot:web_capture_new_window", "Recording:recording_toggle",
                          "Recording:recording_pause_toggle", "Recording:show_microphone_status",
                          "Camera:camera_toggle", "General:cancel_selection", "Tools:show_archiver",
                          "Tools:toggle_magnifier", "Tools:show_magnifier_controls", "Tools:magnifier_zoom_in",
                          "Tools:magnifier_zoom_out", "Tools:magnifier_toggle_focus_mode",
                          "Tools:magnifier_toggle_freeze"}));
  }

  void settingsChangeTheRows() {
    HotkeySettings s;
    s.webCaptureNetworkEnabled = [] { return false; };
    s.hasParkedCards = [] { return true; };
    s.showSettingsWindowsManagerOnSettingsSections = [] { return true; };  // listed by the index, hidden here
    s.recordingTarget = [] { return QStringLiteral("webRecording"); };
    const QStringList rows = actionsOf(QuickActionsLauncher::sections(s));
    QVERIFY(rows.contains(QStringLiteral("Multi-Display:capture_all_displays")));
    QVERIFY(rows.contains(QStringLiteral("Screenshot:screenshot_current_display")));
    QVERIFY(!rows.contains(QStringLiteral("Screenshot:web_capture")));
    QVERIFY(!rows.contains(QStringLiteral("Screenshot:web_capture_new_window")));
    QVERIFY(rows.contains(QStringLiteral("General:show_parked_settings_cards")));
    QVERIFY(rows.contains(QStringLiteral("Recording:web_recording_new_window")));
    QVERIFY(!rows.contains(QStringLiteral("Recording:recording_pause_toggle")));
    QVERIFY(!rows.contains(QStringLiteral("Camera:camera_toggle")));
    for (const QString& hidden : QuickActionsLauncher::hiddenActionIDs())
      for (const QString& row : rows) QVERIFY(!row.endsWith(QLatin1Char(':') + hidden));

    HotkeySettings off;
    off.isScreenRecordingEnabled = [] { return false; };
    QVERIFY(!sectionNames(QuickActionsLauncher::sections(off)).contains(QStringLiteral("Recording")));
    QCOMPARE(QuickActionsLauncher::sectionNamed(QStringLiteral("Multi-Display")),
             std::optional<QuickActionsSection>(QuickActionsSection::multiDisplay));
    QCOMPARE(QuickActionsLauncher::sectionNamed(QStringLiteral("multi-display")), std::nullopt);
  }

  void rowsFollowTheRecordingState() {
    HotkeyFixture f;
    auto& m = f.make();
    HotkeySettings s;
    const HotkeysTabSearchEntry recording{QStringLiteral("recording_toggle"), QStringLiteral("Toggle Screen Recording"), {}, {}, {}, {}};
    QCOMPARE(QuickActionsLauncher::rowTitle(recording, s, false), QStringLiteral("Toggle Screen Recording"));
    QCOMPARE(QuickActionsLauncher::rowTitle(recording, s, true), QStringLiteral("Stop Screen Recording"));
    s.recordingEngine = [] { return QStringLiteral("cameracore"); };
    QCOMPARE(QuickActionsLauncher::rowTitle(recording, s, true), QStringLiteral("Stop CameraCore Recording"));
    QCOMPARE(QuickActionsLauncher::symbolName(QStringLiteral("recording_toggle"), true), QStringLiteral("stop.circle.fill"));
    QCOMPARE(QuickActionsLauncher::symbolName(QStringLiteral("show_parked_settings_cards"), false), QStringLiteral("bolt.circle"));

    QVERIFY(!QuickActionsLauncher::isBlocked(QStringLiteral("capture_all_displays"), m));
    f.targets.yes.insert(QStringLiteral("isScreenshotBlocked"));
    QVERIFY(QuickActionsLauncher::isBlocked(QStringLiteral("capture_all_displays"), m));
    QVERIFY(QuickActionsLauncher::isBlocked(QStringLiteral("web_capture"), m));
    QVERIFY(!QuickActionsLauncher::isBlocked(QStringLiteral("recording_toggle"), m));

    QCOMPARE(QuickActionsLauncher::shortcutText(m, QStringLiteral("show_parked_settings_cards")),
             QStringLiteral("No shortcut assigned"));
    QCOMPARE(QuickActionsLauncher::shortcutText(m, QStringLiteral("screenshot_selection")), QStringLiteral("Shift+Super+4"));
  }

  void capturesClearTheScreenFirstOthersRunAtOnce() {
    HotkeyFixture f;
    auto& m = f.make();
    int dismissed = 0;
    QuickActionsLauncher::runAction(QStringLiteral("screenshot_selection"), m, f.scheduler, [&] { ++dismissed; });
    QCOMPARE(dismissed, 1);
    f.scheduler.advance(119);
    QVERIFY(f.targets.calls.isEmpty());
    f.scheduler.advance(1);
    QCOMPARE(f.targets.calls, QStringList{QStringLiteral("takeScreenshot:selection")});
    QuickActionsLauncher::runAction(QStringLiteral("screenshot_fullscreen"), m, f.scheduler, [&] { ++dismissed; });
    QCOMPARE(dismissed, 1);
    QCOMPARE(f.targets.calls.last(), QStringLiteral("takeScreenshot:full"));
  }

  void oneWindowWithItsRowsAndRememberedFrame() {
    TestEnvironment::IsolatedHome home;
    HotkeyFixture f;
    auto& m = f.make();
    UserDefaults::standard().set(QStringLiteral("QuickActionsLauncherWindowFrame"), QStringLiteral("{{10, 10}, {359, 600}}"));
    auto* first = QuickActionsLauncherWindow::show(m);
    QCOMPARE(QuickActionsLauncherWindow::show(m), first);
    QCOMPARE(first->size(), QSize(420, 480));  // the too-narrow frame was ignored
    QVERIFY(first->findChild<QuickActionsRow*>(QStringLiteral("screenshot_selection")));
    QVERIFY(!first->findChild<QuickActionsRow*>(QStringLiteral("show_settings")));
    // A row is a button of its own: focused by Tab, run by Return like a click.
    QTest::qWait(20);  // the refreshes the settings queued are done
    QPointer<QuickActionsRow> row = first->findChild<QuickActionsRow*>(QStringLiteral("cancel_selection"));
    QVERIFY(row && row->isVisible());
    QCOMPARE(row->focusPolicy(), Qt::StrongFocus);
    QSignalSpy clicked(row.data(), &QAbstractButton::clicked);
    QTest::keyClick(row, Qt::Key_Return);
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(row->accessibleName(), QStringLiteral("Cancel Selection. Shortcut: Super+."));
    first->setPinned(true);
    QVERIFY(first->windowFlags() & Qt::WindowStaysOnTopHint);
    first->close();
    QTRY_VERIFY(!QuickActionsLauncherWindow::current());
    QVERIFY(UserDefaults::standard().stringValue(QStringLiteral("QuickActionsLauncherWindowFrame")).has_value());
  }

  // At its default size in each of the seven themes: every row shows its symbol on a circle of
  // its section's colour, and the texts (titles, shortcuts, section headers) read at 4.5:1 on
  // what is behind them. The grabs (the window, and all of its rows) are kept in
  // quick-actions-renders/ to look at.
  void everyThemeShowsTheSectionColoursReadably() {
    TestEnvironment::IsolatedHome home;
    HotkeyFixture f;
    HotkeyManager& m = f.make();
    QuickActionsLauncherWindow* window = QuickActionsLauncherWindow::show(m);
    QCOMPARE(window->size(), QSize(420, 480));
    QWidget* content = window->findChild<QScrollArea*>()->widget();
    QDir().mkpath(QStringLiteral("quick-actions-renders"));
    for (const QuilloraUITheme theme : QuilloraUIThemes::allCases()) {
      const QString name = QuilloraUIThemes::rawValue(theme);
      ThemedRoot::of(window)->applyUITheme(theme);
      QTest::qWait(20);  // widgets added to a shown window appear, and lay out, in the next turns
      window->grab().toImage().save(QStringLiteral("quick-actions-renders/%1.png").arg(name));
      const QImage grab = content->grab().toImage();
      grab.save(QStringLiteral("quick-actions-renders/%1-rows.png").arg(name));
      auto at = [&](const QWidget* widget, QPoint point) {
        return grab.pixelColor(widget->mapTo(content, point) * grab.devicePixelRatio());
      };
      auto readable = [&](const QLabel* label, const QColor& behind) {
        const double ratio = ThemePaint::contrastRatio(label->palette().color(QPalette::WindowText), behind);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: “%2” at %3:1").arg(name, label->text()).arg(ratio)));
      };
      const QList<QuickActionsRow*> rows = content->findChildren<QuickActionsRow*>();
      QVERIFY(rows.size() >= 17);
      for (const QuickActionsRow* row : rows) {
        QVERIFY2(ThemeSymbol::exists(row->content().symbol), qPrintable(row->content().symbol));
        // Between the padding and the circle's edge: the circle's tint over the row's background.
        const int middle = row->height() / 2;
        const QColor behind = at(row, QPoint(6, middle));
        const QColor expected = ThemePaint::composited(row->content().colour, behind, 0.18);
        const QColor shown = at(row, QPoint(14 + 3, middle));
        QVERIFY2(std::abs(shown.red() - expected.red()) + std::abs(shown.green() - expected.green()) +
                         std::abs(shown.blue() - expected.blue()) <= 24,
                 qPrintable(QStringLiteral("%1 %2: %3, expected %4").arg(name, row->objectName(), shown.name(), expected.name())));
        for (const QLabel* label : row->findChildren<QLabel*>()) readable(label, behind);
      }
      const QList<ToolsSectionHeader*> headers = content->findChildren<ToolsSectionHeader*>();
      QCOMPARE(headers.size(), 6);
      for (const ToolsSectionHeader* header : headers) readable(header, at(header, QPoint(1, 1)));
    }
    window->close();
  }
};

QUILLORA_TEST_MAIN(QuickActionsLauncherTest)
#include "test_quick_actions_launcher.moc"
