// Markup rendering and undo cost on a busy document.
//
//   quillora_bench_markup [RUNS]
//
// A 3840 × 2160 photo-like image under 200 objects of every kind (30 redactions, 20 texts with a
// glyph outline, 30 freehand strokes of 200 points, the rest arrows, lines, boxes, ellipses and
// counters). Prints the median AnnotationRenderer::render time beside plain QPainter drawing the
// same primitives onto the same image in the same run (mosaics and blurs made ahead, so the
// baseline is the drawing floor): each text's box fill, glyph outline and glyphs, each counter's
// pointer, disc and number, the highlighters' translucency. Then their ratio, and the memory
// 1,000 undo steps hold.
//
// Then the editor's canvas: the same document in a 1920 × 1080 canvas at 50 %, the median frame
// (the event plus a full repaint) of a 300-step drag of one object and of 100 undo/redo pairs,
// beside plain QPainter drawing the same primitives over the same scaled image in the same run.
// bench/markup builds and runs it.
#include "markup/annotation_document.h"
#include "markup/annotation_renderer.h"
#include "markup/arrow_object.h"
#include "markup/counter_object.h"
#include "markup/ellipse_object.h"
#include "markup/freehand_object.h"
#include "markup/line_object.h"
#include "markup/pixelate_object.h"
#include "markup/rectangle_object.h"
#include "markup/redaction_effects.h"
#include "markup/text_object.h"
#include "markup/views/annotation_canvas.h"
#include "platform/foundation/log.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QApplication>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

// Smooth gradients, soft blobs and grain: what a photo or a busy screen gives the blur and mosaic.
QImage photoLikeImage() {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor(70, 130, 200));
  sky.setColorAt(1, QColor(230, 190, 120));
  painter.fillRect(image.rect(), sky);
  QRandomGenerator random(11);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 300; ++i) {
    const QPointF centre(random.bounded(kWidth), random.bounded(kHeight));
    const qreal radius = 20 + random.bounded(300);
    QRadialGradient blob(centre, radius);
    blob.setColorAt(0, QColor::fromRgb(random.generate() | 0xff000000));
    blob.setColorAt(1, Qt::transparent);
    painter.setBrush(blob);
    painter.drawEllipse(centre, radius, radius);
  }
  painter.end();
  for (int y = 0; y < kHeight; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      const int grain = int(random.bounded(9)) - 4;
      const auto channel = [&](int shift) { return quint32(std::clamp(int((line[x] >> shift) & 0xff) + grain, 0, 255)) << shift; };
      line[x] = 0xff000000u | channel(16) | channel(8) | channel(0);
    }
  }
  return image;
}

MarkupStrokeStyle styleFor(QRandomGenerator& random, qreal width) {
  MarkupStrokeStyle style;
  style.color = AnnotationColor::allCases().at(random.bounded(8));
  style.lineWidth = width;
  return style;
}

QList<AnnotationObjectPtr> busyDocument() {
  QRandomGenerator random(5);
  const auto point = [&] { return QPointF(random.bounded(kWidth), random.bounded(kHeight)); };
  QList<AnnotationObjectPtr> objects;
  for (int i = 0; i < 30; ++i) {
    const QRectF rect(point(), QSizeF(150 + random.bounded(450), 80 + random.bounded(250)));
    objects << std::make_shared<PixelateObject>(rect, 12 + random.bounded(12), RedactionMode(i % 3));
  }
  for (int i = 0; i < 20; ++i) {
    objects << std::make_shared<TextObject>(QStringLiteral("Quarterly figures %1\nplease check").arg(i), point(), std::nullopt,
                                            24 + random.bounded(40), QString(), AnnotationColor::yellow(), std::nullopt,
                                            AnnotationColor::black(), styleFor(random, 3));
  }
  for (int i = 0; i < 30; ++i) {
    QList<QPointF> points;
    QPointF at = point();
    for (int k = 0; k < 200; ++k) {
      at += QPointF(random.bounded(21) - 10, random.bounded(21) - 10);
      points << at;
    }
    MarkupStrokeStyle style = styleFor(random, 6 + random.bounded(20));
    if (i % 2) style.opacity = 0.35;  // highlighter strokes
    objects << std::make_shared<FreehandObject>(points, style);
  }
  for (int i = 0; objects.size() < 200; ++i) {
    const MarkupStrokeStyle style = styleFor(random, 2 + random.bounded(10));
    switch (i % 5) {
      case 0: objects << std::make_shared<ArrowObject>(point(), point(), style); break;
      case 1: objects << std::make_shared<LineObject>(point(), point(), style); break;
      case 2: objects << std::make_shared<RectangleObject>(QRectF(point(), QSizeF(300, 200)), style); break;
      case 3: objects << std::make_shared<EllipseObject>(QRectF(point(), QSizeF(300, 200)), style); break;
      default: objects << std::make_shared<CounterObject>(point(), point(), i, 24, style); break;
    }
  }
  return objects;
}

