// The bring-to-front picker's panel and view: which sections show, the adaptive card grid, the
// snapshots taken once per showing, a choice (panel first, then the window), pinning, and the
// picker's Escape staying inside the picker.
#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "web/browser/views/browser_window_front_picker_panel.h"
#include "web/browser/views/browser_window_sectioned_picker_view.h"
#include "web/browser/views/launch_picker_header.h"

#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>
#include <memory>

namespace {

BrowserWindowFrontPickerItem item(int n, const QString& title, const QString& subtitle, int* snapshots = nullptr,
                                  bool hasImage = true) {
  BrowserWindowFrontPickerItem i;
  i.id = QUuid(n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  i.title = title;
  i.subtitle = subtitle;
  i.thumbnailProvider = [snapshots, hasImage]() -> std::optional<QImage> {
    if (snapshots) ++*snapshots;
    if (!hasImage) return std::nullopt;
    QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
  };
  return i;
}

BrowserWindowPickerSection section(BrowserWindowKind kind, const QString& title,
                                   QList<BrowserWindowFrontPickerItem> items) {
  return BrowserWindowPickerSection{kind, title, std::move(items)};
}

BrowserWindowSectionedPickerView* pickerView(BrowserWindowFrontPickerPanelController& controller) {
  return controller.panel()->findChild<BrowserWindowSectionedPickerView*>();
}

// Counts the Escape presses that reach the object it filters.
struct EscapeCounter : QObject {
  int escapes = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++escapes;
    return false;
  }
};

struct PickerRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  BrowserWindowFrontPickerPanelController controller{&settings};
};

}  // namespace

