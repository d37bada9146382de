// The exclusion editor and its removal list used from the keyboard alone, with the desktop's own
// keys (xdotool): Tab reaches the list as one stop, the arrows move a current row that shows,
// Space turns its switch, Delete asks to remove it (Escape keeps it), and Tab goes on to the rows'
// own buttons.
#include "platform/testing/test_registry.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/exclusion_row_view.h"
#include "settings_window/tabs/exclusions/views/remove_application_sheet.h"
#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"
#include "ui/theme/tests/fixtures/current_row_probe.h"
#include "ui/theme/views/reading_order_focus_chain.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/themed_root.h"
#include "exclusion_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString kAlpha = QStringLiteral("org.example.Alpha");
const QString kBeta = QStringLiteral("org.example.Beta");
const QString kGamma = QStringLiteral("org.example.Gamma");

void key(const QString& keys) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
  QTest::qWait(120);
}

QWidget* listOf(const QWidget* owner);

// Tab until `owner`'s list has the keyboard; the Tab presses it took, or -1.
int tabToList(const QWidget* owner) {
  for (int i = 1; i <= 30; ++i) {
    key(QStringLiteral("Tab"));
    if (QApplication::focusWidget() == listOf(owner)) return i;
  }
  return -1;
}

// The list shown (one built again replaces the last, which goes later).
QWidget* listOf(const QWidget* owner) {
  for (QWidget* list : owner->findChildren<QWidget*>(QStringLiteral("exclusionList")))
    if (!list->isHidden()) return list;
  return nullptr;
}

int currentRow(const QWidget* owner) {
  const KeyboardRowColumn* column = KeyboardRowColumn::of(listOf(owner));
  return column ? column->currentRow() : -1;
}

// A top-level window holding `content`, active.
bool showActive(QWidget& window, QWidget* content) {
  auto* column = new QVBoxLayout(&window);
  column->addWidget(content);
  window.resize(520, 420);
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

}  // namespace

