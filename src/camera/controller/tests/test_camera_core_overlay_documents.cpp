#include "platform/testing/test_registry.h"
#include "camera/controller/camera_core_overlay_document_controller.h"
#include "camera/engine/camera_core.h"
#include "camera/pipeline/camera_core_preview_drag.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/foundation/trash.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/camera_core_settings.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cmath>

namespace {

// One controller over an engine without cameras (the canvas is then the configured 1280×720),
// rendering inline and answering on a test clock.
struct DocumentRig {
  CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
  CameraCore core{registry};
  TestScheduler clock;
  std::atomic<int> renders{0};
  std::function<std::optional<QByteArray>(const QString&)> bookmarkMaker;
  std::unique_ptr<CameraCoreOverlayDocumentController> documents;

  // Fresh: the stored slots start empty; otherwise what an earlier run stored is kept.
  explicit DocumentRig(bool fresh = true) {
    AppSettings& settings = AppSettings::shared();
    if (fresh) CameraCoreSettings::setOverlayDocumentSlots(settings, CameraCoreOverlayDocuments::defaultSlots());
    settings.setCameraCoreOverlayEnabled(true);
    settings.setCameraCoreOverlayAutoOrient(true);
    make();
  }
  void make() {
    CameraCoreOverlayDocumentController::Collaborators collaborators;
    collaborators.render = [this](const QString& path, bool autoOrient, bool flip, double degrees) {
      ++renders;
      return CameraCoreDocumentThumbnailRenderer::render(path, autoOrient, flip, degrees);
    };
    collaborators.runInBackground = [](std::function<void()> work) { work(); };
    collaborators.makeBookmark = [this](const QString& path) {
      return bookmarkMaker ? bookmarkMaker(path) : CameraCoreOverlayDocumentController::makeFileBookmark(path);
    };
    collaborators.scheduler = &clock;
    documents = std::make_unique<CameraCoreOverlayDocumentController>(core, AppSettings::shared(), collaborators);
  }
  void add(const QStringList& paths) {
    bool done = false;
    documents->addOverlayDocuments(paths, [&done] { done = true; });
    clock.runPending();
    QVERIFY(done);
  }
  std::vector<int> engineSlots() {
    core.sessionQueue().waitForIdle(5000);
    return core.activeOverlaySlots();
  }
  static QList<CameraCoreOverlayDocumentSlot> stored() {
    return CameraCoreSettings::overlayDocumentSlots(AppSettings::shared());
  }
};

QString overlayPng(const QTemporaryDir& dir, const QString& name, QColor colour = Qt::red, QSize size = QSize(160, 90)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = dir.filePath(name);
  image.save(path, "PNG");
  return path;
}

// The latest Camera 1 picture the engine hands to its preview.
class LatestPreviewImage final : public QObject, public CameraCorePreviewPresenting {
 public:
  void presentPreviewImage(const QImage& image) override {
    QMutexLocker lock(&m_mutex);
    m_image = image.copy();
  }
  QImage image() const {
    QMutexLocker lock(&m_mutex);
    return m_image;
  }

 private:
  mutable QMutex m_mutex;
  QImage m_image;
};

bool isRed(QRgb pixel) { return qRed(pixel) > 190 && qGreen(pixel) < 70 && qBlue(pixel) < 70; }

}  // namespace

// The controller's document side over a real engine and renderer: adding, refusing, restoring,
// rotating, resizing, dragging, and what is stored.
class CameraCoreOverlayDocumentsTest : public QObject {
  Q_OBJECT
  TestEnvironment::IsolatedHome m_home;
  QTemporaryDir m_dir;