class TestBrowserWindowFrontPicker : public QObject {
  Q_OBJECT
 private slots:
  void columnsAdaptToTheWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("columnWidth");
    QTest::newRow("narrower than one column") << 150 << 1 << 200;
    QTest::newRow("one column") << 300 << 1 << 260;
    QTest::newRow("two exactly") << 412 << 2 << 200;
    QTest::newRow("two, wider") << 520 << 2 << 254;
    QTest::newRow("four across") << 900 << 4 << 216;
  }
  void columnsAdaptToTheWidth() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, columnWidth);
    QCOMPARE(BrowserWindowPickerGrid::columnCount(width), columns);
    QCOMPARE(BrowserWindowPickerGrid::columnWidth(width), columnWidth);
  }

  void onlySectionsWithWindowsAreShown() {
    PickerRig rig;
    // Nothing to list: nothing shows.
    rig.controller.present(QStringLiteral("Bring Capture Window to Front"),
                           {section(BrowserWindowKind::tabbed, QStringLiteral("Tabbed windows (0)"), {})});
    QVERIFY(!rig.controller.panel()->isVisible());
    QVERIFY(!rig.controller.hasKeyMonitor());

    rig.controller.present(
        QStringLiteral("Bring Capture Window to Front"),
        {section(BrowserWindowKind::tabbed, QStringLiteral("Tabbed windows (0)"), {}),
         section(BrowserWindowKind::standalone, QStringLiteral("Standalone windows (2)"),
                 {item(1, QStringLiteral("Standalone 1"), QStringLiteral("https://a.example/")),
                  item(2, QStringLiteral("Standalone 2"), QStringLiteral("No URL loaded"))})});
    QVERIFY(rig.controller.panel()->isVisible());
    QCOMPARE(rig.controller.panel()->size(), QSize(560, 440));
    BrowserWindowSectionedPickerView* view = pickerView(rig.controller);
    QVERIFY(view);
    QCOMPARE(view->header()->title(), QStringLiteral("Bring Capture Window to Front"));
    QCOMPARE(view->header()->subtitle(), QStringLiteral("Click a window to bring it to the front."));
    QCOMPARE(view->sectionTitles(), QStringList{QStringLiteral("Standalone windows (2)")});
    QCOMPARE(view->cards().size(), 2);
    QCOMPARE(view->cards().at(0)->accessibleName(), QStringLiteral("Standalone 1, https://a.example/"));
    QVERIFY(rig.controller.hasKeyMonitor());
    QVERIFY(rig.controller.isWatchingOutsideClicks());

    // A later presentation with nothing to list leaves the picker on screen as it is.
    rig.controller.present(QStringLiteral("Bring Capture Window to Front"), {});
    QVERIFY(rig.controller.panel()->isVisible());
    QCOMPARE(pickerView(rig.controller), view);
    rig.controller.dismiss();
  }

  void snapshotsAreTakenOncePerShowing() {
    PickerRig rig;
    int snapshots = 0;
    int missing = 0;
    const QList<BrowserWindowPickerSection> sections{
        section(BrowserWindowKind::tabbed, QStringLiteral("Tabbed windows (2)"),
                {item(1, QStringLiteral("Web Capture 1"), QString(), &snapshots),
                 item(2, QStringLiteral("Web Capture 2"), QString(), &missing, false)})};
    rig.controller.present(QStringLiteral("Bring Capture Window to Front"), sections);
    BrowserWindowSectionedPickerView* view = pickerView(rig.controller);
    QVERIFY(view);
    QCOMPARE(snapshots, 1);
    QCOMPARE(missing, 1);
    QVERIFY(view->cards().at(0)->hasThumbnail());
    QVERIFY(!view->cards().at(1)->hasThumbnail());  // keeps the window symbol
    QCOMPARE(view->thumbnails().size(), 1);
    rig.controller.dismiss();
    QVERIFY(!pickerView(rig.controller) || !pickerView(rig.controller)->isVisible());
    rig.controller.present(QStringLiteral("Bring Capture Window to Front"), sections);
    QCOMPARE(snapshots, 2);
    rig.controller.dismiss();
  }

  void aChoiceHidesThePanelBeforeTheWindowComesForward() {
    PickerRig rig;
    BrowserWindowFrontPickerItem chosen = item(1, QStringLiteral("Standalone 1"), QString());
    bool panelVisibleWhenBrought = true;
    int brought = 0;
    BrowserLaunchPickerPanel* panel = rig.controller.panel();
    chosen.bringToFront = [&] {
      ++brought;
      panelVisibleWhenBrought = panel->isVisible();
    };
    rig.controller.present(QStringLiteral("Bring Capture Window to Front"),
                           {section(BrowserWindowKind::standalone, QStringLiteral("Standalone windows (1)"), {chosen})});
    BrowserWindowSectionedPickerView* view = pickerView(rig.controller);
    QTest::mouseClick(view->cards().at(0), Qt::LeftButton);
    QCOMPARE(brought, 1);
    QVERIFY(!panelVisibleWhenBrought);
    QVERIFY(!rig.controller.hasKeyMonitor());
    QVERIFY(!rig.controller.isWatchingOutsideClicks());
  }

  void pinningLastsUntilThePickerGoes() {
    PickerRig rig;
    const QList<BrowserWindowPickerSection> sections{section(
        BrowserWindowKind::tabbed, QStringLiteral("Tabbed windows (1)"), {item(1, QStringLiteral("Web Capture 1"), {})})};
    rig.controller.present(QStringLiteral("Bring Capture Window to Front"), sections);
    BrowserWindowSectionedPickerView* view = pickerView(rig.controller);
    view->header()->pinButton()->click();
    QVERIFY(rig.controller.pinState().isPinned());
    QCOMPARE(view->header()->pinButton()->accessibleName(), QStringLiteral("Unpin panel"));
    view->cancelButton()->click();
    QVERIFY(!rig.controller.panel()->isVisible());
    QVERIFY(!rig.controller.pinState().isPinned());
    // Pinning a hidden picker only flips the flag; the next presentation starts unpinned.
    rig.controller.togglePin();
    QVERIFY(rig.controller.pinState().isPinned());
    rig.controller.present(QStringLiteral("Bring Capture Window to Front"), sections);
    QVERIFY(!rig.controller.pinState().isPinned());
    rig.controller.dismiss();
  }

  void escapeElsewhereIsNotTheCancel() {
    PickerRig rig;
    QWidget other;
    auto* field = new QLineEdit(&other);
    other.show();
    rig.controller.present(QStringLiteral("Bring Capture Window to Front"),
                           {section(BrowserWindowKind::tabbed, QStringLiteral("Tabbed windows (1)"),
                                    {item(1, QStringLiteral("Web Capture 1"), {})})});
    // Escape in another of our windows reaches it and leaves the picker open.
    EscapeCounter counter;
    field->installEventFilter(&counter);
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(rig.controller.panel()->isVisible());
    QCOMPARE(counter.escapes, 1);
    // Escape in the picker closes it.
    QTest::keyClick(pickerView(rig.controller)->cancelButton(), Qt::Key_Escape);
    QVERIFY(!rig.controller.panel()->isVisible());
    QCOMPARE(counter.escapes, 1);
  }
};

QUILLORA_TEST_MAIN(TestBrowserWindowFrontPicker)
#include "test_browser_window_front_picker.moc"