class ExclusionKeyboardSessionTest : public QObject {
  Q_OBJECT
  std::optional<TestEnvironment::IsolatedHome> m_home;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    // As the application does with its interface theme.
    ReadingOrderFocusChain::install();
    ThemedFocusRing::install();
  }
  void init() { m_home.emplace(); }
  void cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_home.reset();
  }

  // The current row's outline lies round what the row shows, never over it: no pixel of a row's
  // icon, name or switch changes when it becomes the current one.
  void theOutlineLeavesTheRowWhole_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("modern") << QStringLiteral("modern");
    QTest::newRow("highContrast") << QStringLiteral("highContrast");
  }
  void theOutlineLeavesTheRowWhole() {
    QFETCH(QString, theme);
    ExclusionTestRig rig;
    rig.settings->setUiTheme(theme);
    rig.settings->setAllAddedApps({kAlpha, kBeta, kGamma});
    rig.settings->setExcludedAppsFromWindowCapture({kAlpha});
    QWidget window;
    ThemedRoot::install(&window, *rig.settings);
    auto* editor = new WindowCaptureExclusionManager(*rig.settings, {});
    QVERIFY(showActive(window, editor));
    QTRY_COMPARE(editor->rows().size(), 3);
    QCursor::setPos(window.mapToGlobal(QPoint(-40, -40)));
    QVERIFY2(tabToList(editor) > 0, "Tab never reaches the list");
    QWidget* list = listOf(editor);
    key(QStringLiteral("Down"));
    QCOMPARE(currentRow(editor), 1);
    const QImage unmarked = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    key(QStringLiteral("Up"));
    QCOMPARE(currentRow(editor), 0);
    const QImage marked = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const CurrentRowProbe::Covered c = CurrentRowProbe::covered(unmarked, marked, editor->rows().at(0)->geometry());
    QVERIFY2(c.marked > 0, "the current row does not show");
    QVERIFY2(c.changed == 0, qPrintable(CurrentRowProbe::describe(c)));
  }

  void theEditorListIsUsedFromTheKeyboard() {
    ExclusionTestRig rig;
    rig.settings->setAllAddedApps({kAlpha, kBeta, kGamma});
    rig.settings->setExcludedAppsFromWindowCapture({kAlpha});
    QWidget window;
    auto* editor = new WindowCaptureExclusionManager(*rig.settings, {});
    QVERIFY(showActive(window, editor));
    QTRY_COMPARE(editor->rows().size(), 3);

    QVERIFY2(tabToList(editor) > 0, "Tab never reaches the list");
    QCOMPARE(currentRow(editor), 0);
    key(QStringLiteral("Down"));
    key(QStringLiteral("Down"));
    key(QStringLiteral("Up"));
    QCOMPARE(currentRow(editor), 1);
    // The current row shows: its outline lies over it while the list has the keyboard.
    auto* marker = listOf(editor)->findChild<QWidget*>(QStringLiteral("currentRowMarker"), Qt::FindDirectChildrenOnly);
    QWidget* beta = editor->rows().at(1);
    QVERIFY(marker && marker->isVisible());
    QCOMPARE(marker->geometry(), beta->geometry());
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
      window.grab().save(dir + QStringLiteral("/exclusion-current.png"));

    // Space turns the current row's switch; the list built again keeps the keyboard on that row.
    key(QStringLiteral("space"));
    QTRY_COMPARE(rig.stored(QStringLiteral("ExcludedAppsFromWindowCapture")), (QStringList{kAlpha, kBeta}));
    QTRY_COMPARE(QApplication::focusWidget(), listOf(editor));
    QCOMPARE(currentRow(editor), 1);

    // Delete asks; Escape keeps the application; Remove takes it out.
    key(QStringLiteral("Delete"));
    QTRY_VERIFY(editor->rowRemovalAlert() && editor->rowRemovalAlert()->isVisible());
    QCOMPARE(editor->rowRemovalAlert()->informativeText(), ExclusionListParts::removalQuestion(kBeta));
    QCOMPARE(editor->rowRemovalAlert()->defaultButton()->text(), QStringLiteral("Cancel"));
    QTRY_VERIFY(editor->rowRemovalAlert()->isActiveWindow());
    key(QStringLiteral("Escape"));
    QTRY_VERIFY(!editor->rowRemovalAlert());
    QCOMPARE(rig.stored(QStringLiteral("AllAddedApps")), (QStringList{kAlpha, kBeta, kGamma}));
    QTRY_COMPARE(QApplication::focusWidget(), listOf(editor));
    key(QStringLiteral("Delete"));
    QTRY_VERIFY(editor->rowRemovalAlert() && editor->rowRemovalAlert()->isVisible());
    ExclusionListParts::destructiveButton(editor->rowRemovalAlert())->click();
    QTRY_COMPARE(rig.stored(QStringLiteral("AllAddedApps")), (QStringList{kAlpha, kGamma}));

    // Tab goes on from the list to the rows' own switches.
    QTRY_COMPARE(editor->rows().size(), 2);
    QTRY_VERIFY(listOf(editor) && listOf(editor)->isVisible());
    QTRY_VERIFY(window.isActiveWindow());
    QTest::qWait(300);  // the applications' reload builds the list once more
    listOf(editor)->setFocus(Qt::TabFocusReason);
    key(QStringLiteral("Tab"));
    QCOMPARE(QApplication::focusWidget(), editor->rows().at(0)->excludeSwitch());
  }

  void theRemovalListAsksForTheCurrentRow() {
    ExclusionTestRig rig;
    rig.settings->setAllAddedApps({kAlpha, kBeta});
    rig.settings->setExcludedAppsFromWindowCapture({kAlpha, kBeta});
    ExclusionModel model([] { return QList<RunningApplication>{}; }, {});
    QWidget window;
    auto* sheet = new RemoveApplicationSheet(model, *rig.settings);
    QVERIFY(showActive(window, sheet));
    QCOMPARE(sheet->rows().size(), 2);

    QVERIFY2(tabToList(sheet) > 0, "Tab never reaches the list");
    key(QStringLiteral("End"));
    QCOMPARE(currentRow(sheet), 1);
    key(QStringLiteral("Delete"));
    QTRY_VERIFY(sheet->confirmation() && sheet->confirmation()->isVisible());
    QCOMPARE(sheet->confirmation()->informativeText(), ExclusionListParts::removalQuestion(sheet->rows().at(1)->nameText()));
    QTRY_VERIFY(sheet->confirmation()->isActiveWindow());
    key(QStringLiteral("Escape"));
    QTRY_VERIFY(!sheet->confirmation());
    QCOMPARE(rig.stored(QStringLiteral("ExcludedAppsFromWindowCapture")), (QStringList{kAlpha, kBeta}));
  }
};

QUILLORA_TEST_MAIN(ExclusionKeyboardSessionTest)
#include "test_exclusion_keyboard_session.moc"
