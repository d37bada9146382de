#include "platform/testing/test_registry.h"
#include "platform/testing/tmpfs_volume.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/testing/log_capture.h"
#include "fixtures/full_disk.h"
#include "fixtures/screenshot_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {
const QRegularExpression kStampedName(R"(^Screenshot \d{4}-\d{2}-\d{2} at \d{2}\.\d{2}\.\d{2}( \d+)?\.png$)");
}

class ScreenshotServiceTest : public QObject {
  Q_OBJECT
 private slots:
  void blockedWhileRecordingUnlessAllowed() {
    ScreenshotFixture f;
    f.recording = true;
    LogCapture log;
    f.service->takeScreenshotWithInstructions("selection");
    QVERIFY(log.hasLine("🚫 Screenshot blocked: Recording is active"));
    QCOMPARE(f.blockedNotices, QStringList{"Screenshot Blocked|Screenshots are disabled while recording is active"});
    const QStringList lines = SubsystemDiagnosticsBuffer::screenshot().lines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[1].contains("[warning] [blocked] Screenshot blocked while recording"));

    // Window requests are refused the same way, without opening the picker.
    f.service->takeWindowScreenshot(false);
    f.service->takeMultiWindowScreenshot(false);
    QVERIFY(!f.windowPicker.isSelectionActive());
    QCOMPARE(f.blockedNotices.size(), 3);

