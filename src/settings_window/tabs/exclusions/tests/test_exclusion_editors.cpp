// The two exclusion editors and their removal lists, driven through their controls over real
// settings and a real recording manager.
#include "platform/testing/test_registry.h"
#include "platform/testing/test_environment.h"
#include "recording/engine/mobility_core_state.h"
#include "settings_window/tabs/exclusions/views/exclusion_cards.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/exclusion_row_view.h"
#include "settings_window/tabs/exclusions/views/recording_exclusion_manager.h"
#include "settings_window/tabs/exclusions/views/remove_application_sheet.h"
#include "settings_window/tabs/exclusions/views/remove_recording_application_sheet.h"
#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"
#include "settings_window/tabs/exclusions/exclusion_lists.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"
#include "exclusion_test_support.h"
#include "settings_window/tabs/exclusions/views/exclusion_editor_chrome.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

const QString kHelper = QStringLiteral("org.example.Helper");
const QString kWindowAdded = QStringLiteral("AllAddedApps");
const QString kWindowExcluded = QStringLiteral("ExcludedAppsFromWindowCapture");
const QString kWindowNotice = QStringLiteral("WindowCaptureExclusionsChanged");
const QString kRecAdded = QStringLiteral("AllAddedAppsForMobilityCoreRecording");
const QString kRecExcluded = QStringLiteral("ExcludedAppsFromMobilityCoreRecording");
const QString kRecNotice = QStringLiteral("MobilityCoreRecordingExclusionChanged");

// A chooser that answers at once with what the test put in `answer`, counting its uses.
struct ScriptedChooser {
  std::optional<QString> answer;
  int opened = 0;
  ExclusionApplicationChooser chooser() {
    return [this](QWidget*, ApplicationChooser::Completion done) {
      ++opened;
      done(answer);
    };
  }
};

template <typename Editor>
QStringList rowNames(const Editor& editor) {
  QStringList names;
  for (const ExclusionRowView* row : editor.rows()) names << row->nameText();
  return names;
}

void pressEscape(QMessageBox* alert) {
  QVERIFY(alert);
  QTest::keyClick(alert, Qt::Key_Escape);
  QCoreApplication::processEvents();
}

}  // namespace

class ExclusionEditorsTest : public QObject {
  Q_OBJECT
  std::optional<TestEnvironment::IsolatedHome> m_home;