 private slots:
  void filesFillTheFreeSlots() {
    DocumentRig rig;
    const QStringList four{overlayPng(m_dir, "a.png"), overlayPng(m_dir, "b.png"), overlayPng(m_dir, "c.png"),
                           overlayPng(m_dir, "d.png")};
    rig.add(four);
    QCOMPARE(rig.documents->overlaySlotDisplayNames().mid(0, 3), (QStringList{"a.png", "b.png", "c.png"}));
    QCOMPARE(rig.documents->selectedOverlaySlotIndex(), std::optional<int>(0));
    QCOMPARE(rig.documents->availableOverlaySlotCount(), 0);
    QCOMPARE(rig.engineSlots(), (std::vector<int>{0, 1, 2}));
    QCOMPARE(rig.documents->overlaySlotImageSizes()[0], QSizeF(160, 90));
    // New documents start staggered from the top right at a quarter of the height.
    QCOMPARE(rig.documents->overlaySlotLayouts()[1], (CameraCoreOverlayLayout{0.25, QPointF(0.64, 0.12)}));

    // Stored with Base64 bookmarks that name the files.
    const QJsonArray array = QJsonDocument::fromJson(AppSettings::shared().cameraCoreOverlayDocuments()).array();
    QCOMPARE(array.size(), 3);
    const QByteArray bookmark = QByteArray::fromBase64(array[2].toObject().value("bookmarkData").toString().toLatin1());
    QCOMPARE(QJsonDocument::fromJson(bookmark).object().value("path").toString(), four[2]);

    // A fourth is refused with the limit text.
    rig.add({four[3]});
    QCOMPARE(rig.documents->overlayErrorText(),
             std::optional<QString>("Document limit reached (maximum 3). Remove a document to add another."));

    // Removing the selected one selects the lowest left; removing all leaves the defaults.
    rig.documents->removeSelectedOverlayDocument();
    QCOMPARE(rig.documents->selectedOverlaySlotIndex(), std::optional<int>(1));
    QCOMPARE(rig.engineSlots(), (std::vector<int>{1, 2}));
    rig.documents->removeAllOverlayDocuments();
    QCOMPARE(DocumentRig::stored(), CameraCoreOverlayDocuments::defaultSlots());
    QVERIFY(rig.engineSlots().empty());
  }