    f.allowDuringRecording = true;
    f.service->takeScreenshotWithInstructions("full");
    QTRY_COMPARE(f.files().size(), 1);
    // The flow ends its diagnostics session after the file is written; let it, so that it does
    // not end the next test's session.
    QTRY_VERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("full_display SCK flow exit"));
  }

  // Focus Display picks one of several displays: without Multi-Display Mode it says what to turn
  // on, and nothing is taken or asked.
  void focusDisplayWithoutMultiDisplayModeSaysWhatToTurnOn() {
    ScreenshotFixture f;
    f.displayMode = QStringLiteral("single");
    f.service->takeFocusDisplayScreenshot();
    QCOMPARE(f.blockedNotices.size(), 1);
    QVERIFY2(f.blockedNotices.first().startsWith(QStringLiteral("Focus Display Screenshot|")) &&
                 f.blockedNotices.first().contains(QStringLiteral("Multi-Display Mode")) &&
                 f.blockedNotices.first().contains(QStringLiteral("Recording tab")),
             qPrintable(f.blockedNotices.first()));
    QCOMPARE(f.displayPickersShown, 0);
    QVERIFY(f.files().isEmpty());
    // With it, the picker.
    f.displayMode = QStringLiteral("multi");
    f.service->takeFocusDisplayScreenshot();
    QCOMPARE(f.displayPickersShown, 1);
    QCOMPARE(f.blockedNotices.size(), 1);
  }

  void invalidTypesAreRefused_data() {
    QTest::addColumn<QString>("type");
    QTest::newRow("capitalised") << "Full";
    QTest::newRow("upper case") << "SELECTION";
    QTest::newRow("empty") << "";
  }
  void invalidTypesAreRefused() {
    QFETCH(QString, type);
    ScreenshotFixture f;
    LogCapture log;
    f.service->takeScreenshotWithInstructions(type);
    QVERIFY(log.hasLine("🚨 SECURITY: Invalid screenshot type: " + type));
    const QStringList lines = SubsystemDiagnosticsBuffer::screenshot().lines();
    QVERIFY(lines.first().contains("invalid type=" + type));
    QVERIFY(lines.join('\n').contains("[error] [security] Invalid screenshot type"));
    QVERIFY(f.notifications.isEmpty());
    QVERIFY(f.files().isEmpty());
  }

  void sanitizedNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nine characters removed") << "a\\b/c:d*e?f\"g<h>i|" << "abcdefghi";
    QTest::newRow("unchanged") << "Screenshot 2026-12-15 at 14.03.27.png" << "Screenshot 2026-12-15 at 14.03.27.png";
    QTest::newRow("long") << QString(300, 'x') << QString(255, 'x');
    // Combined characters count once: 255 of them keep their accents.
    QTest::newRow("combining marks") << QString("e\u0301").repeated(300) << QString("e\u0301").repeated(255);
  }
  void sanitizedNames() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ScreenshotManager::sanitizedScreenshotFileName(name), expected);
  }

  void fullScreenSavesRecordsAnnouncesAndNotifies() {
    ScreenshotFixture f;
    QStringList announced;
    f.center.addObserver(ScreenshotManager::screenshotDidSaveNotification, [&](const Notification& n) {
      announced << n.userInfo.value("fileURL").toUrl().toLocalFile();
    });
    f.service->takeScreenshotWithInstructions("full");
    QTRY_COMPARE(f.notifications.size(), 1);
    QCOMPARE(f.notifications.first(), "Screenshot Captured|Saved to Shots");
    const QStringList files = f.files();
    QCOMPARE(files.size(), 1);
    QVERIFY2(kStampedName.match(files.first()).hasMatch(), qPrintable(files.first()));
    QCOMPARE(f.history.events().size(), 1);
    QCOMPARE(f.history.events().first().filePath(), f.folder + "/" + files.first());
    QCOMPARE(announced, QStringList{f.folder + "/" + files.first()});
    QCOMPARE(f.revealed, announced);
    const QString buffer = SubsystemDiagnosticsBuffer::screenshot().lines().join('\n');
    QVERIFY(buffer.contains("full_display SCK format=PNG displayID=7"));
    QVERIFY(buffer.contains("Full screenshot saved and verified"));
    QTRY_VERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("full_display SCK flow exit"));
  }

  void shotsInTheSameSecondKeepTheirOwnFiles() {
    ScreenshotFixture f;
    for (int i = 0; i < 3; ++i) f.service->takeScreenshotWithInstructions("full");
    QTRY_COMPARE(f.notifications.size(), 3);
    const QStringList files = f.files();
    QCOMPARE(files.size(), 3);
    QCOMPARE(f.history.events().size(), 3);
    QSet<QString> recorded;
    for (const auto& e : f.history.events()) recorded.insert(e.fileName);
    QCOMPARE(recorded, QSet<QString>(files.begin(), files.end()));
  }

  void aFailedCaptureOrWriteIsReported() {
    ScreenshotFixture f;
    f.captureDisplay = [](quint32) { return DisplayStill{{}, "display 7 not found"}; };
    LogCapture log;
    f.service->takeScreenshotWithInstructions("full");
    QTRY_VERIFY(log.hasLine("❌ SCK full screenshot failed: display 7 not found"));
    QTRY_VERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("full_display SCK flow exit"));
    // Said, with its reason, not left silent.
    QTRY_COMPARE(f.notifications, QStringList{"Screenshot Not Saved|Screenshot was not saved: display 7 not found."});
    f.notifications.clear();

    // An output folder that cannot be written (under a plain file, so even root cannot): the
    // user is told, nothing is recorded.
    ScreenshotFixture g;
    QFile blocker(g.home.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    g.folder = blocker.fileName() + "/Shots";
    g.service->takeScreenshotWithInstructions("full");
    QTRY_COMPARE(g.notifications.size(), 1);
    QCOMPARE(g.notifications.first(), "Screenshot Not Saved|Screenshot was not saved: its folder is not there.");
    QVERIFY(g.history.events().isEmpty());
  }

  // A still we stopped (a cancel, a quit) before the desktop gave it is said to nobody, and the log
  // says so, not that the desktop asked the user anything (it need not have).
  void aStillStoppedBeforeTheDesktopGaveItIsSaidToNobody() {
    ScreenshotFixture f;
    f.captureDisplay = [](quint32) {
      DisplayStill still{{}, "The screenshot was stopped before the desktop answered (portal screenshot: quitting)"};
      still.withdrawn = true;
      return still;
    };
    LogCapture log;
    f.service->takeScreenshotWithInstructions("full");
    QTRY_VERIFY(log.hasLine("🛑 Screenshot stopped before the desktop gave it: The screenshot was stopped before the "
                            "desktop answered (portal screenshot: quitting)"));
    QVERIFY(!log.contains("asked the user"));
    QVERIFY(f.notifications.isEmpty());
  }

  void aFullDiskLeavesNoPartialFile() {
    ScreenshotFixture f;
    f.captureDisplay = [](quint32) { return DisplayStill{noisyImage(1000, 700), {}}; };
    {
      FullDisk full(256 * 1024);
      f.service->takeScreenshotWithInstructions("full");
      QTRY_COMPARE(f.notifications.size(), 1);
    }
    // The file size limit refused the bytes (EFBIG): said with the system's reason, not "missing".
    QCOMPARE(f.notifications.first(),
             "Screenshot Not Saved|Screenshot was not saved: the file could not be written (" +
                 QString::fromLocal8Bit(std::strerror(EFBIG)) + ").");
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(f.history.events().isEmpty());
    QTRY_VERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("full_display SCK flow exit"));
  }

  // The desktop chooses the window (Wayland): a still it gave that cannot be written on a full
  // disk says so, as every other still does.
  void aChosenWindowOnAFullDiskSaysTheDiskIsFull() {
    TmpfsVolume volume(1024 * 1024);
    if (!volume.isMounted()) QSKIP("A volume that fills up needs root to mount a tmpfs");
    ScreenshotFixture f(true);
    f.folder = volume.path();
    QVERIFY(volume.fill(0));
    f.service->takeWindowScreenshot(false);
    QTRY_COMPARE(f.notifications, QStringList{"Screenshot Not Saved|Screenshot was not saved: the disk is full."});
    QCOMPARE(QDir(f.folder).entryList(QDir::Files), QStringList());
    QVERIFY(f.history.events().isEmpty());
  }

  void finalFormatsAndTheirExtensions_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("jpeg") << "jpeg" << "jpg";
    QTest::newRow("tiff") << "TIFF" << "tiff";
    QTest::newRow("unknown name") << "gif" << "png";
  }
  void finalFormatsAndTheirExtensions() {
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    ScreenshotFixture f;
    f.format = format;
    f.service->takeScreenshotWithInstructions("full");
    QTRY_COMPARE(f.notifications.size(), 1);
    QCOMPARE(QFileInfo(f.files().value(0)).suffix(), suffix);
    QVERIFY(!QImage(f.folder + "/" + f.files().value(0)).isNull());
  }

  void avifWithoutAnyEncoderWritesNothing() {
    ScreenshotFixture f;
    ScreenshotEnvironment env = f.service->environment();
    env.avifEncoderAvailable = [] { return false; };
    env.builtInAVIFAvailable = [] { return false; };
    ScreenshotManager service(env);
    LogCapture log;
    QVERIFY(!service.writeFinalFormat(noisyImage(10, 10), f.folder + "/x.avif", "window"));
    QVERIFY(log.hasLine("❌ AVIF encoder not found (window): bundled avifenc missing and Image I/O has no AVIF encoder"));
    QVERIFY(f.files().isEmpty());
  }

  void fileSizeDescription() {
    ScreenshotFixture f;
    QCOMPARE(ScreenshotManager::fileSizeDescription(f.folder + "/none"), "size_bytes=unknown");
    QFile file(f.folder + "/two-k");
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(2048, 'a'));
    file.close();
    QCOMPARE(ScreenshotManager::fileSizeDescription(file.fileName()), "size_bytes=2048");
  }

  void multiWindowSavesTheRestWhenOneFails() {
    ScreenshotFixture f;
    f.captureWindow = [](quint32 id, bool) {
      return id == 202 ? std::nullopt : std::optional<QImage>(noisyImage(120, 80));
    };
    f.service->takeMultiWindowScreenshot(false);
    QVERIFY(f.windowPicker.isSelectionActive());
    QCOMPARE(f.windowPicker.maxCount(), 10);
    f.picker->answer(QList<quint32>{101, 202, 303});
    QTRY_COMPARE(f.notifications.size(), 1);
    const QStringList files = f.files();
    QCOMPARE(files.size(), 2);
    QVERIFY(files[0].startsWith("Window Screenshot 1 of 3 "));
    QVERIFY(files[1].startsWith("Window Screenshot 3 of 3 "));
    QCOMPARE(files[0].mid(25), files[1].mid(25));  // one shared timestamp
    QCOMPARE(f.history.events().size(), 2);
    QCOMPARE(f.notifications.size(), 1);
    QVERIFY(f.notifications.first().startsWith("Multi-Window Screenshot Partially Saved|Saved 2 of 3 to Shots."));
    QVERIFY(f.notifications.first().endsWith(". Failed slots: 2."));
    QCOMPARE(f.revealed.size(), 2);
    QVERIFY(SubsystemDiagnosticsBuffer::screenshot().lines().last().contains("multi-window capture flow exit"));
  }

  void windowOutcomes() {
    ScreenshotFixture f;
    f.service->takeWindowScreenshot(true);
    QVERIFY(f.windowPicker.includeShadow());
    QCOMPARE(f.windowCapturePreparations, 1);  // windows are redirected while the user picks
    f.picker->answer(QList<quint32>{5});
    QTRY_COMPARE(f.notifications, QStringList{"Window Screenshot Captured|Saved to Shots"});
    QVERIFY(f.files().value(0).startsWith("Window Screenshot "));

    f.notifications.clear();
    f.captureWindow = [](quint32, bool) { return std::optional<QImage>(); };
    f.service->takeWindowScreenshot(false);
    f.picker->answer(QList<quint32>{6});
    QTRY_COMPARE(f.notifications, QStringList{"Screenshot Failed|Failed to capture the selected window"});

    f.notifications.clear();
    f.service->takeMultiWindowScreenshot(false);
    f.picker->answer(QList<quint32>{6, 7});
    QTRY_COMPARE(f.notifications, QStringList{"Multi-Window Screenshot Failed|Could not save any of the selected windows."});

    f.notifications.clear();
    f.captureWindow = [](quint32, bool) { return std::optional<QImage>(noisyImage(50, 50)); };
    f.service->takeMultiWindowScreenshot(false);
    f.picker->answer(QList<quint32>{8, 9});
    QTRY_COMPARE(f.notifications, QStringList{"Multi-Window Screenshot Captured|2 window screenshots saved to Shots"});
  }

  void pickerCompletionsTakeWhatThePickerReturned() {
    ScreenshotFixture f;
    QList<quint32> captured;
    f.captureWindow = [&](quint32 id, bool) {
      captured << id;  // the capture steps run one after the other
      return std::optional<QImage>(noisyImage(60, 40));
    };
    f.service->windowScreenshotPickerCompletion(std::nullopt, false);
    f.service->windowScreenshotPickerCompletion(QList<quint32>{}, false);
    f.service->multiWindowScreenshotPickerCompletion(QList<quint32>{}, false);
    QTest::qWait(100);
    QVERIFY(f.files().isEmpty());
    QVERIFY(f.notifications.isEmpty());
    f.service->windowScreenshotPickerCompletion(QList<quint32>{5, 6, 7}, false);
    QTRY_COMPARE(f.notifications.size(), 1);
    QCOMPARE(captured, (QList<quint32>{5}));
    QCOMPARE(f.files().size(), 1);
  }

  void cancellationDismissesAnOpenPickWithoutAShot() {
    ScreenshotFixture f;
    LogCapture log;
    f.service->takeWindowScreenshot(false);
    f.service->cancelAllScreenshotOperations();
    QVERIFY(log.containsInOrder({"🚨 AGGRESSIVE CANCEL: Cancelling all screenshot operations",
                                 "✅ All screenshot operations cancelled"}));
    // The pick closes only after the cancel and its caller have returned.
    QVERIFY(f.windowPicker.isSelectionActive());
    QTRY_VERIFY(!f.windowPicker.isSelectionActive());
    QVERIFY(f.files().isEmpty());
    QVERIFY(f.notifications.isEmpty());
  }
};

QUILLORA_TEST_MAIN(ScreenshotServiceTest)
#include "test_screenshot_service.moc"
