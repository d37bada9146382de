#include "platform/testing/test_registry.h"
#include "capture_targets/display_picker_result.h"
#include "capture_targets/tests/display_picker_fixture.h"

#include <QSignalSpy>
#include <QTest>

class DisplayRecordingPickerModelTest : public QObject {
  Q_OBJECT
 private slots:
  void aLoadListsDisplaysInScreenOrderWithLabelsNamesAndPredictedFiles() {
    DisplayPickerFixture f;
    f.twoMonitors();
    auto model = f.makeModel();
    QVERIFY(model->isLoadingDisplays());
    QVERIFY(DisplayPickerFixture::waitForLoad(*model));
    QCOMPARE(model->displays().size(), 2);
    const ConnectedDisplayItem& first = model->displays().at(0);
    QCOMPARE(first.displayID, 1u);
    QCOMPARE(first.width, 1920);
    QCOMPARE(first.peerDisplayIDs, (QList<quint32>{1, 2}));
    QCOMPARE(first.defaultLabel, QStringLiteral("Office Monitor — 1920×1080"));
    QCOMPARE(first.editableDisplayName, QStringLiteral("Office Monitor"));
    QCOMPARE(first.predictedOutputFileName, QStringLiteral("Quillora_Office_Monitor_1_2025-03-04T10-15-30Z.mov"));
    QCOMPARE(model->selectionSummary(), QStringLiteral("Connected: 2 displays"));
  }

  void engineAndFormatChangesRenameWithoutAReload() {
    DisplayPickerFixture f;
    f.twoMonitors();
    auto model = f.makeModel();
    QVERIFY(DisplayPickerFixture::waitForLoad(*model));
    const int reads = f.reads();
    f.settings->setRecordingEngine(QStringLiteral("appcore"));
    f.settings->setRecordingFormat(QStringLiteral("mp4_h265"));
    QCOMPARE(model->displays().at(1).predictedOutputFileName, QStringLiteral("Quillora_AppCore_Side_2_2025-03-04T10-15-30Z.mp4"));
    f.settings->setRecordingEngine(QStringLiteral("sc"));
    f.settings->setRecordingFormat(QStringLiteral("mov_h264"));
    QCOMPARE(model->displays().at(1).predictedOutputFileName, QStringLiteral("Quillora_Side_2_2025-03-04T10-15-30Z.mov"));
    QCOMPARE(f.reads(), reads);
  }

