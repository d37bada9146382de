// The launch picker's content: texts per product and phase, the standalone card's fade to the
// address step, what survives going Back, Return and Escape, and the validation line.
#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "web/browser/views/browser_launch_picker_panel.h"
#include "web/browser/views/browser_launch_picker_view.h"
#include "web/browser/views/launch_picker_header.h"
#include "web/browser/views/launch_picker_option_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

using Phase = BrowserLaunchPickerPhase;

// One view with recorded handler calls, over scratch settings.
struct LaunchPickerViewRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  BrowserLaunchPickerPanelPinState pinState;
  QStringList calls;
  std::unique_ptr<BrowserLaunchPickerView> view;

  explicit LaunchPickerViewRig(BrowserProduct product, Phase phase = Phase::chooseType(),
                               std::optional<QString> message = std::nullopt) {
    BrowserLaunchPickerView::Handlers handlers;
    handlers.onSelectKind = [this](BrowserWindowKind kind) { calls << QStringLiteral("kind:") + rawValue(kind); };
    handlers.onSubmitURL = [this](const QString& text) { calls << QStringLiteral("submit:") + text; };
    handlers.onTogglePin = [this] { calls << QStringLiteral("pin"); };
    handlers.onCancel = [this] { calls << QStringLiteral("cancel"); };
    view = std::make_unique<BrowserLaunchPickerView>(settings, product, phase, QString(), message, pinState,
                                                     std::move(handlers));
    view->resize(480, 400);
    view->show();
  }
  // Waits for a phase change to have switched and faded in again.
  bool settlesAt(const Phase& phase) {
    return QTest::qWaitFor([&] { return view->displayedPhase() == phase && view->isPhaseVisible(); }, 2000);
  }
};

}  // namespace