  void refusedAndUnreadableFilesLeaveTheirSlotsFree() {
    DocumentRig rig;
    QFile script(m_dir.filePath("run.sh"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    // The refused first file uses up slot 0 for this batch; the fourth does not fit.
    rig.add({script.fileName(), overlayPng(m_dir, "b.png"), overlayPng(m_dir, "c.png"), overlayPng(m_dir, "d.png")});
    QVERIFY(!rig.documents->hasOverlayDocument(0));
    QVERIFY(rig.documents->hasOverlayDocument(1) && rig.documents->hasOverlayDocument(2));
    QCOMPARE(rig.documents->selectedOverlaySlotIndex(), std::optional<int>(1));

    // A ".png" holding text: its text, and slot 0 free again.
    QFile fake(m_dir.filePath("words.png"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("only words in here");
    fake.close();
    rig.add({fake.fileName()});
    QCOMPARE(rig.documents->overlayErrorText(), std::optional<QString>("Could not read the selected file."));
    QVERIFY(!rig.documents->hasOverlayDocument(0));
    QCOMPARE(rig.engineSlots(), (std::vector<int>{1, 2}));
    QVERIFY(!rig.documents->isOverlayLoading());
  }

  void aBookmarkThatCannotBeMadeChangesNothing() {
    DocumentRig rig;
    const auto before = DocumentRig::stored();
    rig.bookmarkMaker = [](const QString&) { return std::nullopt; };
    rig.add({overlayPng(m_dir, "e.png")});
    QVERIFY(rig.documents->overlayErrorText().has_value());
    // Neither shown nor stored: screen and storage agree.
    QCOMPARE(rig.documents->overlaySlotDisplayNames()[0], QString());
    QCOMPARE(rig.documents->overlaySlotImageSizes()[0], QSizeF(0, 0));
    QVERIFY(!rig.documents->hasOverlayDocument(0));
    QCOMPARE(DocumentRig::stored(), before);
    QVERIFY(rig.engineSlots().empty());
  }

  void storedDocumentsComeBackOrSayTheyAreGone() {
    const QString kept = overlayPng(m_dir, "kept.png", Qt::green);
    const QString gone = overlayPng(m_dir, "gone.png", Qt::blue);
    {
      DocumentRig rig;
      rig.add({kept, gone});
      rig.documents->moveOverlay(0, QPointF(0.95, -0.2));
    }
    QVERIFY(QFile::remove(gone));
    DocumentRig rig(false);  // a new start: slots stored, no images yet
    QCOMPARE(rig.documents->overlaySlotImageSizes()[0], QSizeF(0, 0));
    bool done = false;
    rig.documents->applyStoredDocuments([&done] { done = true; });
    rig.clock.runPending();
    QVERIFY(done);
    QCOMPARE(rig.documents->overlaySlotImageSizes()[0], QSizeF(160, 90));
    QCOMPARE(rig.documents->overlaySlotDisplayNames()[0], QStringLiteral("kept.png"));
    // Flush right and at the top, as it was dragged: a 320×180 overlay on 1280×720.
    QCOMPARE(rig.documents->overlaySlotLayouts()[0].originNormalized, QPointF(0.75, 0));
    QCOMPARE(rig.documents->overlayErrorText(),
             std::optional<QString>("Saved overlay file is unavailable. Choose the file again."));
    QCOMPARE(DocumentRig::stored()[1], CameraCoreOverlayDocuments::defaultSlot(1));
    QCOMPARE(rig.engineSlots(), std::vector<int>{0});
  }

  // Several files chosen at once: every file's error is shown, each with its name, and the
  // readable ones load.
  void severalFilesShowEveryError() {
    DocumentRig rig;
    QFile corrupt(m_dir.filePath("corrupt.pdf"));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("%PDF-1.7\nthis is no PDF at all\n");
    corrupt.close();
    rig.add({corrupt.fileName(), overlayPng(m_dir, "red.png")});
    QCOMPARE(rig.documents->overlayErrorText(),
             std::optional<QString>("corrupt.pdf: Could not read the selected file."));
    QCOMPARE(rig.documents->overlaySlotDisplayNames()[0], QStringLiteral("red.png"));
    QCOMPARE(rig.engineSlots(), std::vector<int>{0});

    // Two failures: both are told.
    QFile words(m_dir.filePath("words.png"));
    QVERIFY(words.open(QIODevice::WriteOnly));
    words.write("only words in here");
    words.close();
    rig.add({corrupt.fileName(), words.fileName()});
    QCOMPARE(rig.documents->overlayErrorText(),
             std::optional<QString>("corrupt.pdf: Could not read the selected file.\n"
                                    "words.png: Could not read the selected file."));
  }

  // A document moved to the Trash is gone: it leaves the picture at once, and a later start
  // says it is unavailable rather than showing it from the Trash.
  void aTrashedDocumentIsUnavailable() {
    const QString shown = overlayPng(m_dir, "shown.png", Qt::green);
    const QString later = overlayPng(m_dir, "later.png", Qt::blue);
    {
      DocumentRig rig;
      rig.add({shown, later});
      QCOMPARE(rig.engineSlots(), (std::vector<int>{0, 1}));
      QVERIFY(Trash::moveToTrash(shown));
      QTRY_COMPARE(rig.documents->overlayErrorText(),
                   std::optional<QString>("Saved overlay file is unavailable. Choose the file again."));
      QCOMPARE(rig.engineSlots(), std::vector<int>{1});
      QCOMPARE(rig.documents->overlaySlotDisplayNames()[0], QString());
    }
    QString trashed;
    QVERIFY(Trash::moveToTrash(later, &trashed));
    QVERIFY(QFileInfo(trashed).isFile());
    DocumentRig rig(false);
    rig.documents->applyStoredDocuments();
    rig.clock.runPending();
    QCOMPARE(rig.documents->overlayErrorText(),
             std::optional<QString>("Saved overlay file is unavailable. Choose the file again."));
    QCOMPARE(DocumentRig::stored()[1], CameraCoreOverlayDocuments::defaultSlot(1));
    QVERIFY(rig.engineSlots().empty());
  }

  void rotationRestsBeforeRenderingAndValuesAreFolded() {
    DocumentRig rig;
    rig.add({overlayPng(m_dir, "r.png")});
    const int rendersBefore = rig.renders;
    for (int i = 1; i <= 5; ++i) {
      rig.documents->setSelectedOverlayRotation(10 * i);
      rig.clock.advance(10);
    }
    QCOMPARE(DocumentRig::stored()[0].rotationDegrees, 50.0);  // every angle stored at once
    rig.clock.advance(64);  // 74 ms after the last
    QCOMPARE(rig.renders.load(), rendersBefore);
    rig.clock.advance(1);
    QCOMPARE(rig.renders.load(), rendersBefore + 1);
    rig.clock.advance(500);
    QCOMPARE(rig.renders.load(), rendersBefore + 1);
    QCOMPARE(rig.documents->overlaySlotImageSizes()[0].width(), std::ceil(160 * std::cos(50 * M_PI / 180) + 90 * std::sin(50 * M_PI / 180)));

    rig.documents->setSelectedOverlayRotation(-90);
    QCOMPARE(DocumentRig::stored()[0].rotationDegrees, 270.0);
    rig.documents->setSelectedOverlayFlipHorizontal(true);  // a mirror renders at once, cancelling the rotation's wait
    QVERIFY(!rig.documents->isRotationRebuildPending());
    QVERIFY(DocumentRig::stored()[0].flipHorizontal);

    rig.documents->setSelectedOverlaySize(0.05);
    QCOMPARE(DocumentRig::stored()[0].sizePercent, 0.15);
    rig.documents->setSelectedOverlaySize(2);
    QCOMPARE(DocumentRig::stored()[0].sizePercent, 0.9);
  }

  void aRecordingShowsTheDocumentAsThePreviewDoes() {
    DocumentRig rig;
    SyntheticCamera::Description description{QStringLiteral("synthetic:A"), QStringLiteral("A"), {}};
    description.formats.push_back(*SyntheticCamera::parseFormat(QStringLiteral("1280x720@30")));
    rig.registry.plug(SyntheticCamera::make(description, std::make_shared<SyntheticCamera::Control>()));
    QVERIFY(!rig.core.configure(false, CameraCoreResolution::p720, CameraCoreFrameRate::fps30, QStringLiteral("synthetic:A"),
                                std::nullopt, std::nullopt, CameraCoreCodec::h264, CameraCoreEncodingTier::medium));
    LatestPreviewImage preview;
    rig.core.attachPreview(&preview);
    QVERIFY(!rig.core.startSession());
    QTRY_COMPARE_WITH_TIMEOUT(rig.core.lastOverlayVideoFrameSize(), QSize(1280, 720), 10000);

    rig.add({overlayPng(m_dir, "red.png", Qt::red)});
    const QRectF place = rig.documents->overlaySlotLayouts()[0].frame(QSizeF(160, 90), QSizeF(1280, 720));
    const QPoint centre = place.center().toPoint();

    std::atomic<int> answers{0};
    const QString movie = m_dir.filePath("red.mov");
    rig.core.startRecording(QUrl::fromLocalFile(movie), [&](const CameraCoreRecordingOutcome&) { ++answers; });
    QTRY_COMPARE_WITH_TIMEOUT(answers.load(), 1, 10000);
    QTest::qWait(2000);
    rig.core.stopRecording([&](const CameraCoreRecordingOutcome&) { ++answers; }, 15);
    QTRY_COMPARE_WITH_TIMEOUT(answers.load(), 2, 30000);

    QTRY_VERIFY_WITH_TIMEOUT(!preview.image().isNull() && isRed(preview.image().pixel(centre)), 5000);
    const QString still = m_dir.filePath("still.png");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-ss", "1", "-i", movie, "-frames:v", "1", still});
    QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    const QImage frame(still);
    QCOMPARE(frame.size(), QSize(1280, 720));
    QVERIFY2(isRed(frame.pixel(centre)), qPrintable(QColor(frame.pixel(centre)).name()));
    QVERIFY(!isRed(frame.pixel(100, 600)));
    rig.core.detachPreview(&preview);
    rig.core.stopSession();
  }

  void dragsHitDocumentsAndTheLoupe() {
    DocumentRig rig;
    rig.add({overlayPng(m_dir, "drag.png")});  // 320×180 at (896, 14) on 1280×720
    CameraCoreOverlayDocumentController& documents = *rig.documents;
    QCOMPARE(documents.overlaySlot(QPointF(1000, 100)), std::optional<int>(0));
    QCOMPARE(documents.overlaySlot(QPointF(100, 100)), std::nullopt);

    // The view shows the whole canvas at half size: grab the document and drag it left.
    CameraCorePreviewDragTracker tracker;
    QVERIFY(tracker.mouseDown(QPointF(500, 50), QSizeF(640, 360), &documents));
    QVERIFY(tracker.mouseDragged(QPointF(300, 50), QSizeF(640, 360), &documents));
    QVERIFY(tracker.mouseUp());
    QVERIFY(std::abs(documents.overlaySlotLayouts()[0].originNormalized.x() - (896.0 - 400) / 1280) < 1e-9);
    QVERIFY(std::abs(DocumentRig::stored()[0].normalizedX - (896.0 - 400) / 1280) < 1e-9);
    rig.core.sessionQueue().waitForIdle(5000);
    QVERIFY(std::abs(rig.core.overlayLayout(0)->originNormalized.x() - (896.0 - 400) / 1280) < 1e-9);

    // The loupe wins over a document under it, and its centre stays so the lens is inside.
    AppSettings::shared().setCameraCoreVideoLoupeSizePercent(0.28);
    documents.setVideoLoupeEnabled(true);
    documents.setVideoLoupeCenter(QPointF(0, 1));
    QVERIFY(std::abs(documents.videoLoupeCenter().x() - 0.07875) < 1e-9);
    QVERIFY(std::abs(documents.videoLoupeCenter().y() - 0.86) < 1e-9);
    QVERIFY(documents.videoLoupeContains(QPointF(100.8, 619.2)));
    documents.setVideoLoupeEnabled(false);
    QVERIFY(!documents.videoLoupeContains(QPointF(100.8, 619.2)));

    // Documents off: nothing is hit.
    AppSettings::shared().setCameraCoreOverlayEnabled(false);
    documents.applyStoredDocuments();
    QCOMPARE(documents.overlaySlot(QPointF(700, 100)), std::nullopt);
    QVERIFY(rig.engineSlots().empty());
  }
};

QUILLORA_TEST_MAIN(CameraCoreOverlayDocumentsTest)
#include "test_camera_core_overlay_documents.moc"
