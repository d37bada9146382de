// The web-capture library's sheets opened as the recent-captures rows open them, over a real
// library file in a temporary home: rename, convert, delete, and the preview with its editor.

#include "platform/testing/test_registry.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/capture_history_item.h"
#include "history/tests/fixtures/history_fixture.h"
#include "history_windows/capture_history_row_view.h"
#include "history_windows/recent_capture_playback_controls.h"
#include "history_windows/recent_capture_fullscreen_presenter.h"
#include "history_windows/recent_capture_screenshot_zoom_view.h"
#include "markup/annotation_document.h"
#include "markup/tests/markup_test_support.h"
#include "markup/views/recent_capture_preview_markup.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "ui/theme/views/themed_buttons.h"
#include "web/capture/views/web_capture_history_convert_sheet.h"
#include "web/capture/views/web_capture_history_delete_sheet.h"
#include "web/capture/views/web_capture_history_preview_content.h"
#include "web/capture/views/web_capture_history_preview_sheet.h"
#include "web/capture/views/web_capture_history_rename_sheet.h"
#include "web/capture/views/web_capture_history_sheet_contents.h"
#include "web/capture/web_capture_history_file_store.h"
#include "web/capture/web_capture_output_folder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kSheetsFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kSheetsFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

void closeWebSheetWindows() {
  const auto open = GuideWindowController::openControllers();
  for (GuideWindowController* controller : open) controller->close();
  QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
}

QByteArray webSheetBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A capture history and a real web-capture library in a temporary home, the library installed
// and its sheets registered, converting into a save location of its own.
struct WebSheetsRig {
  HistoryFixture history;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  std::unique_ptr<WebCaptureOutputFolder> folder;
  std::unique_ptr<LogManager> log;
  std::unique_ptr<WebCaptureHistoryFileStore> web;
  QString storePath = history.home.filePath(".local/share/QuilloraWebCapture/history.json");
  QString saveLocation = history.home.filePath("Save");
  std::unique_ptr<CaptureHistoryRowView> row;

  WebSheetsRig() {
    QDir().mkpath(saveLocation);
    folder = std::make_unique<WebCaptureOutputFolder>(*defaults);
    folder->prepareAtLaunch();
    QCoreApplication::processEvents();
    log = std::make_unique<LogManager>(history.store, history.access(), Scheduler::main());
    web = std::make_unique<WebCaptureHistoryFileStore>(storePath, WebCaptureHistoryFileStore::standardAccess(*folder),
                                                       Scheduler::main());
    WebCaptureHistoryStore::install(web.get());
    RecentCaptureConvertSheetServices services = RecentCaptureConvertSheetServices::standard();
    LogManager* manager = log.get();
    services.logManager = [manager]() -> LogManager& { return *manager; };
    const QString save = saveLocation;
    services.outputDirectory = [save] { return save; };
    WebCaptureHistoryFileStore* library = web.get();
    WebCaptureHistorySheetContents::registerContents([library]() -> WebCaptureHistoryStore* { return library; },
                                                     services);
  }
  ~WebSheetsRig() {
    row.reset();
    for (GuideWindowController* controller : GuideWindowController::openControllers()) controller->close();
    WebCaptureHistoryStore::install(nullptr);
  }

  // A saved web capture: a white page with a blue band, entered in the library.
  WebCaptureHistoryStore::Entry addPage(const QString& name, QSize size = QSize(600, 400)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(30, 90, 200));
    const QString path = QDir(history.captures).filePath(name);
    image.save(path, "PNG");
    web->addEntry(path);
    return web->entries().last();
  }

  // The entry's row in the recent-captures list, on screen.
  CaptureHistoryRowView& rowFor(const WebCaptureHistoryStore::Entry& entry) {
    row = std::make_unique<CaptureHistoryRowView>(CaptureHistoryItem(entry), *log, web.get());
    row->resize(480, 64);
    row->show();
    return *row;
  }

  template <typename Sheet>
  static Sheet* openedSheet(GuideWindowID id) {
    GuideWindowController* controller = GuideWindowController::openControllers().value(id);
    if (!controller || !QTest::qWaitForWindowExposed(controller->window())) return nullptr;
    return controller->window()->findChild<Sheet*>();
  }
};

bool webBufferHas(const QString& text) {
  for (const QString& line : SubsystemDiagnosticsBuffer::singleFileConverter().lines())
    if (line.contains(text)) return true;
  return false;
}