// The floor: the same primitives straight through QPainter, redactions drawn from ready images.
struct Baseline {
  QList<AnnotationObjectPtr> objects;
  std::vector<std::pair<QRect, QImage>> readyRedactions;

  QImage draw(const QImage& source) const {
    QImage bitmap = source.copy();
    QPainter painter(&bitmap);
    drawObjects(painter);
    return bitmap;
  }

  // One canvas frame's floor: the scaled image, then the objects at the zoom.
  void drawFrame(QImage& frame, const QImage& scaledSource, qreal zoom) const {
    QPainter painter(&frame);
    painter.drawImage(0, 0, scaledSource);
    painter.scale(zoom, zoom);
    drawObjects(painter);
  }

  void drawObjects(QPainter& painter) const {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    size_t redaction = 0;
    for (const AnnotationObjectPtr& object : objects) {
      const QPen pen(object->style().color.color(), object->style().lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      if (dynamic_cast<PixelateObject*>(object.get())) {
        const auto& [rect, image] = readyRedactions.at(redaction++);
        if (!image.isNull()) painter.drawImage(rect, image);
      } else if (auto* text = dynamic_cast<TextObject*>(object.get())) {
        const QFont font = text->textAttributes().font;
        if (text->fillColor) {
          QPainterPath box;
          box.addRoundedRect(text->bounds(), 4, 4);
          painter.fillPath(box, QColor(text->fillColor->color().red(), text->fillColor->color().green(),
                                       text->fillColor->color().blue(), 128));
        }
        if (text->glyphStrokeColor) {
          const QFontMetricsF metrics(font);
          QPainterPath glyphs;
          const QStringList lines = text->text.split(QLatin1Char('\n'));
          for (qsizetype line = 0; line < lines.size(); ++line)
            glyphs.addText(text->origin + QPointF(0, metrics.ascent() + line * metrics.lineSpacing()), font, lines.at(line));
          painter.strokePath(glyphs, QPen(text->glyphStrokeColor->color(), 0.03 * text->fontSize, Qt::SolidLine,
                                          Qt::RoundCap, Qt::RoundJoin));
        }
        painter.setPen(pen);
        painter.setFont(font);
        painter.drawText(text->bounds(), text->text);
      } else if (auto* freehand = dynamic_cast<FreehandObject*>(object.get())) {
        painter.setOpacity(object->style().opacity);
        painter.strokePath(freehand->smoothedPath(), pen);
        painter.setOpacity(1);
      } else if (auto* path = dynamic_cast<PathEditableAnnotation*>(object.get())) {
        painter.setPen(pen);
        painter.drawLine(path->start, path->end);
      } else if (auto* rectangle = dynamic_cast<RectangleObject*>(object.get())) {
        painter.strokePath([&] { QPainterPath p; p.addRect(rectangle->rect); return p; }(), pen);
      } else if (auto* ellipse = dynamic_cast<EllipseObject*>(object.get())) {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ellipse->rect);
      } else if (auto* counter = dynamic_cast<CounterObject*>(object.get())) {
        if (counter->hasVisibleTip()) {
          painter.setPen(QPen(pen.color(), counter->pointerWidth(), Qt::SolidLine, Qt::RoundCap));
          const QLineF shaft(*counter->tip, counter->center);
          QLineF head = shaft;
          head.setLength(counter->pointerHeadLength());
          painter.drawLine(shaft);
          head.setAngle(shaft.angle() + 30);
          painter.drawLine(head);
          head.setAngle(shaft.angle() - 30);
          painter.drawLine(head);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(pen.color());
        painter.drawEllipse(counter->center, counter->radius, counter->radius);
        painter.setPen(Qt::white);
        painter.drawText(counter->bounds(), Qt::AlignCenter, QString::number(counter->number));
      }
    }
  }
};

template <typename Work>
double timeMs(Work&& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

// Resident memory now, in MiB.
double residentMiB() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Log::setStderrEnabled(false);
  const int runs = std::max(1, app.arguments().value(1, QStringLiteral("7")).toInt());

  const QImage source = photoLikeImage();
  const QList<AnnotationObjectPtr> objects = busyDocument();
  Baseline baseline{objects, {}};
  for (const AnnotationObjectPtr& object : objects) {
    if (auto* redaction = dynamic_cast<PixelateObject*>(object.get())) {
      const QRect pixels = redaction->rect.toAlignedRect() & source.rect();
      const QImage cut = source.copy(pixels);
      QImage ready = redaction->mode == RedactionMode::pixelate ? RedactionEffects::mosaic(cut, redaction->blockSize)
                     : redaction->mode == RedactionMode::blur   ? RedactionEffects::gaussianBlur(cut, redaction->blurRadius())
                                                                : QImage();
      if (redaction->mode == RedactionMode::solid) {
        ready = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        ready.fill(redaction->style().color.color());
      }
      baseline.readyRedactions.emplace_back(pixels, ready);
    }
  }

  // Warm caches (fonts, glyphs, smoothed paths) before timing either side.
  (void)AnnotationRenderer::render(source, objects, std::nullopt);
  (void)baseline.draw(source);
  // Interleaved so both sides see the same machine load.
  std::vector<double> ours, plain;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(timeMs([&] { (void)AnnotationRenderer::render(source, objects, std::nullopt); }));
    plain.push_back(timeMs([&] { (void)baseline.draw(source); }));
  }
  const double oursMs = median(ours), plainMs = median(plain);