  void containerExtensions_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("mp4 with a space") << "MP4 " << "mp4";
    QTest::newRow("stored mp4") << "mp4_h264" << "mp4";
    QTest::newRow("stored mov") << "mov_h264" << "mov";
    QTest::newRow("anything else") << "m4v" << "mov";
  }
  void containerExtensions() {
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QCOMPARE(DisplayRecordingPickerModel::outputExtension(format), extension);
  }

  void aBlankScreenNameIsDisplayButTheLabelKeepsIt() {
    DisplayPickerFixture f;
    f.setDisplays({DisplayPickerFixture::display(5, QRect(0, 0, 800, 600)), DisplayPickerFixture::display(9, QRect(800, 0, 640, 480))});
    f.screens = {DisplayPickerFixture::screen(5, QRectF(0, 0, 800, 600), QStringLiteral("  "))};
    auto model = f.makeModel();
    QVERIFY(DisplayPickerFixture::waitForLoad(*model));
    QCOMPARE(model->displays().at(0).editableDisplayName, QStringLiteral("Display"));
    QCOMPARE(model->displays().at(0).defaultLabel, QStringLiteral("   — 800×600"));
    QCOMPARE(model->displays().at(1).defaultLabel, QStringLiteral("640×480"));  // no screen shows it
    QVERIFY(model->displays().at(1).predictedOutputFileName.startsWith(QStringLiteral("Quillora_Display_9_")));
  }

  void selectionNamesAndSummary() {
    DisplayPickerFixture f;
    f.twoMonitors();
    auto model = f.makeModel();
    QVERIFY(DisplayPickerFixture::waitForLoad(*model));
    model->select(77);
    QVERIFY(!model->selectedDisplayID());
    QVERIFY(!model->selectionResult());
    model->select(2);
    QCOMPARE(model->selectionSummary(), QStringLiteral("Selected: 1 display"));
    const std::optional<DisplayPickerResult> result = model->selectionResult();
    QVERIFY(result);
    QCOMPARE(result->displayID, 2u);
    QVERIFY(!result->outputFileNameSegment);

    model->setEditableDisplayName(QStringLiteral("  Desk  "), 2);
    QCOMPARE(model->item(2)->editableDisplayName, QStringLiteral("  Desk  "));
    model->commitEditableDisplayName(2);
    QCOMPARE(model->item(2)->editableDisplayName, QStringLiteral("Desk"));
    model->setEditableDisplayName(QString(), 2);
    model->commitEditableDisplayName(2);
    QCOMPARE(model->item(2)->editableDisplayName, QStringLiteral("Side"));
    // The edited name never enters the file name, and a reload forgets it.
    model->setEditableDisplayName(QStringLiteral("Desk"), 2);
    QVERIFY(model->item(2)->predictedOutputFileName.startsWith(QStringLiteral("Quillora_Side_2_")));
    model->loadDisplays();
    QTRY_COMPARE(model->item(2)->editableDisplayName, QStringLiteral("Side"));
  }

  void aFailedReloadEmptiesTheCatalogueAndDropsTheSelection() {
    DisplayPickerFixture f;
    f.twoMonitors();
    auto model = f.makeModel();
    QVERIFY(DisplayPickerFixture::waitForLoad(*model));
    model->select(1);
    f.setDisplays({}, QStringLiteral("the X server did not answer"));
    model->loadDisplays();
    QVERIFY(!model->isLoadingDisplays());  // a reload over cards shows no loading state
    QTRY_VERIFY(model->loadError().has_value());
    QCOMPARE(*model->loadError(), QStringLiteral("the X server did not answer"));
    QVERIFY(model->displays().isEmpty());
    QVERIFY(!model->selectedDisplayID());
    QCOMPARE(model->selectionSummary(), QStringLiteral("Connected: 0 displays"));
    f.twoMonitors();
    model->loadDisplays();
    QTRY_VERIFY(!model->loadError());
    QCOMPARE(model->displays().size(), 2);
  }

  void onlyTheNewestLoadApplies() {
    DisplayPickerFixture f;
    f.twoMonitors();
    auto model = f.makeModel();
    model->loadDisplays();  // supersedes the load started at creation
    const qint64 generation = model->catalogGeneration();
    QVERIFY(DisplayPickerFixture::waitForLoad(*model));
    QCOMPARE(model->catalogGeneration(), generation);
    QSignalSpy tokens(model.get(), &DisplayRecordingPickerModel::thumbnailRefreshTokenChanged);
    QTest::qWait(100);
    QCOMPARE(tokens.count(), 0);  // the superseded outcome changed nothing
  }

  void screenChangesReloadOnceAfterTheDelay() {
    DisplayPickerFixture f;
    f.twoMonitors();
    auto model = f.makeModel();
    QVERIFY(DisplayPickerFixture::waitForLoad(*model));
    const int reads = f.reads();
    model->scheduleRefresh();
    f.scheduler.advance(200);
    model->scheduleRefresh();
    f.scheduler.advance(200);
    QTest::qWait(50);
    QCOMPARE(f.reads(), reads);
    f.scheduler.advance(100);
    QTRY_COMPARE(f.reads(), reads + 1);
    QTest::qWait(50);
    QCOMPARE(f.reads(), reads + 1);
  }

  void exclusionsSetTheFlagAndAskForNewThumbnails() {
    DisplayPickerFixture f;
    f.twoMonitors();
    auto model = f.makeModel();
    QVERIFY(DisplayPickerFixture::waitForLoad(*model));
    QVERIFY(!model->hasActiveRecordingExclusions());
    QSignalSpy tokens(model.get(), &DisplayRecordingPickerModel::thumbnailRefreshTokenChanged);
    const QUuid before = model->thumbnailRefreshToken();
    f.settings->setExcludeDockFromRecording(true);
    QVERIFY(model->hasActiveRecordingExclusions());
    QCOMPARE(tokens.count(), 1);
    QVERIFY(model->thumbnailRefreshToken() != before);
    f.settings->setExcludeDockFromRecording(false);
    QVERIFY(!model->hasActiveRecordingExclusions());
    f.settings->setExcludedAppsFromMobilityCoreRecording({QStringLiteral("org.example.Chat")});
    QVERIFY(model->hasActiveRecordingExclusions());
    QCOMPARE(tokens.count(), 3);
  }
};

QUILLORA_TEST_MAIN(DisplayRecordingPickerModelTest)
#include "test_display_recording_picker_model.moc"
