// The markup editor driven through the X server (xdotool) on a real PNG file, with a host that
// writes what it is given the way the capture preview does.
#include "platform/testing/test_registry.h"

#include "markup/annotation_document.h"
#include "markup/markup_image_export.h"
#include "markup/text_object.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

void xdotool(const QStringList& arguments) {
  QProcess p;
  p.start("/usr/bin/xdotool", arguments);
  QVERIFY(p.waitForFinished(10000));
}

QByteArray fileHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

struct SessionEditor {
  QTemporaryDir dir;
  QString path;
  QStringList messages;
  QStringList written;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  std::unique_ptr<ScreenshotMarkupEditorView> editor;

  SessionEditor() {
    path = dir.filePath(QStringLiteral("Shot.png"));
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.save(path, "PNG");
    ScreenshotMarkupEditorView::Host host;
    // The host writes and reports; a failed write keeps the editor open.
    host.onSave = [this](const QImage& rendered) { write(rendered, path, ImageWriteTarget::inPlace); };
    host.onSaveCopy = [this](const QImage& rendered) {
      write(rendered, editedCopyURL(path), ImageWriteTarget::newCopy);
    };
    editor = std::make_unique<ScreenshotMarkupEditorView>(QImage(path), QColor(0, 120, 215), host, *defaults,
                                                          Scheduler::main());
    editor->resize(1020, 640);
    editor->move(60, 40);
    editor->show();
  }
  void write(const QImage& image, const QString& target, ImageWriteTarget mode) {
    QString out;
    if (writeImage(image, target, mode, &out))
      written.append(out);
    else
      messages.append(QStringLiteral("Could not save the edited screenshot."));
  }
  QPoint global(QPointF imagePoint) const {
    return editor->canvas()->mapToGlobal((imagePoint * editor->zoomScale()).toPoint());
  }
  void drag(QPointF from, QPointF to) {
    const QPoint a = global(from), b = global(to), m = (a + b) / 2;
    xdotool({"mousemove", QString::number(a.x()), QString::number(a.y()), "mousedown", "1"});
    QTest::qWait(50);
    xdotool({"mousemove", QString::number(m.x()), QString::number(m.y())});
    QTest::qWait(50);
    xdotool({"mousemove", QString::number(b.x()), QString::number(b.y())});
    QTest::qWait(50);
    xdotool({"mouseup", "1"});
    QTest::qWait(100);
  }
  void click(QPointF at) {
    const QPoint p = global(at);
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    QTest::qWait(100);
  }
  void key(const QString& keys) {
    xdotool({"key", "--clearmodifiers", keys});
    QTest::qWait(100);
  }
};

}  // namespace

class ScreenshotMarkupEditorSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void drawTypeAndSaveInPlaceAndAsCopy() {
    SessionEditor s;
    QVERIFY(QTest::qWaitForWindowExposed(s.editor.get()));
    s.editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.editor.get()));
    QCOMPARE(s.editor->zoomScale(), 1.0);

    s.drag({50, 200}, {250, 200});
    QTRY_COMPARE_WITH_TIMEOUT(s.editor->document().objects().size(), 1, 5000);
    s.key("t");
    QTRY_COMPARE_WITH_TIMEOUT(s.editor->state().currentTool, AnnotationTool::text, 5000);
    s.click({300, 80});
    QTRY_VERIFY_WITH_TIMEOUT(s.editor->isEditingText(), 5000);
    xdotool({"type", "Hi"});
    QTest::qWait(100);
    // Escape commits the box and never closes the editor.
    s.key("Escape");
    QTRY_VERIFY_WITH_TIMEOUT(!s.editor->isEditingText(), 5000);
    QVERIFY(s.editor->isVisible());
    QCOMPARE(s.editor->document().objects().size(), 2);
    auto text = std::dynamic_pointer_cast<TextObject>(s.editor->document().objects().last());
    QVERIFY(text);
    QCOMPARE(text->text, QStringLiteral("Hi"));
    QCOMPARE(s.editor->state().currentTool, AnnotationTool::select);

    s.key("ctrl+s");
    QTRY_COMPARE_WITH_TIMEOUT(s.written.size(), 1, 5000);
    QCOMPARE(s.written.first(), s.path);
    const QImage saved(s.path);
    QCOMPARE(saved.size(), QSize(600, 400));
    const QColor probe = saved.pixelColor(150, 200);
    QVERIFY2(probe.red() > 200 && probe.green() < 60, qPrintable(probe.name()));
    int inked = 0;
    for (int y = 80; y < 150; ++y)
      for (int x = 300; x < 400; ++x) inked += saved.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY(inked > 50);

    s.editor->saveCopy();
    QTRY_COMPARE_WITH_TIMEOUT(s.written.size(), 2, 5000);
    QCOMPARE(QFileInfo(s.written.last()).fileName(), QStringLiteral("Shot-edited.png"));
  }

  void aFailedSaveKeepsEditorHistoryAndOriginal() {
    SessionEditor s;
    QVERIFY(QTest::qWaitForWindowExposed(s.editor.get()));
    s.editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.editor.get()));
    s.drag({50, 200}, {250, 200});
    QTRY_COMPARE_WITH_TIMEOUT(s.editor->document().objects().size(), 1, 5000);
    const QByteArray before = fileHash(s.path);
    // A read-only folder; root ignores modes, so the folder is also made immutable where allowed.
    QFile::setPermissions(s.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), s.dir.path()});
    const auto restore = qScopeGuard([&] {
      QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), s.dir.path()});
      QFile::setPermissions(s.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (QFile probe(s.dir.filePath(QStringLiteral("probe"))); probe.open(QIODevice::WriteOnly))
      QSKIP("the folder cannot be made read-only here");
    s.key("ctrl+s");
    QTRY_COMPARE_WITH_TIMEOUT(s.messages.size(), 1, 5000);
    QCOMPARE(s.messages.first(), QStringLiteral("Could not save the edited screenshot."));
    QCOMPARE(fileHash(s.path), before);
    QVERIFY(s.editor->isVisible());
    QCOMPARE(s.editor->document().objects().size(), 1);
    QVERIFY(s.editor->document().canUndo());
  }
};

QUILLORA_TEST_MAIN(ScreenshotMarkupEditorSessionTest)
#include "test_screenshot_markup_editor_session.moc"
