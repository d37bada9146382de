// The uninstall confirmation window against the real X server and window manager: the user's
// clicks and keys come from xdotool, the window's state on the server from xwininfo.
#include "platform/testing/test_registry.h"

#include "guide/contents/guide_window_contents.h"
#include "guide/contents/views/about_uninstall_first_step_view.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace uninstall_session_test {

void xdotool(const QStringList& arguments) { SessionTools::output(QStringLiteral("/usr/bin/xdotool"), arguments); }

// A click at the widget's centre, placed relative to its window as the X server has it.
void clickOn(QWidget* widget) {
  const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
  xdotool({"mousemove", "--window", QString::number(widget->window()->winId()), QString::number(at.x()),
           QString::number(at.y()), "click", "1"});
}

void press(QWidget* window, const QString& key) {
  xdotool({"key", "--window", QString::number(window->winId()), "--clearmodifiers", key});
}

// How the X server sees the window now: mapped, unmapped, or no longer there.
QString mapState(WId id) {
  const QString info = SessionTools::output(QStringLiteral("/usr/bin/xwininfo"), {"-id", QString::number(id)});
  if (info.contains(QStringLiteral("IsViewable"))) return QStringLiteral("viewable");
  if (info.contains(QStringLiteral("IsUnMapped"))) return QStringLiteral("unmapped");
  return QStringLiteral("gone");
}

}  // namespace uninstall_session_test

using namespace uninstall_session_test;

class UninstallConfirmationSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<GuideWindowRig> m_rig;

  // Opens the window on a fresh state, as the About tab does, and makes it the active window.
  AboutUninstallFirstStepView* open(const std::shared_ptr<AboutUninstallSessionState>& state) {
    GuideWindowController* controller = GuideWindowController::show(
        GuideWindowID::aboutUninstall, std::nullopt, std::nullopt,
        [state](GuideWindowSession& session) { session.setAboutUninstallState(state); });
    if (!controller || !QTest::qWaitForWindowExposed(controller->window())) return nullptr;
    xdotool({"windowactivate", "--sync", QString::number(controller->window()->winId())});
    if (!QTest::qWaitForWindowActive(controller->window())) return nullptr;
    QTest::qWait(300);  // the window manager settles the frame
    return qobject_cast<AboutUninstallFirstStepView*>(controller->chrome()->content());
  }

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_rig = std::make_unique<GuideWindowRig>();
    GuideWindowContents::registerAll();
  }
  void cleanup() { GuideWindowRig::closeAll(); }
  void cleanupTestCase() { m_rig.reset(); }

  // Unticked, neither a click on "Continue to uninstall" nor Return goes on; ticked, Return
  // closes the window and only then calls onContinue, once.
  void continueNeedsTheTickAndClosesBeforeItsOneCall() {
    auto state = std::make_shared<AboutUninstallSessionState>();
    int calls = 0;
    bool windowShownAtCall = true;
    QPointer<QWidget> window;
    state->onContinue = [&] {
      ++calls;
      windowShownAtCall = window && window->isVisible();
    };
    AboutUninstallFirstStepView* view = open(state);
    QVERIFY(view);
    window = view->window();
    const WId id = window->winId();

    clickOn(view->continueButton());
    press(window, QStringLiteral("Return"));
    QTest::qWait(300);
    QCOMPARE(calls, 0);
    QVERIFY(window->isVisible());
    QCOMPARE(mapState(id), QStringLiteral("viewable"));

    clickOn(view->understandToggle());
    QTRY_VERIFY(state->understandCannotUndo());
    QTRY_VERIFY(view->continueButton()->isEnabled());
    press(window, QStringLiteral("Return"));
    QTRY_COMPARE(calls, 1);
    QVERIFY(!windowShownAtCall);
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::aboutUninstall));
    QTRY_VERIFY(mapState(id) != QStringLiteral("viewable"));
    QTest::qWait(200);
    QCOMPARE(calls, 1);
  }

  // Escape closes without a call (the About tab sets no onCancel); opened again, the box is
  // unticked; "Cancel" with an onCancel calls it once after the window is gone.
  void escapeAndCancelCloseWithoutGoingOn() {
    auto first = std::make_shared<AboutUninstallSessionState>();
    int continued = 0;
    first->onContinue = [&] { ++continued; };
    AboutUninstallFirstStepView* view = open(first);
    QVERIFY(view);
    clickOn(view->understandToggle());
    QTRY_VERIFY(first->understandCannotUndo());
    press(view->window(), QStringLiteral("Escape"));
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::aboutUninstall));
    QCOMPARE(continued, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto second = std::make_shared<AboutUninstallSessionState>();
    int cancelled = 0;
    bool shownAtCancel = true;
    second->onContinue = [&] { ++continued; };
    view = open(second);
    QVERIFY(view);
    QVERIFY(!view->understandToggle()->isChecked());
    QVERIFY(!view->continueButton()->isEnabled());
    QPointer<QWidget> window = view->window();
    second->onCancel = [&] {
      ++cancelled;
      shownAtCancel = window && window->isVisible();
    };
    clickOn(view->cancelButton());
    QTRY_COMPARE(cancelled, 1);
    QVERIFY(!shownAtCancel);
    QCOMPARE(continued, 0);
  }
};

QUILLORA_TEST_MAIN(UninstallConfirmationSessionTest)
#include "test_uninstall_confirmation_session.moc"
