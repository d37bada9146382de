#include "platform/testing/test_registry.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/capture_history_item.h"
#include "history/log_manager.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history/tests/fixtures/media_fixtures.h"
#include "history_windows/capture_history_row_view.h"
#include "history_windows/capture_history_sheet_contents.h"
#include "history_windows/recent_capture_audio_waveform_preview.h"
#include "history_windows/recent_capture_delete_sheet.h"
#include "history_windows/recent_capture_playback_view.h"
#include "history_windows/recent_capture_preview_content.h"
#include "history_windows/recent_capture_preview_sheet.h"
#include "history_windows/recent_capture_rename_sheet.h"
#include "history_windows/recent_capture_screenshot_zoom_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/views/themed_root.h"
#include "platform/foundation/trash.h"
#include "recording/appcore/views/waveform_lane_view.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_buttons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <cmath>
#include <memory>
#include <QPainter>
#include <cstdio>

namespace {

void closeSheetWindows() {
  const auto open = GuideWindowController::openControllers();
  for (GuideWindowController* controller : open) controller->close();
  QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
}

QString writeSheetShot(const QString& path, QSize size = QSize(120, 80)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(40, 90, 200));
  return image.save(path, "PNG") ? path : QString();
}

template <typename Sheet>
Sheet* openSheet(GuideWindowID id, GuideWindowPayload::Case payloadCase, const LogManager::LogEvent& event) {
  GuideWindowController* controller = GuideWindowController::show(id, GuideWindowPayload{payloadCase, event});
  if (!controller) return nullptr;
  if (!QTest::qWaitForWindowExposed(controller->window())) return nullptr;
  // Return and Enter are shortcuts of the sheet's window, heard only once it is active: on a
  // loaded machine the window manager may still be activating it when the test presses them.
  controller->window()->activateWindow();
  if (!QTest::qWaitForWindowActive(controller->window())) return nullptr;
  return controller->window()->findChild<Sheet*>();
}

}  // namespace

class RecentCaptureSheetsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  }
  void cleanup() { closeSheetWindows(); }

  void aScreenshotPreviewGrowsWithItsSheetAndFitsItsImage() {
    HistoryFixture f;
    const QString shot = writeSheetShot(f.captures + "/Shot.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(shot, LogManager::EventType::screenshot);

    RecentCapturePreviewSheet sheet(event, manager, nullptr);
    sheet.resize(700, 900);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    RecentCapturePreviewContent* content = sheet.content();
    QTRY_VERIFY(!content->screenshotImage().isNull());
    QVERIFY(qobject_cast<RecentCaptureScreenshotZoomPreview*>(content->shownView()));
    // The preview takes what the sheet does not need for the file's facts, in both directions.
    const int before = content->height();
    QVERIFY2(before >= 532, qPrintable(QString::number(before)));
    sheet.resize(1100, 1100);
    QTRY_COMPARE(content->height(), before + 200);
    QCOMPARE(content->width(), 1100 - 2 * 28);
    QVERIFY(sheet.revealButton()->isEnabled());
    QCOMPARE(sheet.findChild<QLabel*>("fileNameLabel")->text(), "Shot.png");

    // Without zoom the preview is the plain image, exactly its limit high.
    RecentCapturePreviewContent plain(event, manager, {200.0, true, false, false});
    plain.resize(400, 10);
    plain.show();
    QTRY_VERIFY(qobject_cast<RecentCapturePlainImageView*>(plain.shownView()));
    QCOMPARE(plain.height(), 200);
    QCOMPARE(RecentCapturePlainImageView::fittedSize({100, 50}, {400, 400}), QSizeF(400, 200));
  }

  void aRecordingShowsThePlayerOrForSoundOnlyTheSeekableWaveform() {
    HistoryFixture f;
    const QString voice = f.captures + "/Voice.m4a";
    const QString movie = f.captures + "/Movie.mp4";
    QVERIFY(MediaFixtures::writeToneAudio(voice, 4));
    QVERIFY(MediaFixtures::writeNumberedMovie(movie, 2));
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent voiceEvent = *manager.addEvent(voice, LogManager::EventType::recording);
    const LogManager::LogEvent movieEvent = *manager.addEvent(movie, LogManager::EventType::recording);

    RecentCapturePreviewContent content(voiceEvent, manager, {420.0, false, false, false});
    content.resize(600, 420);
    QVERIFY(!content.playbackSession());  // nothing before it is on screen
    content.show();
    QVERIFY(QTest::qWaitForWindowExposed(&content));
    QVERIFY(content.playbackSession());
    QTRY_VERIFY_WITH_TIMEOUT(content.isAudioOnly().has_value(), 10000);
    auto* waveform = qobject_cast<RecentCaptureAudioWaveformPreview*>(content.shownView());
    QVERIFY(waveform);
    QTRY_VERIFY_WITH_TIMEOUT(!waveform->isLoadingBuckets(), 10000);
    RecentCapturePlaybackSession* session = content.playbackSession();
    QTRY_VERIFY_WITH_TIMEOUT(session->duration() > 3.5, 10000);
    QWidget* canvas = waveform->lane()->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 2, canvas->height() / 2));
    QVERIFY(std::abs(session->currentTime() - session->duration() / 2) < 0.05);

    // Another record: the first session ends, the movie gets the player.
    QPointer<RecentCapturePlaybackSession> first(session);
    content.setEvent(movieEvent);
    QTRY_VERIFY(!first);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<RecentCapturePlaybackView*>(content.shownView()), 10000);
    QVERIFY(content.playbackSession());
    QCOMPARE(content.isAudioOnly(), std::optional<bool>(false));

    // Off screen: the session goes.
    content.hide();
    QVERIFY(!content.playbackSession());
  }

  void aTrashedRecordSaysSoAndStartsNoSession() {
    HistoryFixture f;
    const QString voice = f.captures + "/Gone.m4a";
    QVERIFY(MediaFixtures::writeToneAudio(voice, 1));
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(voice, LogManager::EventType::recording);
    QVERIFY(Trash::moveToTrash(voice));
    // What the output-folder watcher does after a move: a forced reconciliation.
    QSignalSpy reconciling(&manager, &LogManager::isReconcilingChanged);
    manager.requestReconcile(true);
    QTRY_VERIFY(!reconciling.isEmpty() && !manager.isReconcilingCaptureHistory());

    RecentCapturePreviewSheet sheet(event, manager, nullptr);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QCOMPARE(sheet.content()->messageText(), "This file could not be found on disk.");
    QVERIFY(!sheet.content()->playbackSession());
    QVERIFY(!sheet.revealButton()->isEnabled());
  }

  // The open preview's "File" panel follows its record: a rename made in the rename sheet, and
  // a rewrite of the file (what a save in place records).
  void theOpenPreviewsFilePanelFollowsARenameAndASave() {
    HistoryFixture f;
    const QString a = writeSheetShot(f.captures + "/a.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(a, LogManager::EventType::screenshot);
    CaptureHistorySheetContents::registerContents([&manager]() -> LogManager& { return manager; });
    auto* preview = openSheet<RecentCapturePreviewSheet>(GuideWindowID::capturePreview,
                                                         GuideWindowPayload::Case::capturePreview, event);
    QVERIFY(preview);
    const auto label = [preview](const char* name) {
      const QLabel* found = preview->findChild<QLabel*>(QString::fromLatin1(name));
      return found ? found->text() : QString();
    };
    QCOMPARE(label("fileNameLabel"), QStringLiteral("a.png"));

    auto* rename = openSheet<RecentCaptureRenameSheet>(GuideWindowID::captureRename,
                                                       GuideWindowPayload::Case::captureRename, event);
    QVERIFY(rename);
    rename->nameField()->setText("Renamed");
    QTest::keyClick(rename->nameField(), Qt::Key_Return);
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::captureRename));
    QTRY_COMPARE(label("fileNameLabel"), QStringLiteral("Renamed.png"));

    const QString renamed = f.captures + "/Renamed.png";
    QVERIFY(!writeSheetShot(f.captures + "/.staged.png", QSize(900, 700)).isEmpty());
    QVERIFY(std::rename(QFile::encodeName(f.captures + "/.staged.png").constData(),
                        QFile::encodeName(renamed).constData()) == 0);
    QVERIFY(!manager.updateEntry(renamed, event.id, event.type, event.date));
    QTRY_COMPARE(label("fileSizeLabel"), formattedFileSize(QFileInfo(renamed).size()));
    QCOMPARE(label("fileNameLabel"), QStringLiteral("Renamed.png"));
  }

  void renameShowsTheConflictAndClosesOnSuccess() {
    HistoryFixture f;
    const QString a = writeSheetShot(f.captures + "/a.png");
    QVERIFY(!writeSheetShot(f.captures + "/b.png").isEmpty());
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(a, LogManager::EventType::screenshot);
    CaptureHistorySheetContents::registerContents([&manager]() -> LogManager& { return manager; });

    auto* sheet = openSheet<RecentCaptureRenameSheet>(GuideWindowID::captureRename,
                                                      GuideWindowPayload::Case::captureRename, event);
    QVERIFY(sheet);
    // Every panel's badge has its symbol.
    for (const CompactInfoPanel* panel : sheet->findChildren<CompactInfoPanel*>())
      QVERIFY2(ThemeSymbol::exists(panel->iconName()), qPrintable(panel->iconName()));
    QCOMPARE(sheet->nameField()->text(), "a");
    QCOMPARE(sheet->extensionLabel()->text(), "Extension: .png");
    QVERIFY(sheet->renameButton()->isEnabled());
    sheet->nameField()->setText("   ");
    QVERIFY(!sheet->renameButton()->isEnabled());

    sheet->nameField()->setText("b");
    sheet->nameField()->setFocus();
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QCOMPARE(sheet->errorLabel()->text(), QStringLiteral("A file named \u201Cb.png\u201D already exists in this folder."));
    QVERIFY(sheet->errorLabel()->isVisible());
    QVERIFY(GuideWindowController::windowFor(GuideWindowID::captureRename)->isVisible());
    QVERIFY(QFile::exists(a));

    sheet->nameField()->setText("c");
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QVERIFY2(sheet->errorLabel()->isHidden(), qPrintable(sheet->errorLabel()->text()));
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::captureRename));
    QVERIFY(QFile::exists(f.captures + "/c.png"));
    QVERIFY(!QFile::exists(a));
    manager.flushWrites();
    QVERIFY(HistoryFixture::read(f.store).contains("c.png"));
  }

  // Escape is Cancel: the sheet closes with the name typed and the file keeps its own; the sheet
  // promises no more than the list can follow.
  void escapeClosesTheRenameSheetAndRenamesNothing() {
    HistoryFixture f;
    const QString a = writeSheetShot(f.captures + "/a.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(a, LogManager::EventType::screenshot);
    CaptureHistorySheetContents::registerContents([&manager]() -> LogManager& { return manager; });
    auto* sheet = openSheet<RecentCaptureRenameSheet>(GuideWindowID::captureRename,
                                                      GuideWindowPayload::Case::captureRename, event);
    QVERIFY(sheet);
    for (const QLabel* label : sheet->findChildren<QLabel*>())
      QVERIFY2(!label->text().contains("automatically"), qPrintable(label->text()));
    sheet->nameField()->setText("Other");
    QWidget* window = GuideWindowController::windowFor(GuideWindowID::captureRename);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    sheet->nameField()->setFocus();
    QProcess key;
    key.start("/usr/bin/xdotool", {"key", "--clearmodifiers", "Escape"});
    QVERIFY(key.waitForFinished(10000));
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::captureRename));
    QVERIFY(QFile::exists(a));
    QVERIFY(!QFile::exists(f.captures + "/Other.png"));
  }

  // A sheet built before anything themes it, then given its theme as a window is at its first
  // polish: its secondary text follows, rather than keeping the desktop's dark grey on black.
  void aSheetThemedAfterItIsBuiltStillReads_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("highContrast") << QStringLiteral("highContrast");
    QTest::newRow("modern") << QStringLiteral("modern");
  }
  void aSheetThemedAfterItIsBuiltStillReads() {
    QFETCH(QString, theme);
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setUiTheme(theme);
    HistoryFixture f;
    const QString shot = writeSheetShot(f.captures + "/Late.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(shot, LogManager::EventType::screenshot);
    RecentCaptureRenameSheet sheet(event, manager, nullptr);
    ThemedRoot::install(&sheet, settings);
    sheet.resize(640, 560);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QImage grab(sheet.size(), QImage::Format_ARGB32_Premultiplied);
    grab.fill(Qt::white);
    {
      QPainter painter(&grab);
      painter.drawImage(0, 0, sheet.grab().toImage());
    }
    const double wanted = theme == "highContrast" ? 7.0 : 4.5;
    for (QLabel* label : sheet.findChildren<QLabel*>()) {
      if (!label->isVisibleTo(&sheet) || label->text().trimmed().isEmpty()) continue;
      const QRect area(label->mapTo(&sheet, QPoint(0, 0)), label->size());
      const double contrast = PixelContrast::strongestContrast(grab, area);
      QVERIFY2(contrast >= wanted, qPrintable(QStringLiteral("\u201C%1\u201D: %2:1")
                                                  .arg(label->text().left(40))
                                                  .arg(contrast, 0, 'f', 2)));
    }
  }

  // The sheet opens with its name field focused and the name selected: keys typed (for real)
  // replace it.
  void typingInTheOpenedRenameSheetReplacesTheName() {
    HistoryFixture f;
    const QString a = writeSheetShot(f.captures + "/Old.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(a, LogManager::EventType::screenshot);
    CaptureHistorySheetContents::registerContents([&manager]() -> LogManager& { return manager; });
    auto* sheet = openSheet<RecentCaptureRenameSheet>(GuideWindowID::captureRename,
                                                      GuideWindowPayload::Case::captureRename, event);
    QVERIFY(sheet);
    QTRY_COMPARE(QApplication::focusWidget(), sheet->nameField());
    QProcess key;
    key.start("/usr/bin/xdotool", {"type", "New"});
    QVERIFY(key.waitForFinished(10000));
    QTRY_COMPARE(sheet->nameField()->text(), QStringLiteral("New"));
  }

  void deleteMovesToTheTrashClosesAndTheRowGoes() {
    HistoryFixture f;
    const QString shot = writeSheetShot(f.captures + "/Doomed.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(shot, LogManager::EventType::screenshot);
    CaptureHistorySheetContents::registerContents([&manager]() -> LogManager& { return manager; });

    auto* sheet = openSheet<RecentCaptureDeleteSheet>(GuideWindowID::captureDelete,
                                                      GuideWindowPayload::Case::captureDelete, event);
    QVERIFY(sheet);
    QCOMPARE(sheet->findChild<QLabel*>("fileKindLabel")->text(), "Screenshot");
    QCOMPARE(sheet->preview()->height(), 200 + 52);
    sheet->setPreviewExpanded(true);
    QCOMPARE(sheet->preview()->height(), 420 + 52);
    QCOMPARE(sheet->expandButton()->text(), "Collapse preview");
    QVERIFY(sheet->trashButton()->isEnabled());

    // Return is Cancel's: the window closes and the file stays.
    QTRY_COMPARE(QApplication::focusWidget(), sheet->cancelButton());
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::captureDelete));
    QVERIFY(QFile::exists(shot));

    sheet = openSheet<RecentCaptureDeleteSheet>(GuideWindowID::captureDelete, GuideWindowPayload::Case::captureDelete,
                                                event);
    QVERIFY(sheet);
    sheet->trashButton()->click();
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::captureDelete));
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
    QVERIFY(!QFile::exists(shot));
    QVERIFY(QFile::exists(trash + "/files/Doomed.png"));
    QVERIFY(QFile::exists(trash + "/info/Doomed.png.trashinfo"));
    QTRY_VERIFY(!manager.isReconcilingCaptureHistory());
    QTRY_VERIFY(CaptureHistoryItem::combinedHistory(manager, nullptr, true).isEmpty());

    // Opened again on the trashed record: nothing to move.
    auto* again = openSheet<RecentCaptureDeleteSheet>(GuideWindowID::captureDelete,
                                                      GuideWindowPayload::Case::captureDelete, event);
    QVERIFY(again);
    QVERIFY(!again->trashButton()->isEnabled());
    QVERIFY(again->errorLabel()->isHidden());
  }

  // The sheets are built before their window takes the theme, at its first polish: every label
  // still reads on what it sits on, measured from the grab, in light and dark themes alike.
  // QUILLORA_THEME_GRABS names a folder for the grabs.
  void everySheetLabelIsReadableInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("sheet");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      for (int sheet : {0, 1})
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(theme, sheet ? "rename" : "trash")))
            << QString::fromLatin1(theme) << sheet;
  }
  void everySheetLabelIsReadableInEveryTheme() {
    QFETCH(QString, theme);
    QFETCH(int, sheet);
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setUiTheme(theme);
    GuideWindowController::Environment environment;
    environment.settings = &settings;
    GuideWindowController::setEnvironment(environment);
    const auto reset = qScopeGuard([] {
      closeSheetWindows();
      GuideWindowController::resetEnvironment();
    });
    HistoryFixture f;
    const QString shot = writeSheetShot(f.captures + "/Readable.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    const LogManager::LogEvent event = *manager.addEvent(shot, LogManager::EventType::screenshot);
    CaptureHistorySheetContents::registerContents([&manager]() -> LogManager& { return manager; });
    QWidget* content = sheet ? static_cast<QWidget*>(openSheet<RecentCaptureRenameSheet>(
                                   GuideWindowID::captureRename, GuideWindowPayload::Case::captureRename, event))
                             : static_cast<QWidget*>(openSheet<RecentCaptureDeleteSheet>(
                                   GuideWindowID::captureDelete, GuideWindowPayload::Case::captureDelete, event));
    QVERIFY(content);
    QWidget* window = content->window();
    QTest::qWait(50);
    QImage grab(window->size(), QImage::Format_ARGB32_Premultiplied);
    grab.fill(Qt::white);
    {
      QPainter painter(&grab);
      painter.drawImage(0, 0, window->grab().toImage());
    }
    const QString grabs = qEnvironmentVariable("QUILLORA_THEME_GRABS");
    if (!grabs.isEmpty())
      grab.save(QDir(grabs).filePath(QStringLiteral("%1-sheet-%2.png").arg(sheet ? "rename" : "trash", theme)));
    const double wanted = theme == "highContrast" ? 7.0 : 4.5;
    int measured = 0;
    for (QLabel* label : content->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty()) continue;
      // What of it shows: a label the sheet's details have scrolled out of view is not on the grab.
      QRect area(label->mapTo(window, QPoint(0, 0)), label->size());
      for (const QWidget* w = label->parentWidget(); w && w != window; w = w->parentWidget())
        area &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
      if (area.height() < label->fontMetrics().height()) continue;
      const double contrast = PixelContrast::strongestContrast(grab, area);
      QVERIFY2(contrast >= wanted, qPrintable(QStringLiteral("\u201C%1\u201D: %2:1")
                                                  .arg(label->text().left(40))
                                                  .arg(contrast, 0, 'f', 2)));
      ++measured;
    }
    QVERIFY(measured >= 3);
  }

};

QUILLORA_TEST_MAIN(RecentCaptureSheetsSessionTest)
#include "test_recent_capture_sheets_session.moc"
