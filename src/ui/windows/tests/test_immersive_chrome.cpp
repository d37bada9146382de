#include "platform/testing/test_registry.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"
#include "ui/windows/views/quillora_window_pin_control.h"
#include "ui/windows/window_button_layout.h"

#include <QDir>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <memory>

namespace {

struct ChromeSettings {
  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
};

// A window whose content is the chrome around a line edit.
struct ChromeWindow {
  explicit ChromeWindow(AppSettings& settings, QuilloraImmersiveBarOptions options = {}, QWidget* prePin = nullptr,
                        QWidget* trailing = nullptr) {
    window.resize(500, 300);
    applyImmersiveWindowStyle(&window);
    edit = new QLineEdit;
    chrome = new QuilloraImmersiveWindowChrome(options, edit, prePin, trailing, settings, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chrome);
  }
  QWidget window;
  QLineEdit* edit = nullptr;
  QuilloraImmersiveWindowChrome* chrome = nullptr;
};

}  // namespace

class ImmersiveChromeTest : public QObject {
  Q_OBJECT

 private slots:
  void ctrlWClosesWithAnyModifiersAndWAloneTypes_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("typed");
    QTest::newRow("W") << int(Qt::NoModifier) << false << "w";
    QTest::newRow("Ctrl+W") << int(Qt::ControlModifier) << true << "";
    QTest::newRow("Ctrl+Shift+W") << int(Qt::ControlModifier | Qt::ShiftModifier) << true << "";
    QTest::newRow("Ctrl+Alt+W") << int(Qt::ControlModifier | Qt::AltModifier) << true << "";
  }
  void ctrlWClosesWithAnyModifiersAndWAloneTypes() {
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    QFETCH(QString, typed);
    ChromeSettings s;
    ChromeWindow w(s.settings);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_W, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.window.isVisible(), !closes);
    QCOMPARE(w.edit->text(), typed);
  }

  void keysOfOtherWindowsAreLeftAlone() {
    ChromeSettings s;
    ChromeWindow w(s.settings);
    w.window.show();
    QLineEdit other;
    other.show();
    QTest::keyClick(&other, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(w.window.isVisible());
  }

  void pinControlSitsBetweenTheTrailingItemsOnlyWithAToggle() {
    ChromeSettings s;
    {
      ChromeWindow plain(s.settings, {.title = QStringLiteral("Notes")});
      QCOMPARE(plain.chrome->titleBar()->pinControl(), nullptr);
      QVERIFY(plain.window.findChildren<QuilloraWindowPinControl*>().isEmpty());
      QCOMPARE(plain.chrome->titleBar()->accessibleName(), QStringLiteral("Notes window"));
    }
    auto* before = new QPushButton(QStringLiteral("Before"));
    auto* after = new QPushButton(QStringLiteral("After"));
    int toggles = 0;
    QuilloraImmersiveBarOptions options;
    options.title = QStringLiteral("Notes");
    options.accessibilityWindowLabel = QStringLiteral("Reading notes");
    options.onPinToggle = [&] { ++toggles; };
    ChromeWindow pinned(s.settings, options, before, after);
    pinned.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pinned.window));
    QuilloraWindowPinControl* pin = pinned.chrome->titleBar()->pinControl();
    QVERIFY(pin);
    QVERIFY(before->x() < pin->x() && pin->x() < after->x());
    QCOMPARE(pinned.chrome->titleBar()->accessibleName(), QStringLiteral("Reading notes"));
    pin->click();
    QCOMPARE(toggles, 1);
  }

  void longTitlesAreCutAndTrailingItemsKeepTheirSize() {
    ChromeSettings s;
    auto* trailing = new QPushButton(QStringLiteral("Export"));
    ChromeWindow w(s.settings, {.title = QString(300, QLatin1Char('x'))}, nullptr, trailing);
    w.window.resize(400, 300);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QuilloraImmersiveTitleBar* bar = w.chrome->titleBar();
    QCOMPARE(bar->height(), 38);
    QCOMPARE(trailing->size(), trailing->sizeHint());
    QVERIFY(bar->trailingGroup()->geometry().right() <= bar->width() - 16);
    QWidget* title = bar->titleText();
    QVERIFY(title->mapTo(bar, QPoint(title->width(), 0)).x() <= bar->trailingGroup()->x());
    QVERIFY(title->width() < title->sizeHint().width());
  }

  void immersiveStyleIsFramelessWithItsWindowButtons() {
    ChromeSettings s;
    ChromeWindow w(s.settings, {.title = QString()});
    QVERIFY(w.window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(immersiveWindows().contains(&w.window));
    QVERIFY(!w.chrome->titleBar()->titleText()->isVisibleTo(&w.window));
    auto* close = w.window.findChild<QAbstractButton*>(ImmersiveWindowButtons::close);
    QVERIFY(close);
    close->hide();
    showStandardWindowButtons(&w.window);
    QVERIFY(close->isVisibleTo(&w.window));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    close->click();
    QVERIFY(!w.window.isVisible());
  }

  void windowButtonsSitOnTheDesktopsSideInItsOrder() {
    ChromeSettings s;
    ChromeWindow w(s.settings, {.title = QStringLiteral("Title")});
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const WindowButtonLayout& layout = WindowButtonLayouts::desktop();
    const auto button = [&](WindowButton kind) {
      const char* name = kind == WindowButton::close      ? ImmersiveWindowButtons::close
                         : kind == WindowButton::minimize ? ImmersiveWindowButtons::minimize
                                                          : ImmersiveWindowButtons::zoom;
      return w.window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    };
    QWidget* bar = w.chrome->titleBar();
    const int titleX = w.chrome->titleBar()->titleText()->mapTo(bar, QPoint(0, 0)).x();
    for (const auto& [side, leading] : {std::pair{layout.leading, true}, std::pair{layout.trailing, false}}) {
      int previous = -1;
      for (WindowButton kind : side) {
        QAbstractButton* b = button(kind);
        QVERIFY(b && b->isVisibleTo(&w.window));
        const int x = b->mapTo(bar, QPoint(0, 0)).x();
        QVERIFY2(leading ? x < titleX : x > titleX, qPrintable(b->accessibleName()));
        QVERIFY(x > previous);
        previous = x;
      }
    }
    // Without a desktop setting (the test home has none): minimise, maximise and close on the right.
    QCOMPARE(WindowButtonLayouts::read(QDir::homePath() + QStringLiteral("/.config"), QString()),
             WindowButtonLayouts::standard());
    QCOMPARE(button(WindowButton::maximize)->accessibleName(), QStringLiteral("Maximize"));
    QVERIFY(button(WindowButton::close)->mapTo(bar, QPoint(0, 0)).x() > bar->width() / 2 || !layout.leading.isEmpty());
  }

  void inlineHeaderBarDragsAroundItsCentreAndPinsWithoutAccent() {
    ChromeSettings s;
    QuilloraImmersiveBarOptions options;
    options.title = QStringLiteral("Library");
    options.pinAccent = SystemColors::green();
    options.onPinToggle = [] {};
    auto* center = new QPushButton(QStringLiteral("Centre"));
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(600, 38);
    auto* bar = new QuilloraImmersiveInlineHeaderBar(options, center, s.settings, &window);
    bar->resize(600, 38);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(bar->accessibleName(), QStringLiteral("Library window"));
    QVERIFY(bar->pinControl());
    QCOMPARE(bar->pinControl()->effectiveAccent(), SystemColors::blue());  // the inline bar's pin has no accent
    QVERIFY(std::abs(center->geometry().center().x() - bar->width() / 2) <= 1);

    CaptureExclusionRegistry registry;
    QuilloraBorderlessWindowMovementController mover([] { return false; }, registry);
    mover.registerWindow(&window, false);
    using Kind = QuilloraBorderlessWindowMovementController::DragKind;
    const int emptyX = (center->geometry().right() + bar->pinControl()->x()) / 2;
    QCOMPARE(mover.dragKind(&window, bar->mapToGlobal(QPoint(emptyX, 19))), Kind::exclusive);
    QCOMPARE(mover.dragKind(&window, center->mapToGlobal(center->rect().center())), Kind::none);
    QCOMPARE(mover.dragKind(&window, bar->pinControl()->mapToGlobal(QPoint(5, 5))), Kind::none);
  }

  void pinControlFollowsStateAndColourVision() {
    ChromeSettings s;
    int toggles = 0;
    QuilloraWindowPinControl pin(s.settings, false, std::nullopt, [&] { ++toggles; });
    QCOMPARE(pin.systemImage(), QStringLiteral("pin"));
    QVERIFY(!pin.isProminent());
    QCOMPARE(pin.accessibleName(), QStringLiteral("Pin window"));
    QCOMPARE(pin.toolTip(), QStringLiteral("Pin window — keep this window floating above other app windows."));
    QCOMPARE(pin.sizeHint(), QSize(40, 36));  // the 36 × 32 tile and its margin
    QCOMPARE(pin.effectiveAccent(), SystemColors::blue());

    s.settings.setBlueYellowColorblindModeEnabled(true);
    QCOMPARE(pin.accent(), colorblindAdjustedColor(SystemColors::orange(), colorVisionSettingsFrom(s.settings)));
    QCOMPARE(pin.accent().name(), SystemColors::orange().name());

    pin.setPinned(true);
    QCOMPARE(pin.systemImage(), QStringLiteral("pin.fill"));
    QVERIFY(pin.isProminent());
    QCOMPARE(pin.accessibleName(), QStringLiteral("Unpin window"));
    QCOMPARE(pin.toolTip(), QStringLiteral("Unpin window — use normal window stacking like other apps."));

    pin.setPinAccent(SystemColors::green());
    QCOMPARE(pin.accent(), SystemColors::green());
    pin.click();
    QCOMPARE(toggles, 1);
  }

  void pinSessionKeepsItsStateWithoutAWindow() {
    QuilloraToolkitWindowPinSession session;
    QSignalSpy told(&session, &QuilloraToolkitWindowPinSession::isWindowPinnedChanged);
    session.setPinned(true);
    QVERIFY(session.isWindowPinned());
    QCOMPARE(told.size(), 1);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    session.window = &window;
    const WId id = window.winId();
    session.setPinned(!session.isWindowPinned());
    session.setPinned(!session.isWindowPinned());
    QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    QCOMPARE(window.winId(), id);
    session.setPinned(false);
    QVERIFY(!window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
  }
};

QUILLORA_TEST_MAIN(ImmersiveChromeTest)
#include "test_immersive_chrome.moc"
