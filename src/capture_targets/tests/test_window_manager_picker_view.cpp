// The picker's widgets offscreen over a scripted model: grid states and messages, the layouts
// of each kind, clicks at the limit, double clicks, the side column (count, limit notice,
// microphone slots), the permission note, the rail icon's slit, and the panel's saved frame.
#include "platform/testing/test_registry.h"
#include "capture_targets/views/window_manager_picker_panel.h"
#include "capture_targets/views/window_manager_picker_view.h"
#include "capture_targets/views/window_manager_selection_rail_toggle_icon.h"
#include "capture_targets/views/window_manager_selection_side_panel.h"
#include "capture_targets/views/window_picker_card.h"
#include "guide_windows/views/guide_window_controller.h"
#include "picker_model_fixture.h"
#include "ui/theme/views/themed_buttons.h"
#include "platform/desktop/screen_capture_permission.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_root.h"

#include <QLabel>
#include <QScreen>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using Session = WindowManagerOverlaySession;

namespace {

struct PickerViewFixture {
  PickerModelFixture catalogue;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<WindowManagerOverlayModel> model;
  std::unique_ptr<WindowManagerPickerView> view;
  int confirms = 0;
  int cancels = 0;

  explicit PickerViewFixture(const Session& session, int windows = 4) {
    for (quint32 id = 1; id <= quint32(windows); ++id) catalogue.items << PickerModelFixture::item(id, "App");
    settings = std::make_unique<AppSettings>(*catalogue.defaults, catalogue.center, catalogue.scheduler);
    model = catalogue.model(session);
    view = std::make_unique<WindowManagerPickerView>(*model, [this] { ++confirms; }, [this] { ++cancels; });
    ThemedRoot::install(view.get(), *settings);
    view->resize(920, 560);
    view->show();
  }
  void click(quint32 id, bool twice = false) {
    WindowPickerCard* card = view->card(id);
    QVERIFY(card);
    QTest::mouseClick(card, Qt::LeftButton);
    if (!twice) return;
    // A double click as the desktop delivers it: the second press, then the double click.
    QTest::mousePress(card, Qt::LeftButton);
    const QPointF at = QRectF(card->rect()).center();
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, card->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(card, &doubleClick);
    QTest::mouseRelease(card, Qt::LeftButton);
  }
  template <typename T>
  T* named(const QString& name) const {
    return view->findChild<T*>(name);
  }
};

class DeniedCapturePermission final : public ScreenCapturePermission {
 public:
  bool preflight() const override { return false; }
};

}  // namespace

class WindowManagerPickerViewTest : public QObject {
  Q_OBJECT
 private slots:
  void gridStatesAndMessages() {
    PickerViewFixture empty(Session::singleScreenshot(false), 0);
    QCOMPARE(empty.view->gridState(),
             QStringLiteral("No capturable windows found. Open an app window, or adjust exclusion settings in App Behavior."));
    PickerViewFixture game(Session::singleRecording(WindowSelectionEligibility::Context::mobilityCoreRecording, true), 0);
    QVERIFY(game.view->gridState().startsWith(QStringLiteral("No game windows found.")));

    PickerViewFixture f(Session::multiScreenshot(false, 10));
    QCOMPARE(f.view->gridState(), QStringLiteral("grid"));
    QCOMPARE(f.view->cards().size(), 4);
    f.model->setWindowSearchText(QStringLiteral("nothing like it"));
    QCOMPARE(f.view->gridState(), QStringLiteral("No windows match your search."));
    QVERIFY(f.named<QWidget>(QStringLiteral("pickerClearSearch"))->isVisibleTo(f.view.get()));
    f.model->setWindowSearchText(QString());
    QCOMPARE(f.view->gridState(), QStringLiteral("grid"));
    QVERIFY(!f.named<QWidget>(QStringLiteral("pickerClearSearch"))->isVisibleTo(f.view.get()));
    QVERIFY(!f.named<QWidget>(QStringLiteral("pickerOtherAppsHeading")));
  }

