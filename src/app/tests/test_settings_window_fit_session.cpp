// The settings window as a user meets it after a first few captures (a screenshot, a recording
// and a web capture, with the in-app browser's internet access on): every tab at the window's
// default (and minimum) size and every card in its own window at its default size, in each of
// the seven interface themes switched live: nothing scrolls sideways, no text is cut (nor a line
// of a recent-captures row), text and placeholders stand out from what is behind them (titles
// and placeholders at 7:1 under high contrast), and every symbol drawn exists.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "history/log_manager.h"
#include "history/web_capture_history_store.h"
#include "web/capture/web_capture_output_folder.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/scaled_test_child.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/cards/views/custom_hotkey_row.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/window/settings_window_frame.h"
#include "settings_window/window/settings_window_view.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/modern_group_box_header_row.h"

#include <QElapsedTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

namespace {

// A picture busy enough to make a real thumbnail and file size.
QImage seedPicture(QColor tint) {
  QImage image(640, 400, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 3) % 256, tint.blue()));
  return image;
}

// Where the pictures go when QUILLORA_FIT_GRABS names a folder (to look at them).
QString grabPrefix(const QString& theme, const QString& what) {
  const QString dir = qEnvironmentVariable("QUILLORA_FIT_GRABS");
  if (dir.isEmpty()) return {};
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + theme + QLatin1Char('-') + what;
}

}  // namespace

class SettingsWindowFitSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_log = std::make_unique<LogCapture>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    m_hooks.prepareRecordingOutputAccess();
    m_hooks.prepareWebCaptureOutputAccess();
    seedCaptures();
  }
  void cleanupTestCase() {
    if (QWidget* window = MenuBarManager::shared().settingsWindow()) window->close();
    FitProbe::settle(200);
    m_log.reset();
    m_home.reset();
  }

  // Opened in the theme Quillora started with (here Folio, which spaces the titles' letters), not
  // one switched to while it was open: every card's title shows whole on every tab
  // ("Application", "Updates", "Display Setup" ...), at the scales 1, 1.5 and 2. First, so that
  // the window is made in that theme.
  void everyCardTitleShowsWholeInTheThemeItOpenedIn_data() {
    QTest::addColumn<QString>("scale");
    for (const char* scale : {"1", "1.5", "2"}) QTest::newRow(scale) << QString::fromLatin1(scale);
  }
  void everyCardTitleShowsWholeInTheThemeItOpenedIn() {
    QFETCH(QString, scale);
    QUILLORA_RUN_AT_SCALE("test_settings_window_fit_session", scale);
    AppSettings::shared().setUiTheme(QuilloraUITheme::folio);
    QStringList problems;
    QStringList seen;
    for (const auto& [tab, name] : FitProbe::windowTabs()) {
      MenuBarManager::shared().openSettingsWindow(tab);
      QWidget* window = MenuBarManager::shared().settingsWindow();
      QVERIFY(window);
      QVERIFY(QTest::qWaitForWindowExposed(window));
      FitProbe::settle(300);
      for (GroupBoxTitle* title : window->findChildren<GroupBoxTitle*>()) {
        if (!title->isVisibleTo(window) || title->text().isEmpty()) continue;
        seen << title->text();
        if (title->width() + 1 < title->sizeHint().width())
          problems << QStringLiteral("%1 tab: “%2” needs %3 px, has %4")
                          .arg(name, title->text())
                          .arg(title->sizeHint().width())
                          .arg(title->width());
      }
    }
    for (const QString& title : {QStringLiteral("Application"), QStringLiteral("Updates"), QStringLiteral("Display Setup")})
      if (!seen.contains(title)) problems << QStringLiteral("no card titled “%1” was shown").arg(title);
    for (const QString& problem : std::as_const(problems)) qInfo().noquote() << scale << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // A shortcut's name takes one line where its row has the room, two at the least, and is never
  // cut: in the Keyboard Shortcuts tab and in each shortcut card's window at its default and its
  // minimum size.
  void everyShortcutNameTakesOneLineWhereItFits_data() { FitProbe::addThemeRows(); }
  void everyShortcutNameTakesOneLineWhereItFits() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    QStringList problems;
    int names = 0;
    // What is wrong with the names in `window` now.
    auto namesIn = [&](QWidget* window, const QString& where, int* count) {
      QStringList found;
      for (CustomHotkeyRow* row : window->findChildren<CustomHotkeyRow*>()) {
        if (!row->isVisibleTo(window)) continue;
        auto* title = row->findChild<QLabel*>(QStringLiteral("hotkeyRowTitle"));
        auto* description = row->findChild<QLabel*>(QStringLiteral("hotkeyRowDescription"));
        if (!title || !description) {
          found << where + QStringLiteral(": a row without its name or description");
          continue;
        }
        ++*count;
        // The description spans the row's text column: the name's room, less its information button.
        int room = description->width();
        for (QWidget* info : row->findChildren<QWidget*>())
          if (info->inherits("QToolButton") && info->isVisibleTo(row)) room -= info->width() + 4;
        const QFontMetrics fm(title->font());
        const QRect set = fm.boundingRect(QRect(0, 0, title->contentsRect().width(), 4000), Qt::TextWordWrap,
                                          title->text());
        const int lines = qRound(set.height() / double(fm.lineSpacing()));
        const int allowed = fm.horizontalAdvance(title->text()) + 2 <= room ? 1 : 2;
        if (lines > allowed)
          found << QStringLiteral("%1: \"%2\" on %3 lines, %4 px wide with %5 px of room")
                       .arg(where, title->text())
                       .arg(lines)
                       .arg(title->width())
                       .arg(room);
        if (const QString cut = FitProbe::labelFit(title); !cut.isEmpty())
          found << QStringLiteral("%1: \"%2\" %3").arg(where, title->text(), cut);
      }
      return found;
    };
    // A theme switched live lays the page out again over a moment (its rows are rebuilt, so for a
    // while there may be none): the names are read once it rests with its rows in place.
    auto check = [&](QWidget* window, const QString& where) {
      QStringList found;
      for (int attempt = 0; attempt < 15; ++attempt) {
        FitProbe::settle(200);
        int count = 0;
        found = namesIn(window, where, &count);
        if ((found.isEmpty() && count > 0) || attempt == 14) {
          names += count;
          break;
        }
      }
      problems << found;
      if (const QString grab = grabPrefix(theme, QStringLiteral("names ") + where); !grab.isEmpty())
        window->grab().save(grab + QStringLiteral(".png"));
    };

    MenuBarManager::shared().openSettingsWindow(SettingsTab::hotkeys);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QCOMPARE(window->size(), SettingsWindowFrame::defaultSize);
    check(window, QStringLiteral("Keyboard Shortcuts tab"));
    const int inTab = names;
    QVERIFY2(inTab >= 20, qPrintable(QString::number(inTab)));

    SettingsCardSliceWindows& cards = SettingsCardSliceWindows::shared();
    for (SettingsPopoutCardID id : SettingsPopoutCardIDs::allCases()) {
      if (SettingsPopoutCardIDs::settingsTab(id) != SettingsTab::hotkeys || !cards.hasCard(id) || !cards.mayOpen(id))
        continue;
      cards.show(id);
      FitProbe::settle(200);
      QWidget* cardWindow = cards.windowFor(SettingsPopoutCardIDs::rawValue(id));
      if (!cardWindow) continue;
      const QString raw = SettingsPopoutCardIDs::rawValue(id);
      check(cardWindow, raw + QStringLiteral(" window"));
      cardWindow->resize(SettingsPopoutCardIDs::minimumWindowSize(id));
      QTRY_COMPARE(cardWindow->size(), SettingsPopoutCardIDs::minimumWindowSize(id));
      check(cardWindow, raw + QStringLiteral(" window at its minimum size"));
      // The window remembers its size: it is left as the next opening expects to find it.
      cardWindow->resize(SettingsPopoutCardIDs::defaultWindowSize(id));
      QTRY_COMPARE(cardWindow->size(), SettingsPopoutCardIDs::defaultWindowSize(id));
      cardWindow->close();
      FitProbe::settle(50);
    }
    QVERIFY2(names >= 3 * inTab, qPrintable(QStringLiteral("%1 names in the tab, %2 in all").arg(inTab).arg(names)));
    for (const QString& problem : std::as_const(problems)) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + QStringLiteral(" problems:\n") +
                                            problems.join(QLatin1Char('\n'))));
  }

  void everyTabAndCardFitsAndReads_data() {
    FitProbe::addThemeRows();
  }
  void everyTabAndCardFitsAndReads() {
    QFETCH(QString, theme);
    AppSettings& settings = AppSettings::shared();
    // Switched live: the open window and its pages follow.
    settings.setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double headerContrast = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    QStringList problems;

    MenuBarManager::shared().openSettingsWindow(SettingsTab::screenshots);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    FitProbe::settle(300);
    QCOMPARE(window->size(), SettingsWindowFrame::defaultSize);
    for (const auto& [tab, name] : FitProbe::windowTabs()) {
      MenuBarManager::shared().openSettingsWindow(tab);
      FitProbe::settle(250);
      if (tab == SettingsTab::saveLocation) {
        // The three captures are listed before the page is looked at.
        const QList<CaptureHistoryListView*> lists = window->findChildren<CaptureHistoryListView*>();
        QVERIFY(!lists.isEmpty());
        QTRY_COMPARE(lists.first()->listView()->model()->rowCount(), 3);
        FitProbe::settle(250);
      }
      // A page switched to a new theme lays its wrapped texts out over a few turns of the event
      // loop, later on a loaded machine: a fault is one that is still there once it has settled.
      QStringList found = FitProbe::inspect(window, headerContrast, grabPrefix(theme, name));
      QElapsedTimer settling;
      settling.start();
      while (!found.isEmpty() && settling.elapsed() < 3000) {
        FitProbe::settle(250);
        found = FitProbe::inspect(window, headerContrast, grabPrefix(theme, name));
      }
      for (const QString& problem : std::as_const(found)) problems << QStringLiteral("%1 tab: %2").arg(name, problem);
    }

    SettingsCardSliceWindows& cards = SettingsCardSliceWindows::shared();
    for (SettingsPopoutCardID id : SettingsPopoutCardIDs::allCases()) {
      if (!cards.hasCard(id) || !cards.mayOpen(id)) continue;
      cards.show(id);
      FitProbe::settle(200);
      QWidget* cardWindow = cards.windowFor(SettingsPopoutCardIDs::rawValue(id));
      if (!cardWindow) continue;
      const QString raw = SettingsPopoutCardIDs::rawValue(id);
      if (cardWindow->size() != SettingsPopoutCardIDs::defaultWindowSize(id))
        problems << QStringLiteral("%1 window: %2 x %3, not its default size").arg(raw).arg(cardWindow->width()).arg(cardWindow->height());
      for (const QString& problem : FitProbe::inspect(cardWindow, headerContrast, grabPrefix(theme, raw)))
        problems << QStringLiteral("%1 window: %2").arg(raw, problem);
      cardWindow->close();
      FitProbe::settle(50);
    }

    // One line each: QtTest shortens a long failure message.
    for (const QString& problem : std::as_const(problems)) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + QStringLiteral(" problems:\n") +
                                            problems.join(QLatin1Char('\n'))));
    QVERIFY2(ThemeSymbol::unresolvedNames().isEmpty(),
             qPrintable(QStringLiteral("symbols drawn without a drawing: ") +
                        ThemeSymbol::unresolvedNames().join(QStringLiteral(", "))));
    QVERIFY(!m_log->contains(QStringLiteral("is not in the icon theme")));
  }

  // The drawn title bar says what the window is: the window's title, whole, in every theme and
  // with every tab-bar style (two of them set the tabs in the bar beside it), standing out from
  // the bar at 4.5:1 (7:1 under high contrast).
  void theTitleBarShowsTheWindowsTitle_data() { FitProbe::addThemeRows(); }
  void theTitleBarShowsTheWindowsTitle() {
    QFETCH(QString, theme);
    AppSettings& settings = AppSettings::shared();
    settings.setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const auto restore = qScopeGuard([&settings, was = settings.settingsWindowTabBarStyle()] {
      settings.setSettingsWindowTabBarStyle(was);
    });
    const double needed = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    QStringList problems;
    for (const QString& style : SettingEnum<QuilloraSettingsWindowTabBarStyle>::caseNames()) {
      settings.setSettingsWindowTabBarStyle(style);
      MenuBarManager::shared().openSettingsWindow(SettingsTab::screenshots);
      QWidget* window = MenuBarManager::shared().settingsWindow();
      QVERIFY(window);
      FitProbe::settle(300);
      auto* title = window->findChild<QWidget*>(QStringLiteral("immersiveTitleText"));
      QVERIFY(title);
      if (!title->isVisibleTo(window) || title->accessibleName() != window->windowTitle()) {
        problems << QStringLiteral("%1: the bar says “%2”, not the title “%3”")
                        .arg(style, title->isVisibleTo(window) ? title->accessibleName() : QString(), window->windowTitle());
        continue;
      }
      const int textWidth = title->fontMetrics().horizontalAdvance(window->windowTitle());
      if (title->width() < textWidth)
        problems << QStringLiteral("%1: the title needs %2 px, has %3").arg(style).arg(textWidth).arg(title->width());
      const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
      if (const QString prefix = grabPrefix(theme, QStringLiteral("title-") + style); !prefix.isEmpty())
        image.save(prefix + QStringLiteral(".png"));
      const QRect area = QRect(title->mapTo(window, QPoint(0, 0)), QSize(std::min(textWidth, title->width()), title->height()))
                             .adjusted(0, 1, 0, -1);
      const QColor background = FitProbe::dominantColour(image, area);
      const double ratio = FitProbe::strongestContrast(image, area, background);
      if (ratio + 0.05 < needed)
        problems << QStringLiteral("%1: the title reads at %2:1 on %3, needs %4:1")
                        .arg(style)
                        .arg(ratio, 0, 'f', 2)
                        .arg(background.name())
                        .arg(needed);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

 private:
  // One capture of each kind, saved where the savers put them and entered in the histories.
  void seedCaptures() {
    AppSettings::shared().setWebCaptureNetworkEnabled(true);
    const QDir folder(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
    const QString shot = folder.filePath(QStringLiteral("Screenshot 2025-03-14 at 09.26.53.png"));
    QVERIFY(seedPicture(Qt::blue).save(shot));
    QVERIFY(LogManager::shared().addEvent(shot, LogManager::EventType::screenshot));
    const QString movie = folder.filePath(QStringLiteral("Quillora Recording 2025-03-14 at 09.30.12.mp4"));
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=duration=2:size=320x240:rate=15"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie});
    QVERIFY(ffmpeg.waitForFinished(30000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QVERIFY(LogManager::shared().addEvent(movie, LogManager::EventType::recording));
    const QDir webFolder(WebCaptureOutputFolder::shared().resolveDirectoryURL());
    QVERIFY(webFolder.mkpath(QStringLiteral(".")));
    const QString page = webFolder.filePath(QStringLiteral("example.org 2025-03-14 at 09.41.07.png"));
    QVERIFY(seedPicture(Qt::green).save(page));
    WebCaptureHistoryStore* web = WebCaptureHistoryStore::installed();
    QVERIFY(web);
    web->addEntry(page);
    QTRY_COMPARE(web->entries().size(), 1);
  }

  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  std::unique_ptr<LogCapture> m_log;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(SettingsWindowFitSessionTest)
#include "test_settings_window_fit_session.moc"