 private slots:
  void init() { m_home.emplace(); }
  void cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_home.reset();
  }

  void windowCaptureEditorAddsSwitchesAndClears() {
    ExclusionTestRig rig;
    ScriptedChooser chooser;
    WindowCaptureExclusionManager editor(*rig.settings, chooser.chooser());
    QVERIFY(editor.isShowingEmptyState());
    QVERIFY(editor.removeButton()->isHidden());
    QVERIFY(editor.clearAllButton()->parentWidget()->isHidden());

    // Cancelling the chooser changes nothing.
    editor.addButton()->click();
    QCOMPARE(chooser.opened, 1);
    QVERIFY(rig.written.isEmpty());

    chooser.answer = kHelper;
    editor.addButton()->click();
    QCOMPARE(rig.stored(kWindowAdded), QStringList{kHelper});
    QCOMPARE(rig.stored(kWindowExcluded), QStringList{kHelper});
    QCOMPARE(rig.postedCount(kWindowNotice), 1);
    QTRY_COMPARE(editor.rows().size(), 1);
    QVERIFY(editor.rows()[0]->excludeSwitch()->isChecked());
    QVERIFY(!editor.removeButton()->isHidden());

    // The switch touches only the excluded set, and announces every write.
    rig.clearLog();
    editor.rows()[0]->excludeSwitch()->click();
    QCOMPARE(rig.written, QStringList{kWindowExcluded});
    QCOMPARE(rig.stored(kWindowExcluded), QStringList{});
    QCOMPARE(rig.postedCount(kWindowNotice), 1);

    // Adding it again leaves one row, switched on.
    editor.addButton()->click();
    QTRY_COMPARE(editor.rows().size(), 1);
    QTRY_VERIFY(editor.rows()[0]->excludeSwitch()->isChecked());

    // Escape in the Clear All alert keeps both sets; "Clear All" empties both.
    rig.clearLog();
    editor.clearAllButton()->click();
    QMessageBox* alert = editor.clearAllAlert();
    QVERIFY(alert);
    QCOMPARE(alert->defaultButton()->text(), QStringLiteral("Cancel"));
    pressEscape(alert);
    QVERIFY(rig.written.isEmpty());
    editor.clearAllButton()->click();
    ExclusionListParts::destructiveButton(editor.clearAllAlert())->click();
    QCOMPARE(rig.stored(kWindowAdded), QStringList{});
    QCOMPARE(rig.stored(kWindowExcluded), QStringList{});
    QTRY_VERIFY(editor.isShowingEmptyState());
  }

  void anApplicationNeitherRunningNorInstalledIsListedByItsIdentifier() {
    ExclusionTestRig rig;
    rig.settings->setAllAddedApps({QStringLiteral("org.gone.App")});
    WindowCaptureExclusionManager editor(*rig.settings, {});
    QCOMPARE(rowNames(editor), QStringList{QStringLiteral("org.gone.App")});
    QVERIFY(editor.rows()[0]->iconView()->isPlaceholder());
    QVERIFY(!editor.rows()[0]->excludeSwitch()->isChecked());
  }

  void windowRemovalListShowsSwitchedOnApplicationsAndRemovesAfterConfirming() {
    ExclusionTestRig rig;
    rig.settings->setAllAddedApps({kHelper, QStringLiteral("zeta")});
    rig.settings->setExcludedAppsFromWindowCapture({kHelper});
    ExclusionModel model([] { return QList<RunningApplication>{}; }, {});
    RemoveApplicationSheet sheet(model, *rig.settings);
    QCOMPARE(sheet.rows().size(), 1);
    QVERIFY(sheet.rows()[0]->removeButton()->isEnabled());

    rig.clearLog();
    sheet.rows()[0]->removeButton()->click();
    QMessageBox* alert = sheet.confirmation();
    QVERIFY(alert);
    QCOMPARE(alert->informativeText(), QStringLiteral("Are you sure you want to remove \"") + kHelper +
                                           QStringLiteral("\" from the exclusion list?"));
    pressEscape(alert);
    QVERIFY(rig.written.isEmpty());
    QVERIFY(!sheet.appToRemove());

    sheet.rows()[0]->removeButton()->click();
    ExclusionListParts::destructiveButton(sheet.confirmation())->click();
    QCOMPARE(rig.stored(kWindowAdded), QStringList{QStringLiteral("zeta")});
    QCOMPARE(rig.stored(kWindowExcluded), QStringList{});
    QTRY_VERIFY(sheet.isShowingEmptyState());
  }

  // The prompt is wide enough for its title in the title bar and its question on two lines.
  void theRemovalPromptFitsItsTitleAndQuestion() {
    ExclusionTestRig rig;
    QWidget host;
    host.resize(600, 400);
    QMessageBox* alert = ExclusionListParts::openDestructiveAlert(
        &host, QStringLiteral("Remove Application"), ExclusionListParts::removalQuestion(kHelper), QStringLiteral("Remove"),
        {}, {});
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    QTest::qWait(50);
    auto* question = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    QVERIFY(question);
    const QFontMetrics metrics = question->fontMetrics();
    const int lines = metrics.boundingRect(QRect(0, 0, question->width(), 10000), Qt::TextWordWrap, question->text()).height() /
                      metrics.lineSpacing();
    qInfo("the prompt is %dx%d, its question on %d lines (%dx%d, text %d)", alert->width(), alert->height(), lines,
          question->width(), question->height(), question->fontMetrics().horizontalAdvance(question->text()));
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
      alert->grab().save(dir + QStringLiteral("/exclusion-removal-prompt.png"));
    QVERIFY2(lines <= 2, qPrintable(QString::number(lines)));
    // The title bar's text, with room for its buttons beside it.
    QVERIFY(alert->width() >= alert->fontMetrics().horizontalAdvance(alert->windowTitle()) + 160);
    alert->close();
  }

  // The card's red "Clear All..." reads on its own face (the card behind the flat button) in
  // every theme: 4.5:1, 7:1 under High Contrast.
  void theClearAllTextReadsOnItsFace_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void theClearAllTextReadsOnItsFace() {
    QFETCH(QString, theme);
    ThemeTestRig rig(theme);
    QPushButton* clear = nullptr;
    rig.add(ExclusionEditorChrome::clearAllRow(nullptr, &clear));
    rig.show(QSize(400, 120));
    QTest::qWait(30);
    const QImage image = clear->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = image.rect().adjusted(3, 3, -3, -3);
    const QColor face = PixelContrast::dominantColour(image, inside);
    const double text = PixelContrast::strongestContrast(image, inside, face);
    qInfo("%s: \"Clear All...\" at %.2f:1 on %s", qPrintable(theme), text, qPrintable(face.name()));
    QVERIFY2(text >= (theme == QLatin1String("highContrast") ? 7.0 : 4.5), qPrintable(QString::number(text, 'f', 2)));
  }

  void recordingEditorFollowsTheEngine() {
    ExclusionTestRig rig;
    rig.settings->setAllAddedAppsForMobilityCoreRecording({kHelper});
    rig.settings->setExcludedAppsFromMobilityCoreRecording({kHelper});
    rig.settings->setRecordingEngine(QStringLiteral("cameracore"));
    ScriptedChooser chooser;
    chooser.answer = QStringLiteral("zeta");
    RecordingExclusionManager editor(*rig.settings, *rig.manager, chooser.chooser());
    QVERIFY(editor.isShowingEmptyState());
    QVERIFY(editor.removeButton()->isHidden());

    // Under another engine adding writes nothing.
    rig.clearLog();
    editor.addButton()->click();
    QVERIFY(rig.written.isEmpty());
    QCOMPARE(rig.stored(kRecAdded), QStringList{kHelper});

    rig.settings->setRecordingEngine(QStringLiteral("sc"));
    QTRY_COMPARE(rowNames(editor), QStringList{kHelper});
    QVERIFY(editor.rows()[0]->excludeSwitch()->isChecked());
  }

  void whileRecordingNothingCanBeRemovedOrCleared() {
    ExclusionTestRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("sc"));
    rig.settings->setAllAddedAppsForMobilityCoreRecording({kHelper});
    rig.settings->setExcludedAppsFromMobilityCoreRecording({kHelper});
    ScriptedChooser chooser;
    chooser.answer = QStringLiteral("zeta");
    RecordingExclusionManager editor(*rig.settings, *rig.manager, chooser.chooser());
    QVERIFY(editor.recordingNotice()->isHidden());

    // The Clear All alert is open when the recording starts: its button goes off and the clear
    // itself is refused.
    editor.clearAllButton()->click();
    QPointer<QMessageBox> alert = editor.clearAllAlert();
    QVERIFY(alert);
    rig.manager->setMobilityCoreState(MobilityCoreState::recording);
    QVERIFY(!editor.recordingNotice()->isHidden());
    QVERIFY(!editor.removeButton()->isEnabled());
    QCOMPARE(editor.removeButton()->toolTip(), QStringLiteral("Cannot remove applications while recording"));
    QVERIFY(!editor.clearAllButton()->isEnabled());
    QCOMPARE(editor.clearAllButton()->toolTip(), QStringLiteral("Cannot clear exclusions while recording"));
    QVERIFY(!ExclusionListParts::destructiveButton(alert)->isEnabled());
    rig.clearLog();
    ExclusionListParts::destructiveButton(alert)->click();  // a disabled button does nothing
    QVERIFY(!RecordingExclusions::clearAll(*rig.settings, *rig.manager));
    QVERIFY(rig.written.isEmpty());
    alert->reject();

    // Adding and the switches keep working.
    editor.addButton()->click();
    QCOMPARE(rig.postedCount(kRecNotice), 1);
    QTRY_COMPARE(editor.rows().size(), 2);
    rig.clearLog();
    for (ExclusionRowView* row : editor.rows())
      if (row->appInfo().bundleID == kHelper) row->excludeSwitch()->click();
    QCOMPARE(rig.written, QStringList{kRecExcluded});
    QCOMPARE(rig.stored(kRecExcluded), QStringList{QStringLiteral("zeta")});
    QCOMPARE(rig.postedCount(kRecNotice), 1);

    // isRecording alone counts as well.
    rig.manager->setMobilityCoreState(MobilityCoreState::idle);
    QVERIFY(editor.recordingNotice()->isHidden());
    rig.manager->setRecording(true);
    QVERIFY(!editor.recordingNotice()->isHidden());
    rig.manager->setRecording(false);
    QVERIFY(editor.clearAllButton()->isEnabled());
  }

  void recordingRemovalListRefusesWhileRecording() {
    ExclusionTestRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.settings->setAllAddedAppsForMobilityCoreRecording({kHelper, QStringLiteral("zeta")});
    rig.settings->setExcludedAppsFromMobilityCoreRecording({kHelper});
    ExclusionModel model([] { return QList<RunningApplication>{}; }, {});
    RemoveRecordingApplicationSheet sheet(model, *rig.settings, *rig.manager);
    QCOMPARE(sheet.rows().size(), 1);

    // A confirmation opened before the start: its message changes, "Remove" goes off and the
    // removal is refused.
    sheet.rows()[0]->removeButton()->click();
    QPointer<QMessageBox> alert = sheet.confirmation();
    QVERIFY(alert);
    rig.manager->setRecording(true);
    QCOMPARE(alert->informativeText(),
             QStringLiteral("Cannot remove applications while recording is in progress. Please stop recording first."));
    QVERIFY(!ExclusionListParts::destructiveButton(alert)->isEnabled());
    rig.clearLog();
    sheet.confirmRemoval();
    QVERIFY(rig.written.isEmpty());
    alert->reject();
    QTRY_VERIFY(!sheet.rows().isEmpty() && !sheet.rows()[0]->removeButton()->isEnabled());
    QCOMPARE(sheet.rows()[0]->removeButton()->toolTip(), QStringLiteral("Cannot remove while recording"));
    sheet.requestRemoval(sheet.rows()[0]->appInfo());
    QVERIFY(!sheet.confirmation());

    // After the stop the removal goes through and is announced.
    rig.manager->setRecording(false);
    QTRY_VERIFY(!sheet.rows().isEmpty() && sheet.rows()[0]->removeButton()->isEnabled());
    sheet.rows()[0]->removeButton()->click();
    ExclusionListParts::destructiveButton(sheet.confirmation())->click();
    QCOMPARE(rig.postedCount(kRecNotice), 1);
    QCOMPARE(rig.stored(kRecExcluded), QStringList{});
    QCOMPARE(rig.stored(kRecAdded), QStringList{QStringLiteral("zeta")});

    // Under "cameracore" the list is empty.
    rig.settings->setExcludedAppsFromMobilityCoreRecording({QStringLiteral("zeta")});
    rig.settings->setRecordingEngine(QStringLiteral("cameracore"));
    QTRY_VERIFY(sheet.isShowingEmptyState());
  }

  void recordingCardShowsTheEditorOnlyForItsEngines() {
    ExclusionTestRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("sc"));
    SettingsPopoutRecordingExclusionsCard card(*rig.settings, *rig.manager);
    QVERIFY(card.editor());
    rig.settings->setRecordingEngine(QStringLiteral("cameracore"));
    QVERIFY(!card.editor());
    QVERIFY(!card.engineNote());  // inside the settings window it shows nothing
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    QVERIFY(card.editor());
    rig.settings->setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    QVERIFY(!card.editor());
  }
};

QUILLORA_TEST_MAIN(ExclusionEditorsTest)
#include "test_exclusion_editors.moc"