  void aMultiKindWithAMaximumOfOneUsesTheSingleLayout() {
    PickerViewFixture f(Session::multiScreenshot(false, 1));
    QCOMPARE(f.named<QLabel>(QStringLiteral("pickerTitle"))->text(), QStringLiteral("Multi-Window Screenshot"));
    QCOMPARE(f.view->minimumWidth(), 480);
    QVERIFY(!f.view->sidePanel());
    QVERIFY(!f.named<QWidget>(QStringLiteral("sidePanelToggle")));
    QCOMPARE(f.named<QLabel>(QStringLiteral("pickerInstruction"))->text(), QStringLiteral("Select one window, then click Capture."));
    QVERIFY(!f.named<QWidget>(QStringLiteral("pickerConfirm"))->isEnabled());
    f.click(2);
    f.click(3, true);
    QCOMPARE(f.model->selectedWindowIDs(), (QList<quint32>{3}));
    QCOMPARE(f.confirms, 1);
  }

  void clicksAtTheLimitAndTheSideColumn() {
    PickerViewFixture f(Session::multiRecording(3), 4);
    f.settings->setRecordMicrophone(true);
    QCOMPARE(f.view->minimumWidth(), 740);
    WindowManagerSelectionSidePanel* side = f.view->sidePanel();
    QVERIFY(side);
    QCOMPARE(side->countText(), QStringLiteral("0 / 3"));
    QCOMPARE(side->microphoneSlotCount(), 0);
    for (quint32 id : {1, 2, 3, 4}) f.click(id);
    QCOMPARE(f.model->selectedWindowIDs(), (QList<quint32>{1, 2, 3}));  // the fourth is refused
    QVERIFY(f.named<QWidget>(QStringLiteral("pickerConfirm"))->isEnabled());
    QCOMPARE(side->countText(), QStringLiteral("3 / 3"));
    QCOMPARE(side->limitNoticeText(), QStringLiteral("Maximum of 3 windows selected."));
    QCOMPARE(side->microphoneSlotCount(), 3);
    f.click(2, true);  // a double click in the multi layout acts as two clicks
    QCOMPARE(f.model->selectedWindowIDs(), (QList<quint32>{1, 3, 2}));
    QCOMPARE(f.confirms, 0);
    f.click(1);
    QCOMPARE(side->limitNoticeText(), QString());
    QCOMPARE(side->microphoneSlotCount(), 2);

    // The column's state is the model's, stored for the next picker.
    QTest::mouseClick(f.named<QWidget>(QStringLiteral("sidePanelToggle")), Qt::LeftButton);
    QVERIFY(f.model->isSelectionSidePanelCollapsed());
    QVERIFY(!side->isVisibleTo(f.view.get()));
  }

  void theGamePathShowsItsNoteAndOpensTheGuide() {
    PickerViewFixture f(Session::singleRecording(WindowSelectionEligibility::Context::mobilityCoreRecording, true));
    QVERIFY(!f.view->isGameSetupNoteShown());
    f.click(2);
    QVERIFY(!f.view->isGameSetupNoteShown());
    f.catalogue.ineligible = {2};
    f.model->setRecordingPickShowAllWindows(true);  // any change redraws
    QVERIFY(f.view->isGameSetupNoteShown());
    QVERIFY(f.view->card(2)->showsSetupRequired());
    QVERIFY(!f.view->card(1)->showsSetupRequired());

    GlassyButton* guide = nullptr;
    for (auto* button : f.view->findChildren<GlassyButton*>())
      if (button->text() == QStringLiteral("Have custom launcher games?")) guide = button;
    QVERIFY(guide);
    QTest::mouseClick(guide, Qt::LeftButton);
    const auto open = GuideWindowController::openControllers();
    QCOMPARE(open.keys(), (QList<GuideWindowID>{GuideWindowID::appCoreGamesGuide}));
    open.value(GuideWindowID::appCoreGamesGuide)->close();
    QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
  }

