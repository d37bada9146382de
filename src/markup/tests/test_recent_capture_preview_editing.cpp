#include "platform/testing/test_registry.h"
#include "history/log_manager.h"
#include "history/tests/support/history_fixture.h"
#include "history/views/recent_capture_preview_content.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "markup_test_support.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QUrl>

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
    QTRY_VERIFY(QFile::exists(copy));
    QCOMPARE(rig.manager.events().size(), 2);
    QCOMPARE(rig.manager.events().last().fileName, "Shot-edited.png");
    QCOMPARE(announced, QList<QUrl>{QUrl::fromLocalFile(copy)});
    QVERIFY(!rig.content->isEditingScreenshot());
    QTRY_VERIFY(!rig.editor());
    QCOMPARE(previewFileBytes(rig.shot), original);  // the preview keeps showing its own file
  }

  void savingInPlaceReplacesTheFileAndReloads() {
    PreviewEditingRig rig;
    QVERIFY(rig.open());
    const QByteArray original = previewFileBytes(rig.shot);
    rig.editor()->save();
    QTRY_VERIFY(!rig.content->isEditingScreenshot());
    QVERIFY(previewFileBytes(rig.shot) != original);
    QCOMPARE(QDir(rig.files.captures).entryList(QDir::Files | QDir::Hidden), QStringList{"Shot.png"});
    QTRY_VERIFY(!rig.content->screenshotImage().isNull());
    QCOMPARE(rig.manager.events().size(), 1);
  }

  void aFailedSaveKeepsTheEditorAndTheOriginal() {
    PreviewEditingRig rig;
    QVERIFY(rig.open());
    const QByteArray original = previewFileBytes(rig.shot);
    const auto open = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QFile::setPermissions(rig.files.home.path(), open);
    QFile::setPermissions(rig.files.captures, open & ~QFileDevice::WriteOwner);
    {
      UnprivilegedFileAccess unprivileged;
      rig.editor()->save();
      QTRY_VERIFY(rig.content->screenshotEditError().has_value());
      rig.editor()->saveCopy();
      QTest::qWait(50);
    }
    QFile::setPermissions(rig.files.captures, open);
    QVERIFY(rig.content->isEditingScreenshot());
    QVERIFY(rig.editor());
    QCOMPARE(rig.content->screenshotEditError(), std::optional<QString>("Could not save the edited screenshot."));
    QLabel* error = rig.content->findChild<QLabel*>("sheetErrorMessage");
    QVERIFY(error && error->isVisible());
    QCOMPARE(error->text(), "Could not save the edited screenshot.");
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
};

QUILLORA_TEST_MAIN(RecentCapturePreviewEditingTest)
#include "test_recent_capture_preview_editing.moc"