Q_DECLARE_METATYPE(BrowserLaunchPickerPhase)
Q_DECLARE_METATYPE(BrowserProduct)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestBrowserLaunchPickerView : public QObject {
  Q_OBJECT
 private slots:
  void chooserTextsPerProduct_data() {
    QTest::addColumn<BrowserProduct>("product");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tabbed");
    QTest::addColumn<QString>("standalone");
    QTest::newRow("capture") << BrowserProduct::webCapture << "Open Web Capture" << "Tabbed Web Capture"
                             << "Standalone Web Capture";
    QTest::newRow("recording") << BrowserProduct::webRecording << "Open Recording Browser"
                               << "Tabbed Recording Browser" << "Standalone Recording";
  }
  void chooserTextsPerProduct() {
    QFETCH(BrowserProduct, product);
    QFETCH(QString, title);
    QFETCH(QString, tabbed);
    QFETCH(QString, standalone);
    LaunchPickerViewRig rig(product);
    QCOMPARE(rig.view->header()->title(), title);
    QCOMPARE(rig.view->header()->subtitle(),
             QStringLiteral("Choose a tabbed browser workspace or a single-page standalone window."));
    QCOMPARE(rig.view->tabbedCard()->title(), tabbed);
    QCOMPARE(rig.view->standaloneCard()->title(), standalone);
    QCOMPARE(rig.view->standaloneCard()->detail(), QStringLiteral("One page per window — quick capture or recording."));
    // Both cards draw a symbol the icon set has.
    QVERIFY2(ThemeSymbol::exists(rig.view->tabbedCard()->systemImage()), qPrintable(rig.view->tabbedCard()->systemImage()));
    QVERIFY2(ThemeSymbol::exists(rig.view->standaloneCard()->systemImage()),
             qPrintable(rig.view->standaloneCard()->systemImage()));
    QVERIFY(!rig.view->addressField());
    QVERIFY(!rig.view->primaryButton());
    QVERIFY(!rig.view->backButton());
    QVERIFY(rig.view->cancelButton());
  }

  void tabbedCardSelectsTabbedAndReturnDoesNothingInTheChooser() {
    LaunchPickerViewRig rig(BrowserProduct::webCapture);
    QTest::keyClick(rig.view.get(), Qt::Key_Return);
    QVERIFY(rig.calls.isEmpty());
    rig.view->tabbedCard()->click();
    QCOMPARE(rig.calls, QStringList{"kind:tabbed"});
  }

  void standaloneCardFadesToTheAddressStepWithoutCallingAnything() {
    LaunchPickerViewRig rig(BrowserProduct::webCapture);
    rig.view->standaloneCard()->click();
    // The cards fade out first; the step switches only after the fade.
    QVERIFY(!rig.view->isPhaseVisible());
    QCOMPARE(rig.view->displayedPhase(), Phase::chooseType());
    QVERIFY(rig.settlesAt(Phase::enterURL(BrowserWindowKind::standalone)));
    QCOMPARE(rig.view->header()->title(), QStringLiteral("Enter URL"));
    QCOMPARE(rig.view->header()->subtitle(),
             QStringLiteral("Standalone windows have no tabs, bookmarks, or saved session."));
    QVERIFY(rig.view->addressField());
    QCOMPARE(rig.view->addressField()->text(), QString());
    QCOMPARE(rig.view->addressField()->placeholderText(), QStringLiteral("https://example.com"));
    QVERIFY(rig.view->backButton());
    QCOMPARE(rig.view->primaryButton()->text(), QStringLiteral("Done"));
    QVERIFY(rig.calls.isEmpty());
  }

  void typedAddressSurvivesBackAndReturnSubmitsIt() {
    LaunchPickerViewRig rig(BrowserProduct::webRecording);
    rig.view->standaloneCard()->click();
    QVERIFY(rig.settlesAt(Phase::enterURL(BrowserWindowKind::standalone)));
    QTest::keyClicks(rig.view->addressField(), QStringLiteral("example.org"));
    rig.view->backButton()->click();
    QVERIFY(rig.settlesAt(Phase::chooseType()));
    QCOMPARE(rig.view->header()->title(), QStringLiteral("Open Recording Browser"));
    rig.view->standaloneCard()->click();
    QVERIFY(rig.settlesAt(Phase::enterURL(BrowserWindowKind::standalone)));
    QCOMPARE(rig.view->addressField()->text(), QStringLiteral("example.org"));
    QTest::keyClick(rig.view->addressField(), Qt::Key_Return);
    QCOMPARE(rig.calls, QStringList{"submit:example.org"});
  }

  void emptyAddressIsSubmittedAsTyped() {
    LaunchPickerViewRig rig(BrowserProduct::webCapture, Phase::enterURL(BrowserWindowKind::standalone));
    rig.view->primaryButton()->click();
    QCOMPARE(rig.calls, QStringList{"submit:"});
  }

  void pickAnotherHasGoAndNoBack() {
    LaunchPickerViewRig rig(BrowserProduct::webCapture, Phase::pickAnotherURL());
    QCOMPARE(rig.view->header()->title(), QStringLiteral("Pick another URL"));
    QCOMPARE(rig.view->header()->subtitle(), QStringLiteral("Opens another standalone window at the URL you enter."));
    QVERIFY(!rig.view->backButton());
    QCOMPARE(rig.view->primaryButton()->text(), QStringLiteral("Go"));
    QTest::keyClicks(rig.view->addressField(), QStringLiteral("a.example"));
    QTest::keyClick(rig.view->addressField(), Qt::Key_Enter);
    QCOMPARE(rig.calls, QStringList{"submit:a.example"});
  }

  void escapeAndCancelCancelInEveryPhase_data() {
    QTest::addColumn<Phase>("phase");
    QTest::newRow("choose") << Phase::chooseType();
    QTest::newRow("enter") << Phase::enterURL(BrowserWindowKind::standalone);
    QTest::newRow("another") << Phase::pickAnotherURL();
  }
  void escapeAndCancelCancelInEveryPhase() {
    QFETCH(Phase, phase);
    LaunchPickerViewRig rig(BrowserProduct::webCapture, phase);
    QWidget* focus = rig.view->addressField() ? static_cast<QWidget*>(rig.view->addressField()) : rig.view.get();
    QTest::keyClick(focus, Qt::Key_Escape);
    rig.view->cancelButton()->click();
    QCOMPARE(rig.calls, (QStringList{"cancel", "cancel"}));
  }

  void validationMessageShowsOnlyWhenNotEmpty_data() {
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<bool>("shown");
    QTest::newRow("none") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    QTest::newRow("message") << std::optional<QString>(QStringLiteral("“x” is not a valid URL.")) << true;
  }
  void validationMessageShowsOnlyWhenNotEmpty() {
    QFETCH(std::optional<QString>, message);
    QFETCH(bool, shown);
    LaunchPickerViewRig rig(BrowserProduct::webCapture, Phase::enterURL(BrowserWindowKind::standalone), message);
    QCOMPARE(rig.view->validationLabel() != nullptr, shown);
    if (shown) QCOMPARE(rig.view->validationLabel()->text(), *message);
  }

  void pinButtonFollowsThePinState() {
    LaunchPickerViewRig rig(BrowserProduct::webCapture);
    QAbstractButton* pin = rig.view->header()->pinButton();
    QCOMPARE(pin->accessibleName(), QStringLiteral("Pin panel"));
    pin->click();
    QCOMPARE(rig.calls, QStringList{"pin"});
    rig.pinState.setPinned(true);
    QCOMPARE(pin->accessibleName(), QStringLiteral("Unpin panel"));
  }
};

QUILLORA_TEST_MAIN(TestBrowserLaunchPickerView)
#include "test_browser_launch_picker_view.moc"
