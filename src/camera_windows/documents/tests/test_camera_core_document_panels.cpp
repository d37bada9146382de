#include "platform/testing/test_registry.h"
#include "camera/controller/camera_core_overlay_document_controller.h"
#include "camera_windows/documents/camera_core_document_options_window.h"
#include "camera_windows/documents/camera_core_document_side_panel.h"
#include "camera/engine/camera_core.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/media/camera_device_registry.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/camera_core_settings.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// One documents controller over an engine without cameras, rendering inline on a test clock.
struct PanelRig {
  CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
  CameraCore core{registry};
  TestScheduler clock;
  std::unique_ptr<CameraCoreOverlayDocumentController> documents;
  PanelRig() {
    AppSettings& settings = AppSettings::shared();
    CameraCoreSettings::setOverlayDocumentSlots(settings, CameraCoreOverlayDocuments::defaultSlots());
    settings.setCameraCoreOverlayEnabled(true);
    CameraCoreOverlayDocumentController::Collaborators collaborators;
    collaborators.runInBackground = [](std::function<void()> work) { work(); };
    collaborators.scheduler = &clock;
    documents = std::make_unique<CameraCoreOverlayDocumentController>(core, settings, collaborators);
  }
};

QString png(const QTemporaryDir& dir, const QString& name) {
  QImage image(QSize(160, 90), QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString path = dir.filePath(name);
  image.save(path, "PNG");
  return path;
}

void drop(QWidget* zone, const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(zone, &enter);
  QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(zone, &dropEvent);
}

}  // namespace

class CameraCoreDocumentPanelsTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

 private slots:
  void cleanup() {
    if (CameraCoreDocumentOptionsWindowController::current()) CameraCoreDocumentOptionsWindowController::current()->close();
    QTest::qWait(20);
  }

  // The panel's buttons are drawn by the theme: each looks otherwise in the classic theme than in
  // the modern one (a plain toolkit button looks alike in both, which share the desktop's palette).
  void theButtonsFollowTheTheme() {
    PanelRig rig;
    AppSettings& settings = AppSettings::shared();
    const QString before = settings.uiTheme();
    auto restore = qScopeGuard([&] { settings.setUiTheme(before); });
    QWidget window;
    ThemedRoot::install(&window, settings);
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new CameraCoreDocumentSidePanel(*rig.documents, QColor(175, 82, 222));
    layout->addWidget(panel);
    window.resize(320, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<QWidget*> buttons{panel->chooseButton(), panel->clearMenuButton(), panel->optionsButton()};
    QList<QImage> looks[2];
    const QString themes[2] = {QuilloraUIThemes::rawValue(QuilloraUITheme::modern),
                               QuilloraUIThemes::rawValue(QuilloraUITheme::classic)};
    for (int i = 0; i < 2; ++i) {
      settings.setUiTheme(themes[i]);
      QCoreApplication::processEvents();
      for (QWidget* button : buttons) looks[i] << button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    for (qsizetype b = 0; b < buttons.size(); ++b)
      QVERIFY2(looks[0][b] != looks[1][b], qPrintable(buttons[b]->accessibleName()));
  }

  void droppedImagesFillTheSlotsAndClearEmptiesThem() {
    PanelRig rig;
    CameraCoreDocumentSidePanel panel(*rig.documents, QColor(175, 82, 222));
    QCOMPARE(panel.rowTitle(0), QStringLiteral("Empty"));
    QVERIFY(panel.chooseButton()->isEnabled());
    QVERIFY(!panel.clearMenuButton()->isEnabled());

    drop(panel.dropZone(), {png(m_dir, QStringLiteral("one.png")), png(m_dir, QStringLiteral("two.png"))});
    QTRY_VERIFY(rig.documents->isOverlayLoading() || rig.documents->hasOverlayDocument(0));
    rig.clock.runPending();
    QTRY_VERIFY(rig.documents->hasOverlayDocument(1));
    QVERIFY(rig.documents->hasOverlayDocument(0));
    QVERIFY(!rig.documents->hasOverlayDocument(2));
    QCOMPARE(panel.rowTitle(0), QStringLiteral("one.png"));
    QVERIFY(panel.clearMenuButton()->isEnabled());

    QAction* clearAll = panel.clearMenu()->findChild<QAction*>(QStringLiteral("clearAllDocuments"));
    QVERIFY(clearAll && clearAll->isEnabled());
    clearAll->trigger();
    rig.clock.runPending();
    QTRY_VERIFY(!rig.documents->hasOverlayDocument(0) && !rig.documents->hasOverlayDocument(1));
    QCOMPARE(panel.rowTitle(1), QStringLiteral("Empty"));
  }

  void aRefusedFileRefusesTheWholeDrop() {
    PanelRig rig;
    RecordingAlertPresenter alerts;
    CameraCoreDocumentSidePanel panel(*rig.documents, QColor(175, 82, 222));
    const QString script = m_dir.filePath(QStringLiteral("run.sh"));
    {
      QFile file(script);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\necho hi\n");
    }
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    drop(panel.dropZone(), {png(m_dir, QStringLiteral("a.png")), png(m_dir, QStringLiteral("b.png")), script});
    QTRY_COMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts.first().title, QStringLiteral("Unsupported Overlay File"));
    QCOMPARE(alerts.alerts.first().message, QStringLiteral("Executables cannot be used as an overlay."));
    rig.clock.runPending();
    QVERIFY(!rig.documents->hasOverlayDocument(0));
  }

  void onlySevenOfTenDroppedFilesAreOffered() {
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten << png(m_dir, QStringLiteral("img%1.png").arg(i));
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : ten) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    QCOMPARE(CameraCoreDocumentSidePanel::droppedFiles(&mime), ten.mid(0, 7));

    PanelRig rig;
    CameraCoreDocumentSidePanel panel(*rig.documents, QColor(175, 82, 222));
    drop(panel.dropZone(), ten);
    QTRY_VERIFY(rig.documents->isOverlayLoading() || rig.documents->overlayErrorText());
    rig.clock.runPending();
    QTRY_COMPARE(rig.documents->overlayErrorText().value_or(QString()),
                 QStringLiteral("Only 3 empty slot(s) available. Extra files were ignored."));
  }

  void optionsOpenBesideTheCameraWindowAndReopenWhereLeft() {
    AppSettings::shared().defaults().set(QStringLiteral("CameraCoreDocumentOptionsWindowFrame"),
                                         WindowFrameString::encode(QRectF(100, 100, 300, 500)));
    PanelRig rig;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect camera(screen.x() + 20, screen.y() + 40, 200, 150);
    CameraCoreDocumentOptionsWindowController::show(*rig.documents, camera);
    auto* options = CameraCoreDocumentOptionsWindowController::current();
    QVERIFY(options);
    // The stored 300 × 500 frame is too small: placed 12 px right of the camera window, tops aligned.
    QCOMPARE(options->window()->geometry(), QRect(camera.right() + 1 + 12, camera.top(), 360, 420));
    CameraCoreDocumentOptionsView* view = options->view();
    QVERIFY(!view->documentSections()->isEnabled());
    QVERIFY(view->loupeSection()->isEnabled());
    QCOMPARE(view->zoomReadout()->text(), QStringLiteral("2.0×"));
    QCOMPARE(view->sizeReadout()->text(), QStringLiteral("25% of frame height"));

    options->window()->move(300, 120);
    const QRect moved = options->window()->geometry();
    options->close();
    QTRY_VERIFY(!CameraCoreDocumentOptionsWindowController::current());
    QTest::qWait(20);
    CameraCoreDocumentOptionsWindowController::show(*rig.documents, camera);
    QCOMPARE(CameraCoreDocumentOptionsWindowController::current()->window()->geometry(), moved);
  }

  void besideTheAnchorNearTheRightEdgeGoesLeft() {
    const QRectF visible(0, 0, 1920, 1080);
    QCOMPARE(CameraCoreDocumentOptionsWindowController::besideAnchor(QRectF(1400, 100, 500, 400), visible),
             QRectF(1400 - 372, 100, 360, 420));
    QCOMPARE(CameraCoreDocumentOptionsWindowController::besideAnchor(QRectF(100, 900, 500, 100), visible),
             QRectF(612, 660, 360, 420));
  }

  void readoutsRoundAsShown_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("size low end") << CameraCoreDocumentOptionsView::sizeText(0.15) << "15% of frame height";
    QTest::newRow("rotation 359.6") << CameraCoreDocumentOptionsView::rotationText(359.6) << "360°";
    QTest::newRow("zoom low end") << CameraCoreDocumentOptionsView::zoomText(1.5) << "1.5×";
    QTest::newRow("lens") << CameraCoreDocumentOptionsView::loupeSizeText(0.28) << "28%";
  }
  void readoutsRoundAsShown() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
  }
};

QUILLORA_TEST_MAIN(CameraCoreDocumentPanelsTest)
#include "test_camera_core_document_panels.moc"