void xdotoolRun(const QStringList& arguments) {
  QProcess p;
  p.start("/usr/bin/xdotool", arguments);
  QVERIFY(p.waitForFinished(10000));
}

}  // namespace

class WebCaptureHistorySheetsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    RecentCapturePreviewMarkup::install();
  }
  void cleanup() { closeWebSheetWindows(); }

  void renameKeepsTheExtensionRefusesATakenNameAndRewritesTheLibrary() {
    WebSheetsRig rig;
    const WebCaptureHistoryStore::Entry entry = rig.addPage("Page.png");
    rig.addPage("b.png");
    rig.rowFor(entry).rename();
    auto* sheet = WebSheetsRig::openedSheet<WebCaptureHistoryRenameSheet>(GuideWindowID::webCaptureRename);
    QVERIFY(sheet);
    QCOMPARE(sheet->nameField()->text(), "Page");
    QCOMPARE(sheet->extensionLabel()->text(), "Extension: .png");

    sheet->nameField()->setText("   ");
    QVERIFY(!sheet->renameButton()->isEnabled());

    sheet->nameField()->setText("b");
    sheet->nameField()->setFocus();
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QTRY_VERIFY(sheet->errorLabel()->isVisible());
    QCOMPARE(sheet->errorLabel()->text(), "A file named \u201Cb.png\u201D already exists in this folder.");
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::webCaptureRename));
    QVERIFY(QFile::exists(rig.history.captures + "/Page.png"));

    // The store cleans the name: only what follows the last "/", ":" becomes "-".
    sheet->nameField()->setText("a/b:c");
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::webCaptureRename));
    QVERIFY(QFile::exists(rig.history.captures + "/b-c.png"));
    QVERIFY(!QFile::exists(rig.history.captures + "/Page.png"));
    const QByteArray stored = webSheetBytes(rig.storePath);
    QVERIFY(stored.contains("\"b-c.png\""));
    QVERIFY(!stored.contains("\"Page.png\""));
  }

  void deleteMovesToTheTrashAndATrashedEntryCannotBeMovedAgain() {
    WebSheetsRig rig;
    const WebCaptureHistoryStore::Entry entry = rig.addPage("Gone.png");
    rig.rowFor(entry).moveToTrash();
    auto* sheet = WebSheetsRig::openedSheet<WebCaptureHistoryDeleteSheet>(GuideWindowID::webCaptureDelete);
    QVERIFY(sheet);
    QTRY_VERIFY(!sheet->preview()->screenshotImage().isNull());
    QCOMPARE(sheet->preview()->height(), 252);  // 200 and the zoom bar
    QVERIFY(sheet->trashButton()->isEnabled());
    QTest::mouseClick(sheet->trashButton(), Qt::LeftButton);
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::webCaptureDelete));

    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    QVERIFY(QFile::exists(trash + "/files/Gone.png"));
    QVERIFY(QFile::exists(trash + "/info/Gone.png.trashinfo"));
    QVERIFY(!QFile::exists(rig.history.captures + "/Gone.png"));
    // Gone from the list, which never shows trashed files.
    QTRY_VERIFY(CaptureHistoryItem::combinedHistory(*rig.log, rig.web.get(), true).isEmpty());

    // The same entry, now pointing into the Trash.
    auto trashed = rig.web->entries();
    QVERIFY(!trashed.isEmpty());
    WebCaptureHistoryDeleteSheet again(trashed.first(), *rig.web);
    again.show();
    QVERIFY(!again.trashButton()->isEnabled());
    QTRY_COMPARE(again.preview()->messageText(), "This file could not be found on disk.");
  }

  void convertWritesFreeNamesOutsideTheLibraryAndReportsFailures() {
    WebSheetsRig rig;
    const WebCaptureHistoryStore::Entry entry = rig.addPage("Article.png");
    for (const QString expected : {"Article (converted).png", "Article (converted 2).png"}) {
      rig.rowFor(entry).convert();
      auto* sheet = WebSheetsRig::openedSheet<WebCaptureHistoryConvertSheet>(GuideWindowID::webCaptureConvert);
      QVERIFY(sheet);
      QCOMPARE(sheet->nameField()->text(), "Article");
      sheet->setFormat(ImageFormat::png);
      QTest::mouseClick(sheet->convertButton(), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(!GuideWindowController::openControllers().contains(GuideWindowID::webCaptureConvert),
                               20000);
      QVERIFY2(QFile::exists(rig.saveLocation + "/Quillora Converted/" + expected), qPrintable(expected));
      QVERIFY(webBufferHas("single web capture convert sheet format=PNG (Lossless)"));
      QVERIFY(webBufferHas("single web convert success"));
    }
    QCOMPARE(rig.web->entries().size(), 1);  // converted files never enter the library

    // WebP without the encoder on PATH: the encoder's text above the button, the window open.
    {
      const QByteArray path = qgetenv("PATH");
      qputenv("PATH", "/nonexistent");
      rig.rowFor(entry).convert();
      auto* sheet = WebSheetsRig::openedSheet<WebCaptureHistoryConvertSheet>(GuideWindowID::webCaptureConvert);
      QVERIFY(sheet);
      sheet->setFormat(ImageFormat::webp);
      sheet->convert();
      QTRY_VERIFY_WITH_TIMEOUT(!sheet->isWorking(), 20000);
      qputenv("PATH", path);
      QCOMPARE(sheet->errorLabel()->text(), "WebP conversion requires cwebp CLI tool installed.");
      QVERIFY(sheet->errorLabel()->isVisible());
      QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::webCaptureConvert));
      QVERIFY(webBufferHas("Convert failed"));
      QVERIFY(webBufferHas(rig.history.captures + "/Article.png"));
      QVERIFY(webBufferHas("single web convert failed"));
      closeWebSheetWindows();
    }

    // A file dropped from the library: refused before anything is written.
    rig.rowFor(entry).convert();
    auto* sheet = WebSheetsRig::openedSheet<WebCaptureHistoryConvertSheet>(GuideWindowID::webCaptureConvert);
    QVERIFY(sheet);
    rig.web->clearAll();
    sheet->convert();
    QCOMPARE(sheet->errorLabel()->text(), "This file is no longer tracked as a web capture in capture history.");
    QVERIFY(!sheet->isWorking());
    QCOMPARE(QDir(rig.saveLocation + "/Quillora Converted").entryList(QDir::Files).size(), 2);
  }

  void convertToWebPWhenTheEncoderIsInstalled() {
    if (QStandardPaths::findExecutable("cwebp").isEmpty()) QSKIP("cwebp is not installed here");
    WebSheetsRig rig;
    const WebCaptureHistoryStore::Entry entry = rig.addPage("Web.png");
    rig.rowFor(entry).convert();
    auto* sheet = WebSheetsRig::openedSheet<WebCaptureHistoryConvertSheet>(GuideWindowID::webCaptureConvert);
    QVERIFY(sheet);
    sheet->setFormat(ImageFormat::webp);
    sheet->convert();
    QTRY_VERIFY_WITH_TIMEOUT(!GuideWindowController::openControllers().contains(GuideWindowID::webCaptureConvert), 20000);
    QProcess file;
    file.start("file", {rig.saveLocation + "/Quillora Converted/Web (converted).webp"});
    QVERIFY(file.waitForFinished(10000));
    QVERIFY(file.readAll().contains("Web/P"));
  }

  void previewExpandsRevealsAndClosesItsFullScreenWindow() {
    WebSheetsRig rig;
    const WebCaptureHistoryStore::Entry entry = rig.addPage("Shown.png");
    clearDBusMockCalls(kSheetsFileManagerService, kSheetsFileManagerPath);
    rig.rowFor(entry).preview();
    auto* sheet = WebSheetsRig::openedSheet<WebCaptureHistoryPreviewSheet>(GuideWindowID::webCapturePreview);
    QVERIFY(sheet);
    QTRY_VERIFY(!sheet->content()->screenshotImage().isNull());
    QCOMPARE(sheet->content()->height(), 332);
    QTest::mouseClick(sheet->expandButton(), Qt::LeftButton);
    QTRY_COMPARE(sheet->content()->height(), 532);
    QCOMPARE(sheet->expandButton()->text(), "Collapse preview");

    QTest::mouseClick(sheet->revealButton(), Qt::LeftButton);
    QTRY_COMPARE(dbusMockCalls(kSheetsFileManagerService, kSheetsFileManagerPath, "ShowItems").size(), 1);

    auto* zoom = qobject_cast<RecentCaptureScreenshotZoomPreview*>(sheet->content()->shownView());
    QTRY_VERIFY(zoom = qobject_cast<RecentCaptureScreenshotZoomPreview*>(sheet->content()->shownView()));
    QVERIFY(zoom->controls()->fullscreenButton());
    QTest::mouseClick(zoom->controls()->fullscreenButton(), Qt::LeftButton);
    QTRY_VERIFY(RecentCaptureFullscreenPresenter::screenshotWindow());
    closeWebSheetWindows();
    QTRY_VERIFY(!RecentCaptureFullscreenPresenter::screenshotWindow());
  }

  void editingSavesInPlaceOrAsACopyAndAFailedSaveKeepsTheOriginal() {
    WebSheetsRig rig;
    const WebCaptureHistoryStore::Entry entry = rig.addPage("Marked.png");
    const QString file = rig.history.captures + "/Marked.png";
    rig.rowFor(entry).preview();
    auto* sheet = WebSheetsRig::openedSheet<WebCaptureHistoryPreviewSheet>(GuideWindowID::webCapturePreview);
    QVERIFY(sheet);
    QTRY_VERIFY(!sheet->content()->screenshotImage().isNull());
    GuideWindowSession* session = &GuideWindowController::openControllers().value(GuideWindowID::webCapturePreview)->session();
    QVERIFY(session);
    session->setScreenshotEditing(true);
    auto* editor = sheet->findChild<ScreenshotMarkupEditorView*>();
    QVERIFY(editor);
    QVERIFY(!sheet->expandButton()->isVisible());
    QTRY_COMPARE(sheet->content()->height(), 532);
    editor->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor->window()));

    // An arrow across the page's white middle, drawn through the X server.
    const auto global = [editor](QPointF imagePoint) {
      return editor->canvas()->mapToGlobal((imagePoint * editor->zoomScale()).toPoint());
    };
    const QPoint a = global({100, 200}), b = global({500, 200});
    xdotoolRun({"mousemove", QString::number(a.x()), QString::number(a.y()), "mousedown", "1"});
    QTest::qWait(50);
    xdotoolRun({"mousemove", QString::number((a.x() + b.x()) / 2), QString::number(a.y())});
    QTest::qWait(50);
    xdotoolRun({"mousemove", QString::number(b.x()), QString::number(b.y()), "mouseup", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(editor->document().objects().size(), 1, 5000);

    // A full disk (the picture is written on a worker): the message under the editor, which
    // stays, and the file as it was.
    const QByteArray original = webSheetBytes(file);
    {
      FileSizeLimit full(1024);
      editor->save();
      QTRY_VERIFY(sheet->content()->screenshotEditError().has_value());
    }
    QCOMPARE(*sheet->content()->screenshotEditError(),
             "Could not save the edited web capture: the file could not be written (File too large).");
    QVERIFY(sheet->findChild<ScreenshotMarkupEditorView*>());
    QCOMPARE(webSheetBytes(file), original);
    QCOMPARE(QDir(rig.history.captures).entryList(QDir::Files | QDir::Hidden), QStringList{"Marked.png"});

    // Save: the file replaced with the arrow in it, the preview reloaded from it.
    editor->save();
    QTRY_VERIFY(!session->isScreenshotEditing());
    QTRY_VERIFY(!sheet->content()->screenshotImage().isNull());
    const QImage saved(file);
    QVERIFY(saved.pixelColor(300, 200) != QColor(Qt::white));
    QVERIFY(sheet->expandButton()->isVisible());
    QCOMPARE(rig.web->entries().size(), 1);

    // Save Copy: "-edited" beside it and entered in the library; the preview keeps its file.
    const QByteArray replaced = webSheetBytes(file);
    session->setScreenshotEditing(true);
    editor = sheet->findChild<ScreenshotMarkupEditorView*>();
    QVERIFY(editor);
    editor->saveCopy();
    QTRY_VERIFY(QFile::exists(rig.history.captures + "/Marked-edited.png"));
    QTRY_VERIFY(!session->isScreenshotEditing());
    QCOMPARE(rig.web->entries().size(), 2);
    QCOMPARE(rig.web->entries().last().fileName, "Marked-edited.png");
    QCOMPARE(webSheetBytes(file), replaced);
  }

  void anUndecodableFileSaysSo() {
    WebSheetsRig rig;
    const QString path = rig.history.write("Broken.png", "not an image");
    rig.web->addEntry(path);
    WebCaptureHistoryPreviewContent content(rig.web->entries().last(), *rig.web, 280.0, true, true);
    content.resize(500, 332);
    content.show();
    QTRY_COMPARE(content.messageText(), "Could not load this PNG.");
  }
};

QUILLORA_TEST_MAIN(WebCaptureHistorySheetsSessionTest)
#include "test_web_capture_history_sheets_session.moc"
