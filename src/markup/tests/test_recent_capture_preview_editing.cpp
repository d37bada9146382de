#include "platform/testing/test_registry.h"
#include "history/log_manager.h"
#include "markup/rectangle_object.h"
#include "markup/annotation_document.h"
#include "history/recent_capture_thumbnails.h"
#include "history/capture_history_list_model.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history_windows/recent_capture_preview_content.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "markup_test_support.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <cstring>

namespace {

QByteArray previewFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A screenshot on disk, listed, and its preview on screen with the editor open.
struct PreviewEditingRig {
  HistoryFixture files;
  QString shot = files.captures + "/Shot.png";
  LogManager manager{files.store, files.access(), Scheduler::main()};
  std::unique_ptr<RecentCapturePreviewContent> content;

  bool open() {
    if (!MarkupTestSupport::noiseImage(80, 60).save(shot, "PNG")) return false;
    const auto event = manager.addEvent(shot, LogManager::EventType::screenshot);
    if (!event) return false;
    content = std::make_unique<RecentCapturePreviewContent>(*event, manager,
                                                            RecentCapturePreviewContent::Options{480.0, false, true, true});
    content->resize(640, 532);
    content->show();
    if (!QTest::qWaitForWindowExposed(content.get())) return false;
    if (!QTest::qWaitFor([this] { return !content->screenshotImage().isNull(); }, 10000)) return false;
    content->setEditingScreenshot(true);
    return editor() != nullptr;
  }
  ScreenshotMarkupEditorView* editor() const { return content->findChild<ScreenshotMarkupEditorView*>(); }
};

}  // namespace

class RecentCapturePreviewEditingTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { RecentCapturePreviewMarkup::install(); }

  void savingACopyAddsARecordAndAnnouncesIt() {
    PreviewEditingRig rig;
    QVERIFY(rig.open());
    QVERIFY(rig.content->canSaveEditedScreenshotInPlace());
    QList<QUrl> announced;
    NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("quilloraScreenshotDidSave"),
        [&announced](const Notification& n) { announced << n.userInfo.value(QStringLiteral("fileURL")).toUrl(); }, nullptr,
        rig.content.get());
    const QByteArray original = previewFileBytes(rig.shot);

    rig.editor()->saveCopy();  // the editor hands the image over on its next turn
    const QString copy = rig.files.captures + "/Shot-edited.png";
    QTRY_COMPARE(rig.manager.events().size(), 2);
    QVERIFY(QFile::exists(copy));
    QCOMPARE(rig.manager.events().last().fileName, "Shot-edited.png");
    QCOMPARE(announced, QList<QUrl>{QUrl::fromLocalFile(copy)});
    QVERIFY(!rig.content->isEditingScreenshot());
    QTRY_VERIFY(!rig.editor());
    QCOMPARE(previewFileBytes(rig.shot), original);  // the preview keeps showing its own file
  }

  // The record follows the rewritten file: its size, a reference to the new file (so that a
  // later move is followed) and a new thumbnail.
  void savingInPlaceReplacesTheFileAndItsRecordFollows() {
    PreviewEditingRig rig;
    QVERIFY(rig.open());
    const QByteArray original = previewFileBytes(rig.shot);
    CaptureHistoryListModel list(rig.manager);
    const QString row = list.item(0).id();
    RecentCaptureThumbnailLoader& thumbnails = RecentCaptureThumbnailLoader::shared();
    thumbnails.request(row, rig.shot, true);
    QTRY_COMPARE(thumbnails.state(row), RecentCaptureThumbnailLoader::State::ready);
    const QImage before = thumbnails.image(row);

    // A mark that changes the picture: a filled black box over the middle.
    rig.editor()->setCurrentTool(AnnotationTool::rectangle);
    rig.editor()->applyState([&] {
      AnnotationToolbarState state = rig.editor()->state();
      state.filled = true;
      state.currentColor = AnnotationColor::black();
      return state;
    }());
    rig.editor()->document().add(std::make_shared<RectangleObject>(QRectF(10, 10, 60, 40), rig.editor()->currentStyle()));
    rig.editor()->save();
    QTRY_VERIFY(!rig.content->isEditingScreenshot());
    QVERIFY(previewFileBytes(rig.shot) != original);
    QCOMPARE(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden), QStringList{"Shot.png"});
    QTRY_VERIFY(!rig.content->screenshotImage().isNull());
    QCOMPARE(rig.manager.events().size(), 1);
    QCOMPARE(rig.manager.events()[0].fileSize, QFileInfo(rig.shot).size());
    QCOMPARE(thumbnails.state(row), RecentCaptureThumbnailLoader::State::none);
    thumbnails.request(row, rig.shot, true);
    QTRY_COMPARE(thumbnails.state(row), RecentCaptureThumbnailLoader::State::ready);
    QVERIFY(thumbnails.image(row) != before);

    // Moved outside the application: the next reconciliation follows it.
    const QString moved = rig.files.captures + "/Annotated.png";
    QVERIFY(QFile::rename(rig.shot, moved));
    QSignalSpy reconciling(&rig.manager, &LogManager::isReconcilingChanged);
    rig.manager.requestReconcile(true);
    QTRY_VERIFY(reconciling.count() >= 2 && !rig.manager.isReconcilingCaptureHistory());
    QCOMPARE(rig.manager.events().size(), 1);
    QCOMPARE(rig.manager.events()[0].fileName, "Annotated.png");
    QCOMPARE(rig.manager.events()[0].fileSize, QFileInfo(moved).size());
  }

  void aFailedSaveKeepsTheEditorAndTheOriginal() {
    PreviewEditingRig rig;
    QVERIFY(rig.open());
    const QByteArray original = previewFileBytes(rig.shot);
    QSignalSpy finished(rig.content.get(), &RecentCapturePreviewContent::screenshotSaveFinished);
    {
      FileSizeLimit full(1024);  // the disk fills: the picture cannot be written, in place or as a copy
      rig.editor()->save();
      QTRY_COMPARE(finished.count(), 1);
      QVERIFY(rig.content->screenshotEditError().has_value());
      rig.editor()->saveCopy();
      QTRY_COMPARE(finished.count(), 2);
    }
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    QVERIFY(rig.content->isEditingScreenshot());
    QVERIFY(rig.editor());
    // The write's own reason, not only that it failed.
    const QString said = QStringLiteral("Could not save the edited screenshot: the file could not be written (%1).")
                             .arg(QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(rig.content->screenshotEditError(), std::optional<QString>(said));
    QLabel* error = rig.content->findChild<QLabel*>("sheetErrorMessage");
    QVERIFY(error && error->isVisible());
    QCOMPARE(error->text(), said);
    QCOMPARE(previewFileBytes(rig.shot), original);
    QCOMPARE(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden), QStringList{"Shot.png"});
    QCOMPARE(rig.manager.events().size(), 1);

    // Cancel leaves the editor and the message.
    rig.content->setEditingScreenshot(false);
    QTRY_VERIFY(!rig.editor());
    QVERIFY(!rig.content->screenshotEditError());
  }

  void onlyKnownTypesSaveInPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("upper-case PNG") << "Shot.PNG" << true;
    QTest::newRow("webp") << "Shot.webp" << false;
  }
  void onlyKnownTypesSaveInPlace() {
    QFETCH(QString, name);
    QFETCH(bool, inPlace);
    HistoryFixture files;
    const QString path = files.write(name, "bytes");
    LogManager manager(files.store, files.access(), Scheduler::main());
    RecentCapturePreviewContent content(*manager.addEvent(path, LogManager::EventType::screenshot), manager, {});
    QCOMPARE(content.canSaveEditedScreenshotInPlace(), inPlace);
  }

  // Once a quit has begun, the editor goes with the application: a Save that fails then is told
  // by a notice with its reason, not by the editor's label, and the quit learns that it failed.
  // (Last: a quit, once begun, is never taken back in this process.)
  void aSaveThatFailsDuringAQuitIsToldByANotice() {
    const RecentCaptureScreenshotEditing installed = RecentCaptureScreenshotEditing::installed();
    QStringList told;
    RecentCaptureScreenshotEditing editing = installed;
    editing.reportWriteFailure = [&told](const QString& path, int errorNumber) {
      told << QFileInfo(path).fileName() + QLatin1Char(' ') + QString::number(errorNumber);
    };
    RecentCaptureScreenshotEditing::install(editing);
    PreviewEditingRig rig;
    QVERIFY(rig.open());
    QSignalSpy finished(rig.content.get(), &RecentCapturePreviewContent::screenshotSaveFinished);
    const int failedBefore = PendingSaves::failedCount();
    PendingSaves::settleForQuit();
    {
      FileSizeLimit full(1024);
      rig.editor()->save();
      QTRY_COMPARE(finished.count(), 1);
    }
    RecentCaptureScreenshotEditing::install(installed);
    QCOMPARE(told, QStringList{QStringLiteral("Shot.png %1").arg(EFBIG)});
    QCOMPARE(PendingSaves::failedCount(), failedBefore + 1);
  }
};

QUILLORA_TEST_MAIN(RecentCapturePreviewEditingTest)
#include "test_recent_capture_preview_editing.moc"