  AnnotationDocument document(QSizeF(kWidth, kHeight));
  for (const AnnotationObjectPtr& object : objects) document.add(object->duplicate());
  // Entries are whole snapshots of duplicates: this is what an hour of editing can hold.
  const double before = residentMiB();
  for (int i = 0; i < 1000; ++i) {
    document.pushUndo();
    document.objects().at(i % document.objects().size())->translate(1, 1);
  }
  const double undoMiB = residentMiB() - before;

  std::printf("render ms %.1f\nplain QPainter ms %.1f\nratio %.2f\nundo 1000 steps MiB %.1f\n", oursMs, plainMs,
              oursMs / plainMs, undoMiB);

  // The canvas at 50 %: a frame is the event and the repaint of the whole visible canvas.
  constexpr qreal kZoom = 0.5;
  AnnotationDocument canvasDocument(QSizeF(kWidth, kHeight));
  canvasDocument.setSourceImage(source);
  for (const AnnotationObjectPtr& object : objects) canvasDocument.add(object->duplicate());
  AnnotationCanvas canvas;
  canvas.setDocument(&canvasDocument);
  canvas.setSourceImage(source);
  canvas.setZoomScale(kZoom);
  canvas.resize(int(kWidth * kZoom), int(kHeight * kZoom));
  QImage canvasFrame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  const auto repaint = [&] { canvas.render(&canvasFrame); };
  const auto send = [&](QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &event);
  };
  const QImage scaledSource = source.scaled(canvas.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage plainFrame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  const auto plainRepaint = [&] { baseline.drawFrame(plainFrame, scaledSource, kZoom); };
  repaint();  // warm: the scaled source and the redactions are made once
  plainRepaint();

  // Grab the topmost rectangle by its edge and drag it.
  QPointF grip;
  for (qsizetype i = canvasDocument.objects().size() - 1; i >= 0; --i) {
    if (auto* rect = dynamic_cast<RectangleObject*>(canvasDocument.objects().at(i).get())) {
      grip = QPointF(rect->rect.center().x(), rect->rect.top()) * kZoom;
      break;
    }
  }
  send(QEvent::MouseButtonPress, grip);
  std::vector<double> dragOurs, dragPlain;
  for (int step = 1; step <= 300; ++step) {
    dragOurs.push_back(timeMs([&] {
      send(QEvent::MouseMove, grip + QPointF(step, step % 40));
      repaint();
    }));
    dragPlain.push_back(timeMs(plainRepaint));
  }
  send(QEvent::MouseButtonRelease, grip + QPointF(300, 0));
  std::vector<double> undoOurs, undoPlain;
  for (int pair = 0; pair < 100; ++pair) {
    undoOurs.push_back(timeMs([&] {
      canvasDocument.undo();
      repaint();
    }));
    undoOurs.push_back(timeMs([&] {
      canvasDocument.redo();
      repaint();
    }));
    undoPlain.push_back(timeMs(plainRepaint));
    undoPlain.push_back(timeMs(plainRepaint));
  }
  const double dragMs = median(dragOurs), dragPlainMs = median(dragPlain);
  const double undoMs = median(undoOurs), undoPlainMs = median(undoPlain);
  std::printf("canvas drag frame ms %.1f\nplain frame ms %.1f\nratio %.2f\n", dragMs, dragPlainMs, dragMs / dragPlainMs);
  std::printf("canvas undo/redo frame ms %.1f\nplain frame ms %.1f\nratio %.2f\n", undoMs, undoPlainMs,
              undoMs / undoPlainMs);
  return 0;
}