  // Every line of the picker's text shows whole at the panel's own size, in each kind: a wrapped
  // label as tall as its lines need at its width (the game path's subtitle beside the buttons
  // lost its second line), the others as wide as their text.
  void everyLineOfTextShowsWhole_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("game window recording") << 0;
    QTest::newRow("window screenshot") << 1;
    QTest::newRow("several windows") << 2;
  }
  void everyLineOfTextShowsWhole() {
    QFETCH(int, kind);
    const Session session = kind == 0   ? Session::singleRecording(WindowSelectionEligibility::Context::mobilityCoreRecording, true)
                            : kind == 1 ? Session::singleScreenshot(false)
                                        : Session::multiScreenshot(false, 10);
    PickerViewFixture f(session);
    QTest::qWait(50);  // laid out
    QStringList cut;
    for (QLabel* label : f.view->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(f.view.get()) || label->text().isEmpty()) continue;
      const bool whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                           : label->width() >= label->sizeHint().width() &&
                                                 label->height() >= label->sizeHint().height();
      if (!whole)
        cut << QStringLiteral("\"%1\": %2x%3, needs %4").arg(label->text()).arg(label->width()).arg(label->height())
                   .arg(label->wordWrap() ? QStringLiteral("%1 high").arg(label->heightForWidth(label->width()))
                                          : QStringLiteral("%1x%2").arg(label->sizeHint().width()).arg(label->sizeHint().height()));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
  }

  void thePermissionNoteFollowsThePermission() {
    DeniedCapturePermission denied;
    ScreenCapturePermission::install(&denied);
    PickerViewFixture f(Session::singleScreenshot(false));
    QVERIFY(f.view->isPermissionNoteShown());
    ScreenCapturePermission::install(nullptr);
    f.model->setWindowSearchText(QStringLiteral("a"));  // any change redraws
    QVERIFY(!f.view->isPermissionNoteShown());
  }

  void theRailSlitErasesOnlyTheFrontLayer() {
    const QColor ink(60, 60, 60);
    WindowManagerSelectionRailToggleIcon open;
    WindowManagerSelectionRailToggleIcon collapsed;
    collapsed.isCollapsed = true;
    // Columns where the slit took something away, against the same icon without a slit.
    const auto cutWidth = [&](WindowManagerSelectionRailToggleIcon icon) {
      const QImage cut = icon.render(ink, 4);
      icon.sliceHeight = 0;
      const QImage whole = icon.render(ink, 4);
      int columns = 0;
      for (int x = 0; x < cut.width(); ++x) {
        bool changed = false;
        for (int y = 0; y < cut.height() && !changed; ++y) changed = qAlpha(cut.pixel(x, y)) < qAlpha(whole.pixel(x, y));
        columns += changed;
      }
      return columns;
    };
    QCOMPARE(cutWidth(open), 8);        // 2 points at 4 pixels per point
    QCOMPARE(cutWidth(collapsed), 12);  // 3 points
    WindowManagerSelectionRailToggleIcon away;
    away.sliceOffsetX = 40;  // entirely off the symbol: nothing is erased
    WindowManagerSelectionRailToggleIcon uncut;
    uncut.sliceHeight = 0;
    QCOMPARE(away.render(ink, 2), uncut.render(ink, 2));
  }

  void aSavedFrameCountsOnlyWhenWellOnAScreen_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("used");
    // A screen's available area is 0,0 1920×1080; the panel is 920 wide.
    QTest::newRow("inside") << "{{100, 100}, {920, 560}}" << true;
    QTest::newRow("100 across") << "{{-820, 100}, {920, 560}}" << true;
    QTest::newRow("50 across") << "{{-870, 100}, {920, 560}}" << false;
    QTest::newRow("far away") << "{{9000, 100}, {920, 560}}" << false;
    QTest::newRow("unreadable") << "somewhere" << false;
  }
  void aSavedFrameCountsOnlyWhenWellOnAScreen() {
    QFETCH(QString, saved);
    QFETCH(bool, used);
    const auto frame = WindowManagerPickerPanelController::usableFrame(saved, {QRectF(0, 0, 1920, 1080)});
    QCOMPARE(frame.has_value(), used);
  }

  void escapeAndCancelReportADismissalOnce() {
    PickerModelFixture catalogue;
    catalogue.items << PickerModelFixture::item(1, "App");
    auto model = catalogue.model(Session::singleScreenshot(false));
    WindowManagerPickerPanelController panel(catalogue.defaults.get());
    int confirms = 0, dismissals = 0;
    panel.show(*model, [&] { ++confirms; }, [&] { ++dismissals; });
    QVERIFY(panel.panel()->isVisible());
    // Its own size, within the screen's.
    QCOMPARE(panel.panel()->size(), QSize(920, 560).boundedTo(panel.panel()->screen()->availableGeometry().size()));
    QVERIFY(panel.hasKeyMonitor());
    panel.cancel();
    QCOMPARE(dismissals, 1);
    QVERIFY(!panel.panel()->isVisible());
    QVERIFY(!panel.hasKeyMonitor());
    panel.panel()->close();  // the later close reports nothing more
    QCOMPARE(dismissals, 1);
    QVERIFY(catalogue.defaults->stringValue(WindowManagerPickerPanelController::kFrameKey).has_value());
    QCOMPARE(confirms, 0);
  }
};

QUILLORA_TEST_MAIN(WindowManagerPickerViewTest)
#include "test_window_manager_picker_view.moc"
