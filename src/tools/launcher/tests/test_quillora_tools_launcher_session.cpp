// The tools launcher as its doors open it, with the tools it opens.
#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "ui/kit/views/tools_hub_row.h"
#include "ui/kit/views/tools_section_header.h"
#include "tools/launcher/quillora_tool_id.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/magnifier/toolkit_magnifier_state.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "platform/testing/session_tools.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/reading_order_focus_chain.h"
#include "ui/theme/views/themed_focus_ring.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

namespace {

void closeLauncherNow() {
  if (QuilloraToolsLauncherWindowController* open = QuilloraToolsLauncherWindowController::shared())
    if (open->window()) open->window()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the screen shows of the window, not a fresh rendering of it: a ring the window does not
// repaint where it was, or draws where it is not, shows only there.
QImage shown(QWidget* window) {
  QTest::qWait(60);
  const QPoint at = window->mapToGlobal(QPoint(0, 0));
  return window->screen()->grabWindow(0, at.x(), at.y(), window->width(), window->height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether any pixel within `depth` outside each side of `rect` (along its middle half) changed by
// 3:1 between the pictures: the share of the side where it did, the weakest side's.
double outlineShare(const QImage& focused, const QImage& plain, const QRect& rect, int depth = 8) {
  const auto changed = [&](int x, int y) {
    return focused.rect().contains(x, y) &&
           ThemePaint::contrastRatio(QColor(focused.pixel(x, y)), QColor(plain.pixel(x, y))) >= 3.0;
  };
  double weakest = 1;
  for (const bool horizontal : {true, false})
    for (const bool far : {false, true}) {
      const int length = horizontal ? rect.width() : rect.height();
      const int from = (horizontal ? rect.left() : rect.top()) + length / 4;
      const int to = (horizontal ? rect.right() : rect.bottom()) - length / 4;
      const int edge = horizontal ? (far ? rect.bottom() + 1 : rect.top() - 1) : (far ? rect.right() + 1 : rect.left() - 1);
      int hits = 0, total = 0;
      for (int along = from; along <= to; ++along, ++total)
        for (int out = 0; out < depth; ++out) {
          const int across = far ? edge + out : edge - out;
          if (horizontal ? changed(along, across) : changed(across, along)) {
            ++hits;
            break;
          }
        }
      if (total) weakest = std::min(weakest, double(hits) / total);
    }
  return weakest;
}

// The pixels of the control's own ink (3:1 from its commonest colour when unfocused) inside
// `rect`, corners aside, that the focus changes by 2:1.
int inkChanged(const QImage& focused, const QImage& plain, const QRect& rect) {
  QHash<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[plain.pixel(x, y)];
  QRgb ground = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), ground = it.key();
  int changed = 0;
  const QRect inner = rect.adjusted(6, 6, -6, -6);
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      const QColor was(plain.pixel(x, y));
      if (ThemePaint::contrastRatio(was, QColor(ground)) < 3.0) continue;
      changed += ThemePaint::contrastRatio(was, QColor(focused.pixel(x, y))) >= 2.0;
    }
  return changed;
}

}  // namespace

class TestQuilloraToolsLauncherSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }
  void cleanup() { closeLauncherNow(); }

  void sectionsFollowTheHostCapabilities() {
    using namespace QuilloraToolIDs;
    const QSet<ToolkitHostCapability> both{ToolkitHostCapability::magnifierHostUI,
                                           ToolkitHostCapability::screenReaderHostUI};
    QCOMPARE(toolSections(both), (QList<Section>{{"Media & Archives", {QuilloraToolID::mediaStudio}},
                                                 {"Magnification", {QuilloraToolID::magnifier}},
                                                 {"Accessibility", {QuilloraToolID::textToSpeech}}}));
    QCOMPARE(toolSections({}), (QList<Section>{{"Media & Archives", {QuilloraToolID::mediaStudio}}}));
    QCOMPARE(accessibilityLabel(QuilloraToolID::magnifier), QStringLiteral("Toggle Magnifier overlay"));
    QCOMPARE(accessibilityLabel(QuilloraToolID::textToSpeech), QStringLiteral("Open Text to Speech"));
    QVERIFY(!fromRawValue("Magnifier"));
  }

  void theSettingGatesOnlyTheUnforcedDoor() {
    AppSettings& settings = AppSettings::shared();
    settings.setQuilloraToolsLauncherEnabled(false);
    int notices = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [&notices](const Notification&) { ++notices; });
    QuilloraToolsLauncherWindowController::showLauncher(false);
    QVERIFY(!QuilloraToolsLauncherWindowController::shared());
    QCOMPARE(notices, 0);

    QuilloraToolsLauncherWindowController::showLauncher(true);
    QuilloraToolsLauncherWindowController* controller = QuilloraToolsLauncherWindowController::shared();
    QVERIFY(controller);
    QWidget* window = controller->window();
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(notices, 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quillora Tools"));
    QStringList headers;
    for (ToolsSectionHeader* header : window->findChildren<ToolsSectionHeader*>()) headers << header->text();
    QCOMPARE(headers, QStringList({"MEDIA & ARCHIVES", "MAGNIFICATION", "ACCESSIBILITY"}));
    NotificationCenter::defaultCenter().removeObserver(token);

    QuilloraToolsLauncherWindowController::closeLauncherIfVisible();
    QVERIFY(!QuilloraToolsLauncherWindowController::shared());
  }

  void rowsOpenTheirTools() {
    UserDefaults::standard().set(QStringLiteral("MediaStudioLastMode"), QStringLiteral("archive"));
    QuilloraToolsLauncherWindowController::showLauncher(true);
    QWidget* launcher = QuilloraToolsLauncherWindowController::shared()->window();
    emit launcher->findChild<ToolsHubRow*>(QStringLiteral("mediaStudio"))->clicked();
    QVERIFY(mediaStudioWindow() && mediaStudioWindow()->isVisible());
    QCOMPARE(MediaStudioSession::shared().mode(), MediaStudioMode(MediaStudioMode::archive));
    mediaStudioWindow()->close();

    ToolkitMagnifierState& magnifier = ToolkitMagnifierState::shared();
    const bool before = magnifier.isEnabled();
    auto* magnifierRow = launcher->findChild<ToolsHubRow*>(QStringLiteral("magnifier"));
    emit magnifierRow->clicked();
    QCOMPARE(UserDefaults::standard().boolValue("ToolkitMagnifierIsEnabled"), std::optional<bool>(!before));
    emit magnifierRow->clicked();
    QCOMPARE(UserDefaults::standard().boolValue("ToolkitMagnifierIsEnabled"), std::optional<bool>(before));
    // The controls button sits in the magnifier's row: a key it leaves unused does not reach the row.
    auto* controls = magnifierRow->findChild<QWidget*>(QStringLiteral("magnifierControls"));
    QVERIFY(controls);
    controls->setFocus(Qt::TabFocusReason);
    QTest::keyClick(controls, Qt::Key_Return);
    QCOMPARE(UserDefaults::standard().boolValue("ToolkitMagnifierIsEnabled"), std::optional<bool>(before));
  }

  // Every control Tab reaches shows the ring round its own rectangle, outside what it shows: the
  // magnifier's row and its controls button side by side included.
  void theFocusRingSurroundsEachControlTabReaches_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void theFocusRingSurroundsEachControlTabReaches() {
    QFETCH(QString, theme);
    QCursor::setPos(3800, 1060);  // a hovered row would change by itself
    const QString was = AppSettings::shared().uiTheme();
    AppSettings::shared().setUiTheme(theme);
    ThemedFocusRing::install();
    ReadingOrderFocusChain::install();  // as the application's windows have it
    QuilloraToolsLauncherWindowController::showLauncher(true);
    QWidget* window = QuilloraToolsLauncherWindowController::shared()->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QStringList problems, reachedNames;
    QList<QWidget*> reached;
    for (int press = 0; press < 20; ++press) {
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                                       QStringLiteral("Tab")});
      QTest::qWait(120);
      QWidget* w = QApplication::focusWidget();
      QVERIFY(w && w->window() == window);
      if (reached.contains(w)) break;
      reached << w;
      reachedNames << (w->objectName().isEmpty() ? w->accessibleName() : w->objectName());
      const QRect control(w->mapTo(window, QPoint(0, 0)), w->size());
      const QImage focused = shown(window);
      if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
        focused.save(dir + QStringLiteral("/tools-launcher-%1-%2.png").arg(theme).arg(press));
      w->clearFocus();
      QTest::qWait(40);
      const QImage plain = shown(window);
      w->setFocus(Qt::TabFocusReason);
      QTest::qWait(20);
      const QString name = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                             w->accessibleName());
      if (const double share = outlineShare(focused, plain, control); share < 0.9)
        problems << QStringLiteral("%1: the ring meets %2% of its weakest side").arg(name).arg(int(share * 100));
      if (const int ink = inkChanged(focused, plain, control); ink > 0)
        problems << QStringLiteral("%1: the focus changes %2 pixels of what it shows").arg(name).arg(ink);
      // Nor does it lie on a neighbour: a ring over the next control reads as that control's.
      for (QWidget* other : window->findChildren<QWidget*>()) {
        if (other == w || !other->isVisible() || !(other->focusPolicy() & Qt::TabFocus) || other->isAncestorOf(w) ||
            w->isAncestorOf(other))
          continue;
        const QRect there(other->mapTo(window, QPoint(0, 0)), other->size());
        int changed = 0;
        for (int y = there.top(); y <= there.bottom(); ++y)
          for (int x = there.left(); x <= there.right(); ++x)
            changed += ThemePaint::contrastRatio(QColor(focused.pixel(x, y)), QColor(plain.pixel(x, y))) >= 3.0;
        if (changed > 0)
          problems << QStringLiteral("%1: its ring changes %2 pixels of %3 \"%4\"")
                          .arg(name)
                          .arg(changed)
                          .arg(QString::fromLatin1(other->metaObject()->className()), other->accessibleName());
      }
    }
    QVERIFY2(reachedNames.contains(QStringLiteral("magnifier")) && reachedNames.contains(QStringLiteral("magnifierControls")),
             qPrintable(reachedNames.join(QStringLiteral(", "))));
    AppSettings::shared().setUiTheme(was);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void badStoredFramesOpenCentredAtTheDefaultSize_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("garbage") << QStringLiteral("garbage");
    QTest::newRow("359 wide") << QStringLiteral("{{100, 100}, {359, 400}}");
    QTest::newRow("279 high") << QStringLiteral("{{100, 100}, {400, 279}}");
    QTest::newRow("off every screen") << QStringLiteral("{{-5000, -5000}, {400, 400}}");
  }
  void badStoredFramesOpenCentredAtTheDefaultSize() {
    QFETCH(QString, stored);
    UserDefaults::standard().set(QString::fromLatin1(QuilloraToolsLauncherWindowController::kFrameKey), stored);
    QuilloraToolsLauncherWindowController::showLauncher(true);
    QWidget* window = QuilloraToolsLauncherWindowController::shared()->window();
    QCOMPARE(window->size(), QSize(420, 360));
    QCOMPARE(window->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
  }

  void aGoodFrameComesBackAndPinningIsAnnounced() {
    const QRect frame(120, 110, 500, 420);
    UserDefaults::standard().set(QString::fromLatin1(QuilloraToolsLauncherWindowController::kFrameKey),
                                 QStringLiteral("{{120, 110}, {500, 420}}"));
    QuilloraToolsLauncherWindowController::showLauncher(true);
    QuilloraToolsLauncherWindowController* controller = QuilloraToolsLauncherWindowController::shared();
    QCOMPARE(controller->window()->geometry(), frame);
    controller->setPinned(true);
    QVERIFY(controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    controller->setPinned(false);
    QVERIFY(!controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A resize by code is not remembered by itself; closing remembers the frame.
    controller->window()->resize(600, 450);
    QCOMPARE(UserDefaults::standard().stringValue(QString::fromLatin1(QuilloraToolsLauncherWindowController::kFrameKey)),
             std::optional<QString>("{{120, 110}, {500, 420}}"));
    controller->window()->close();
    QCOMPARE(UserDefaults::standard().stringValue(QString::fromLatin1(QuilloraToolsLauncherWindowController::kFrameKey)),
             std::optional<QString>("{{120, 110}, {600, 450}}"));
  }
};

QUILLORA_TEST_MAIN(TestQuilloraToolsLauncherSession)
#include "test_quillora_tools_launcher_session.moc"
