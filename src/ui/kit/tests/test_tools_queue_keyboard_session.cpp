// A tool's file queue used from the keyboard alone, with the desktop's own keys (xdotool): Tab
// reaches the list, the arrows move a current row that shows, Delete takes that row out of the
// queue as its remove symbol does, and the keyboard stays on the row that took its place.
#include "platform/testing/test_registry.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "ui/kit/views/tools_queue_panel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/tests/fixtures/current_row_probe.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/reading_order_focus_chain.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace QueueKeys {

void key(const QString& keys) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
  QTest::qWait(120);
}

// The share of a row's left edge (within 6 pixels) that differs between the two pictures.
double leftEdgeChange(const QImage& a, const QImage& b, const QRect& row) {
  int hits = 0, total = 0;
  for (int y = row.top() + row.height() / 4; y <= row.bottom() - row.height() / 4; ++y, ++total)
    for (int x = row.left(); x < row.left() + 6; ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        ++hits;
        break;
      }
  return total ? double(hits) / total : 0;
}

}  // namespace QueueKeys

class ToolsQueueKeyboardSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    ThemedFocusRing::install();
    ReadingOrderFocusChain::install();  // as the application's windows have it
  }

  void deleteTakesTheCurrentRowOutOfTheQueue() {
    QList<ToolsQueueItem> items;
    for (const char* title : {"first.png", "second.png", "third.png"})
      items << ToolsQueueItem{QUuid::createUuid(), QString::fromLatin1(title), std::nullopt};
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Add Files"), &window);
    column->addWidget(before);
    QStringList removed;
    ToolsQueuePanel* panel = nullptr;
    panel = new ToolsQueuePanel(QStringLiteral("Nothing queued"), QString(), [&](const ToolsQueueItem& item) {
      removed << item.title;
      QList<ToolsQueueItem> rest = panel->items();
      rest.removeAll(item);
      panel->setItems(rest);
    });
    column->addWidget(panel);
    panel->setItems(items);
    window.resize(420, 300);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);

    QListView* list = panel->list();
    QueueKeys::key(QStringLiteral("Tab"));
    QCOMPARE(QApplication::focusWidget(), list);
    QueueKeys::key(QStringLiteral("Down"));
    QCOMPARE(list->currentIndex().row(), 1);

    // The current row shows while the list has the keyboard.
    const QRect row = list->visualRect(list->currentIndex());
    const QImage current = list->viewport()->grab().toImage();
    before->setFocus(Qt::TabFocusReason);
    QTest::qWait(60);
    const QImage notCurrent = list->viewport()->grab().toImage();
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
      current.save(dir + QStringLiteral("/queue-current.png"));
    QVERIFY2(QueueKeys::leftEdgeChange(current, notCurrent, row) >= 0.9, "the current row does not show");
    list->setFocus(Qt::TabFocusReason);

    QueueKeys::key(QStringLiteral("Delete"));
    QTRY_COMPARE(removed, QStringList{QStringLiteral("second.png")});
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->currentIndex().row(), 1);
    QueueKeys::key(QStringLiteral("Delete"));
    QTRY_COMPARE(removed, (QStringList{QStringLiteral("second.png"), QStringLiteral("third.png")}));
    QCOMPARE(panel->items().size(), 1);
  }

  // The current row's outline lies round what the row shows, never over it: no pixel of a row's
  // thumbnail, name or remove symbol changes when it becomes the current one.
  void theOutlineLeavesTheRowWhole_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("modern") << QStringLiteral("modern");
    QTest::newRow("highContrast") << QStringLiteral("highContrast");
  }
  void theOutlineLeavesTheRowWhole() {
    QFETCH(QString, theme);
    QList<ToolsQueueItem> items;
    for (const char* title : {"first.png", "second.png", "third.png"})
      items << ToolsQueueItem{QUuid::createUuid(), QString::fromLatin1(title), QStringLiteral("1920 × 1080")};
    TestScheduler scheduler;
    NotificationCenter center;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    AppSettings settings(*defaults, center, scheduler);
    settings.setUiTheme(theme);
    QWidget window;
    ThemedRoot::install(&window, settings);
    auto* column = new QVBoxLayout(&window);
    auto* panel = new ToolsQueuePanel(QStringLiteral("Nothing queued"), QString(), [](const ToolsQueueItem&) {},
                                      [](const ToolsQueueItem&) {
                                        QPixmap picture(64, 64);
                                        picture.fill(QColor(0xe0, 0x60, 0x20));
                                        return picture;
                                      });
    column->addWidget(panel);
    panel->setItems(items);
    window.resize(420, 320);
    window.show();
    QCursor::setPos(window.mapToGlobal(QPoint(-40, -40)));  // no row under the pointer
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const CurrentRowProbe::Covered c = CurrentRowProbe::coveredWhenCurrent(panel->list(), 0, [] { QTest::qWait(80); });
    QVERIFY2(c.marked > 0, "the current row does not show");
    QVERIFY2(c.changed == 0, qPrintable(CurrentRowProbe::describe(c)));
  }

  // Each row's remove symbol is a Tab stop after the list, shows the ring and is pressed by Return
  // and Space; the keyboard then stays on the remove symbol of the row that took its place. Also
  // for rows queued while the window is already on screen, as the queue fills in use.
  void theRemoveSymbolsFollowTheListInTheTabOrder_data() {
    QTest::addColumn<bool>("queuedOnScreen");
    QTest::newRow("queued before showing") << false;
    QTest::newRow("queued on screen") << true;
  }
  void theRemoveSymbolsFollowTheListInTheTabOrder() {
    QFETCH(bool, queuedOnScreen);
    QList<ToolsQueueItem> items;
    for (const char* title : {"first.png", "second.png", "third.png"})
      items << ToolsQueueItem{QUuid::createUuid(), QString::fromLatin1(title), std::nullopt};
    TestScheduler scheduler;
    NotificationCenter center;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    AppSettings settings(*defaults, center, scheduler);
    QWidget window;
    ThemedRoot::install(&window, settings);  // the ring is drawn in themed windows
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Add Files"), &window);
    column->addWidget(before);
    // Made before the queue but laid out after it: the window's Tab order is put in reading order.
    auto* after = new QPushButton(QStringLiteral("Convert All"), &window);
    QStringList removed;
    ToolsQueuePanel* panel = nullptr;
    panel = new ToolsQueuePanel(QStringLiteral("Nothing queued"), QString(), [&](const ToolsQueueItem& item) {
      removed << item.title;
      QList<ToolsQueueItem> rest = panel->items();
      rest.removeAll(item);
      panel->setItems(rest);
    });
    column->addWidget(panel);
    column->addWidget(after);
    if (!queuedOnScreen) panel->setItems(items);
    window.resize(420, 320);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);
    if (queuedOnScreen) {
      // One by one, as files are added, with the keyboard moving through the window in between.
      for (int count = 1; count <= items.size(); ++count) {
        panel->setItems(items.mid(0, count));
        QueueKeys::key(QStringLiteral("Tab"));
        QueueKeys::key(QStringLiteral("shift+Tab"));
      }
      before->setFocus(Qt::TabFocusReason);
    }

    QueueKeys::key(QStringLiteral("Tab"));
    QCOMPARE(QApplication::focusWidget(), panel->list());
    QueueKeys::key(QStringLiteral("Tab"));
    QWidget* remove = QApplication::focusWidget();
    QVERIFY(remove && remove->objectName() == QStringLiteral("queueRemoveButton"));
    QCOMPARE(remove->accessibleName(), QStringLiteral("Remove first.png"));
    QTRY_COMPARE(ThemedFocusRing::ringedWidget(), remove);
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
      window.grab().save(dir + QStringLiteral("/queue-remove-ring.png"));
    // On its row, where the symbol is drawn.
    const QRect row = panel->list()->visualRect(panel->list()->model()->index(0, 0));
    QVERIFY(row.contains(remove->geometry()));

    QueueKeys::key(QStringLiteral("Return"));
    QTRY_COMPARE(removed, QStringList{QStringLiteral("first.png")});
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->accessibleName() == QStringLiteral("Remove second.png"));
    QueueKeys::key(QStringLiteral("space"));
    QTRY_COMPARE(removed, (QStringList{QStringLiteral("first.png"), QStringLiteral("second.png")}));
    // The last one, then past it to the next control of the window.
    QueueKeys::key(QStringLiteral("Tab"));
    QCOMPARE(QApplication::focusWidget(), after);
  }
};

QUILLORA_TEST_MAIN(ToolsQueueKeyboardSessionTest)
#include "test_tools_queue_keyboard_session.moc"
