// The "Settings Window & Menu" page as its guide window shows it.
#include "platform/testing/test_registry.h"

#include "guide/contents/guide_window_contents.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"
#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/menu_page/settings_window_style_texts.h"
#include "settings_window/menu_page/views/settings_window_style_sheet_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class SettingsGuideWindowsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<UserDefaults> m_defaults = UserDefaults::makeScratch();
  NotificationCenter m_center;
  TestScheduler m_scheduler;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<RecordingManager> m_manager;
  std::unique_ptr<HotkeyManager> m_hotkeys;

  GuideWindowChrome* openPage(const QString& anchor) {
    GuideWindowController* controller =
        GuideWindowController::show(GuideWindowID::settingsWindowStyle, std::nullopt, anchor, QStringLiteral("Feature guide"));
    return controller ? controller->chrome() : nullptr;
  }

 private slots:
  void initTestCase() {
    m_settings = std::make_unique<AppSettings>(*m_defaults, m_center, m_scheduler);
    m_manager = std::make_unique<RecordingManager>(m_center);
    m_hotkeys = std::make_unique<HotkeyManager>(*m_defaults, m_center, m_scheduler, nullptr, *m_manager);
    GuideWindowController::Environment environment;
    environment.defaults = m_defaults.get();
    environment.center = &m_center;
    environment.settings = m_settings.get();
    environment.recordingManager = m_manager.get();
    GuideWindowController::setEnvironment(environment);
    SettingsWindowStyleSheetView::setEnvironment(SettingsWindowStyleSheetView::Environment{m_settings.get(), m_hotkeys.get()});
    GuideWindowContents::registerAll();
  }
  void cleanup() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void cleanupTestCase() {
    SettingsWindowStyleSheetView::setEnvironment(std::nullopt);
    GuideWindowController::resetEnvironment();
  }

  // Opened on "booleanControls": section 3 scrolled into view and outlined; the page holds the
  // twelve sections in anchor order with eleven dividers between them.
  void opensOnASectionAnchor() {
    GuideWindowChrome* chrome = openPage(QStringLiteral("booleanControls"));
    QVERIFY(chrome);
    QCOMPARE(chrome->chromeTitle(), QStringLiteral("Settings Window & Menu"));
    auto* page = qobject_cast<SettingsWindowStyleSheetView*>(chrome->content());
    QVERIFY(page);
    QStringList anchors;
    for (QWidget* section : page->sections()) anchors << FeatureGuideAnchor::anchorId(section);
    QCOMPARE(anchors, QStringList(SettingsWindowStyleTexts::sectionAnchors()));
    QCOMPARE(page->findChildren<QWidget*>(QStringLiteral("settingsWindowMenuSectionDivider")).size(), 11);
    QCOMPARE(FeatureGuideAnchor::anchorId(page), QStringLiteral("intro"));

    FeatureGuideScrollCoordinator* coordinator = chrome->scrollCoordinator();
    QVERIFY(coordinator);
    QWidget* section = page->section(QStringLiteral("booleanControls"));
    QTRY_COMPARE(coordinator->highlightedAnchorId(), std::optional<QString>(QStringLiteral("booleanControls")));
    QVERIFY(coordinator->highlightOverlay());
    QCOMPARE(coordinator->highlightOverlay()->parentWidget(), section);
    QScrollArea* area = coordinator->scrollArea();
    QTRY_VERIFY(area->verticalScrollBar()->value() > 0);
    const auto sectionInView = [&] {
      const QRect inViewport(section->mapTo(area->viewport(), QPoint(0, 0)), section->size());
      return area->viewport()->rect().contains(inViewport);
    };
    QTRY_VERIFY(sectionInView());
  }

  // "intro" addresses the whole page from its top.
  void introShowsTheTop() {
    GuideWindowChrome* chrome = openPage(QStringLiteral("dropdownStyle"));
    QVERIFY(chrome);
    QScrollArea* area = chrome->scrollCoordinator()->scrollArea();
    QTRY_VERIFY(area->verticalScrollBar()->value() > 0);
    openPage(QStringLiteral("intro"));
    QTRY_COMPARE(area->verticalScrollBar()->value(), 0);
    QTRY_COMPARE(chrome->scrollCoordinator()->highlightedAnchorId(), std::optional<QString>(QStringLiteral("intro")));
  }

  // Scrolled to its end, the page shows its last section at the bottom of the window (its own
  // margin below it), not a window of empty page after it.
  void theScrollRangeEndsAtTheLastSection() {
    GuideWindowChrome* chrome = openPage(QStringLiteral("intro"));
    QVERIFY(chrome);
    QVERIFY(QTest::qWaitForWindowExposed(chrome->window()));
    auto* page = qobject_cast<SettingsWindowStyleSheetView*>(chrome->content());
    QVERIFY(page);
    QScrollArea* area = chrome->scrollCoordinator()->scrollArea();
    QScrollBar* bar = area->verticalScrollBar();
    // At the default width, then narrowed (the wrapped lines grow the page; nothing overlaps).
    for (const int narrower : {0, 300}) {
      QWidget* window = chrome->window();
      if (narrower) window->resize(std::max(window->minimumWidth(), window->width() - narrower), window->height());
      QTRY_VERIFY(bar->maximum() > 0);
      QCoreApplication::processEvents();
      bar->setValue(bar->maximum());
      QCoreApplication::processEvents();
      QWidget* last = page->sections().last();
      const int lastBottom = last->mapTo(area->viewport(), QPoint(0, last->height())).y();
      const int blank = area->viewport()->height() - lastBottom;
      QVERIFY2(blank >= 0 && blank <= 64,
               qPrintable(QStringLiteral("%1 px wide: %2 px of blank page below the last section").arg(area->width()).arg(blank)));
      QVERIFY(page->height() >= page->heightForWidth(page->width()));
    }
  }
};

QUILLORA_TEST_MAIN(SettingsGuideWindowsTest)
#include "test_settings_guide_windows.moc"
