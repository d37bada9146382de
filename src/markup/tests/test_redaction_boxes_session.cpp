// Redaction boxes laid over consecutive lines of text through the X server (xdotool), at the
// interface scales people run: each press makes a new box and no earlier box moves or changes
// its kind. The scale is the process's, so 1.5 and 2 run in children of this test.
#include "platform/testing/scaled_test_child.h"
#include "platform/testing/test_registry.h"

#include "markup/annotation_document.h"
#include "markup/pixelate_object.h"
#include "markup/views/annotation_toolbar.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

void redactionXdotool(const QStringList& arguments) {
  QProcess p;
  p.start("/usr/bin/xdotool", arguments);
  QVERIFY(p.waitForFinished(10000));
}

struct RedactionEditor {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  std::unique_ptr<ScreenshotMarkupEditorView> editor;

  RedactionEditor() {
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    ScreenshotMarkupEditorView::Host host;
    host.onSave = [](const QImage&) {};
    editor = std::make_unique<ScreenshotMarkupEditorView>(image, QColor(0, 120, 215), host, *defaults,
                                                          Scheduler::main());
    editor->resize(760, 560);
    editor->move(20, 20);
    editor->show();
  }
  // xdotool speaks in the screen's device pixels, the widgets in scaled ones.
  QPoint device(QPointF imagePoint) const {
    const QPoint logical = editor->canvas()->mapToGlobal((imagePoint * editor->zoomScale()).toPoint());
    return (QPointF(logical) * editor->devicePixelRatioF()).toPoint();
  }
  void drag(QPointF from, QPointF to) {
    const QPoint a = device(from), b = device(to), m = (a + b) / 2;
    redactionXdotool({"mousemove", QString::number(a.x()), QString::number(a.y()), "mousedown", "1"});
    QTest::qWait(40);
    redactionXdotool({"mousemove", QString::number(m.x()), QString::number(m.y())});
    QTest::qWait(40);
    redactionXdotool({"mousemove", QString::number(b.x()), QString::number(b.y())});
    QTest::qWait(40);
    redactionXdotool({"mouseup", "1"});
    QTest::qWait(80);
  }
  QList<std::pair<QRectF, RedactionMode>> boxes() const {
    QList<std::pair<QRectF, RedactionMode>> found;
    for (const auto& object : editor->document().objects())
      if (const auto* box = dynamic_cast<const PixelateObject*>(object.get())) found.append({box->bounds(), box->mode});
    return found;
  }
  QAbstractButton* modeSegment(const QString& label) const {
    QWidget* picker = editor->toolbar()->findChild<QWidget*>(QStringLiteral("redactionModePicker"));
    if (!picker) return nullptr;
    for (auto* button : picker->findChildren<QAbstractButton*>())
      if (button->text() == label || button->toolTip() == label || button->accessibleName() == label) return button;
    return nullptr;
  }
  void click(QWidget* widget) {
    const QPoint logical = widget->mapToGlobal(widget->rect().center());
    const QPoint p = (QPointF(logical) * editor->devicePixelRatioF()).toPoint();
    redactionXdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    QTest::qWait(100);
  }
};

QString describeBoxes(const QList<std::pair<QRectF, RedactionMode>>& boxes) {
  QStringList parts;
  for (const auto& [r, mode] : boxes)
    parts << QStringLiteral("(%1,%2 %3×%4 %5)")
                 .arg(r.x())
                 .arg(r.y())
                 .arg(r.width())
                 .arg(r.height())
                 .arg(RedactionModes::rawValue(mode));
  return parts.join(' ');
}

}  // namespace

class RedactionBoxesSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void boxesOverConsecutiveLinesEachStayWhereTheyWereDrawn_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<bool>("touching");  // lines 10 apart, each press 1 px inside the last box's corner
    for (const QString scale : {"1", "1.5", "2"}) {
      QTest::newRow(qPrintable(scale + "×")) << scale << false;
      QTest::newRow(qPrintable(scale + "×, touching lines")) << scale << true;
    }
  }
  void boxesOverConsecutiveLinesEachStayWhereTheyWereDrawn() {
    QFETCH(QString, scale);
    QFETCH(bool, touching);
    QUILLORA_RUN_AT_SCALE("test_redaction_boxes_session", scale);

    RedactionEditor s;
    QVERIFY(QTest::qWaitForWindowExposed(s.editor.get()));
    s.editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.editor.get()));
    redactionXdotool({"key", "--clearmodifiers", "p"});
    QTRY_COMPARE_WITH_TIMEOUT(s.editor->state().currentTool, AnnotationTool::pixelate, 5000);

    // Lines of text 10 high, 12 apart: each box starts just below the corner of the one before,
    // where that box's handle used to be grabbed. Touching lines, 10 apart: each box starts 1 px
    // inside the corner of the one before. Every other box is drawn from the right end.
    const qreal zoom = s.editor->zoomScale();
    const qreal gap = touching ? 10 : 12;
    const qreal inside = touching ? 1 : 0;
    QList<std::pair<QRectF, RedactionMode>> drawn;
    for (int line = 0; line < 8; ++line) {
      const qreal top = 40 + line * gap;
      const QPointF left(40, top), right(300, top + 10);
      const qreal pressed = line > 0 ? top - inside : top;
      if (line % 2 == 0)
        s.drag({left.x() + inside, pressed}, right);
      else
        s.drag({right.x() - inside, pressed}, {left.x(), right.y()});
      QTRY_VERIFY2_WITH_TIMEOUT(s.boxes().size() == line + 1,
                                qPrintable(QStringLiteral("line %1 at zoom %2: %3 after %4")
                                               .arg(line)
                                               .arg(zoom)
                                               .arg(describeBoxes(s.boxes()), describeBoxes(drawn))),
                                5000);
      const auto now = s.boxes();
      // The earlier boxes are exactly as they were.
      QVERIFY2(now.mid(0, line) == drawn, qPrintable(QStringLiteral("line %1 at zoom %2: %3 became %4")
                                                          .arg(line)
                                                          .arg(zoom)
                                                          .arg(describeBoxes(drawn), describeBoxes(now))));
      const QRectF box = now.last().first;
      QVERIFY2(box.top() < top + 3 && box.bottom() > top + 7, qPrintable(describeBoxes(now)));
      drawn = now;
    }

    // Picking another kind for the next box leaves the box just drawn (still selected) alone.
    QVERIFY(s.editor->document().selectedObjectID());
    QAbstractButton* blur = s.modeSegment(QStringLiteral("Blur"));
    QVERIFY(blur);
    const RedactionMode before = s.editor->state().redactionMode;
    s.click(blur);
    QTRY_COMPARE_WITH_TIMEOUT(s.editor->state().redactionMode, RedactionMode::blur, 5000);
    if (before != RedactionMode::blur) QVERIFY2(s.boxes() == drawn, qPrintable(describeBoxes(s.boxes())));
    s.drag({40, 40 + 8 * gap}, {300, 50 + 8 * gap});
    QTRY_COMPARE_WITH_TIMEOUT(s.boxes().size(), 9, 5000);
    QCOMPARE(s.boxes().mid(0, 8), drawn);
    QCOMPARE(s.boxes().last().second, RedactionMode::blur);
  }
};

QUILLORA_TEST_MAIN(RedactionBoxesSessionTest)
#include "test_redaction_boxes_session.moc"
