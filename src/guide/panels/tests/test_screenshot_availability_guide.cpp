// The screenshot-availability page and panel: its cards, their notes and order, the Web Capture
// card following the network setting, the page width, and the panel frame's switch and Done.
#include "platform/testing/test_registry.h"

#include "guide_windows/layout/views/informational_guide_grid.h"
#include "guide/magnifier/views/mini_magnifier_host.h"
#include "guide/magnifier/views/mini_magnifier_toggle_button.h"
#include "guide/panels/views/guide_explanation_card.h"
#include "guide/panels/views/screenshot_availability_guide_sheet.h"
#include "guide/panels/views/screenshot_availability_guide_view.h"
#include "fixtures/guide_panel_rig.h"
#include "ui/controls/views/informational_cards.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

QStringList methods(const QList<RecordingMethodCard*>& cards) {
  QStringList names;
  for (RecordingMethodCard* card : cards) names << card->content().method;
  return names;
}

}  // namespace

class ScreenshotAvailabilityGuideTest : public QObject {
  Q_OBJECT

 private slots:
  void cardsInOrderWithTheirNotes() {
    GuidePanelRig rig;
    rig.settings.setWebCaptureNetworkEnabled(false);
    ScreenshotAvailabilityGuideSheet sheet(rig.settings, [] { return std::optional<QString>(); });
    const auto cards = sheet.cards();
    QCOMPARE(methods(cards), QStringList({"Full Screen", "Selection", "Window", "Multiple Windows", "Focus Display",
                                          "Capture All Displays"}));
    QCOMPARE(sheet.grid()->itemCount(), 6);
    const QString both = QStringLiteral("Available in single-display and multi-display mode.");
    const QString multiOnly = QStringLiteral("Available in multi-display mode only.");
    const QStringList notes{both, both, both, both, multiOnly, multiOnly};
    for (int i = 0; i < cards.size(); ++i) QCOMPARE(cards[i]->content().availabilityNote.value_or(QString()), notes[i]);
    // Only the window card opens with the shortcut line.
    const QString line = QStringLiteral("Optional multi-window shortcut (not assigned) captures up to 10 on the same hotkey");
    QCOMPARE(cards[2]->content().considerations.first(), line);
    QCOMPARE(cards[2]->content().considerations.mid(1),
             QStringList({"Pick the window in Window Manager, then click Capture", "One screenshot file",
                          "Window must remain available during capture"}));
    for (int i : {0, 1, 3, 4, 5}) QVERIFY(!cards[i]->content().considerations.contains(line));
  }

  // Switching the network on adds the Web Capture card last at once, and off takes it away.
  void webCaptureFollowsTheNetworkSetting() {
    GuidePanelRig rig;
    rig.settings.setWebCaptureNetworkEnabled(false);
    ScreenshotAvailabilityGuideSheet sheet(rig.settings, [] { return std::optional<QString>(QStringLiteral("Ctrl+Alt+4")); });
    rig.settings.setWebCaptureNetworkEnabled(true);
    QCOMPARE(sheet.cards().size(), 7);
    QCOMPARE(sheet.grid()->itemCount(), 7);
    const auto web = sheet.cards().last()->content();
    QCOMPARE(web.method, QStringLiteral("Web Capture"));
    QCOMPARE(web.availabilityNote.value_or(QString()), QStringLiteral("Available in single-display and multi-display mode."));
    QVERIFY(web.considerations.contains(QStringLiteral("Opens from the tray menu, hotkey, or toolkit")));
    QCOMPARE(sheet.cards()[2]->content().considerations.first(),
             QStringLiteral("Optional multi-window shortcut (Ctrl+Alt+4) captures up to 10 on the same hotkey"));
    rig.settings.setWebCaptureNetworkEnabled(false);
    QCOMPARE(sheet.cards().size(), 6);
  }

  // At most 1200 wide and centred; the grid inside (inset 28) takes three columns from 1008.
  void pageWidthAndColumns() {
    GuidePanelRig rig;
    ScreenshotAvailabilityGuideSheet sheet(rig.settings, [] { return std::optional<QString>(); });
    sheet.resize(1400, sheet.heightForWidth(1400) > 0 ? sheet.heightForWidth(1400) : 3000);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QTRY_COMPARE(sheet.page()->width(), 1200);
    QCOMPARE(sheet.page()->x(), 100);
    QTRY_COMPARE(sheet.grid()->geometry().width(), 1200);
    QCOMPARE(sheet.grid()->columnCount(), 3);
    QCOMPARE(sheet.cards()[2]->y(), sheet.cards()[0]->y());
    QVERIFY(sheet.cards()[3]->y() > sheet.cards()[0]->y());
    QCOMPARE(InformationalGuideGrid::columnCount(6, 320, 24, 1008), 3);
    QCOMPARE(InformationalGuideGrid::columnCount(6, 320, 24, 1007), 2);
  }

  // The switch reads Off, then On and selected; Done and Escape both cancel.
  void panelFrame() {
    GuidePanelRig rig;
    int cancels = 0;
    int pins = 0;
    ScreenshotAvailabilityGuideView view(rig.settings, rig.pinState, rig.session, [&pins] { ++pins; },
                                         [&cancels] { ++cancels; });
    view.resize(900, 600);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    MiniMagnifierToggleButton* toggle = view.magnifierToggle();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Mini magnifier"));
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("Off"));
    QVERIFY(!accessible->state().selected);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(rig.session.isOn());
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("On"));
    QVERIFY(accessible->state().checked && accessible->state().selected);
    QVERIFY(toggle->isChecked());
    QVERIFY(view.magnifierHost()->isLensShown());
    QVERIFY(QuilloraBorderlessWindowMovementController::isMovementSuppressed(&view));

    QTest::mouseClick(view.doneButton(), Qt::LeftButton);
    QTest::keyClick(view.window(), Qt::Key_Escape);
    QCOMPARE(cancels, 2);
    // Hiding the panel lets its window move again; the lens stays on for the next showing.
    view.hide();
    QVERIFY(!QuilloraBorderlessWindowMovementController::isMovementSuppressed(&view));
    QVERIFY(rig.session.isOn());
  }

  // Too small for an 8-point lens: no lens, though the switch says On.
  void noLensInATinyArea() {
    GuidePanelRig rig;
    auto* content = new QWidget;
    MiniMagnifierHost host(rig.session, content);
    host.resize(200, 30);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    MiniMagnifierToggleButton toggle(rig.session);
    toggle.click();
    QCOMPARE(toggle.accessibleValue(), QStringLiteral("On"));
    QVERIFY(!host.isLensShown());
    host.resize(300, 200);
    QTRY_VERIFY(host.isLensShown());
  }

  // A long detail wraps and the card grows; the text column never moves with the symbol.
  void explanationCardWraps() {
    const QString detail = QStringLiteral("A long explanation that keeps going. ").repeated(12);
    GuideExplanationCard card({QStringLiteral("x"), QStringLiteral("Title"), detail, QStringLiteral("eye")});
    GuideExplanationCard shortCard(QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("a.very.wide.symbol.name"));
    QVERIFY(card.heightForWidth(300) > card.heightForWidth(900));
    card.resize(300, card.heightForWidth(300));
    QVERIFY(card.detailRect().bottom() <= card.height() - GuideExplanationCard::kPadding);
    QCOMPARE(GuideExplanationCard::textLeft(), 12 + 32 + 12);
    QCOMPARE(card.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  }
};

QUILLORA_TEST_MAIN(ScreenshotAvailabilityGuideTest)
#include "test_screenshot_availability_guide.moc"
