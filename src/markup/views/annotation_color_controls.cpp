#include "markup/views/annotation_color_controls.h"

#include "ui/theme/theme_paint.h"

#include "markup/views/annotation_color_panel_controller.h"
#include "markup/views/screen_color_sampler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>
#include <functional>

namespace annotation_color_controls_detail {

// A flat button painted entirely by a function of the row's current state.
class PaintedButton : public QAbstractButton {
 public:
  PaintedButton(QSize size, std::function<void(QPainter&, const QRectF&)> paint, QWidget* parent)
      : QAbstractButton(parent), m_size(size), m_paint(std::move(paint)) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }
  QSize sizeHint() const override { return m_size; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_paint(painter, QRectF(rect()));
  }

 private:
  QSize m_size;
  std::function<void(QPainter&, const QRectF&)> m_paint;
};

QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(float(alpha));
  return color;
}

}  // namespace annotation_color_controls_detail

using annotation_color_controls_detail::PaintedButton;
using annotation_color_controls_detail::withAlpha;

AnnotationColorControls::AnnotationColorControls(const AnnotationColor& color, qreal swatchSize, int spacing,
                                                 QColor selectedRingColor, QWidget* parent)
    : QWidget(parent),
      m_color(color),
      m_swatchSize(swatchSize),
      m_ringColor(selectedRingColor.isValid() ? selectedRingColor : palette().color(QPalette::Highlight)),
      m_panel(new AnnotationColorPanelController(this)),
      m_sampler(new ScreenColorSampler(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  const int swatchBox = int(std::ceil(swatchSize + 4));
  const int buttonBox = int(std::ceil(swatchSize + 8));

  for (const AnnotationColor& entry : AnnotationColor::allCases()) {
    auto* swatch = new PaintedButton(QSize(swatchBox, swatchBox), [this, entry](QPainter& p, const QRectF& r) {
      const bool selected = m_color == entry;
      const QRectF circle = r.adjusted(2, 2, -2, -2);
      p.setPen(Qt::NoPen);
      p.setBrush(selected ? withAlpha(m_ringColor, 0.12) : QColor(Qt::transparent));
      p.drawEllipse(r);
      p.setBrush(entry.color());
      p.drawEllipse(circle);
      p.setBrush(Qt::NoBrush);
      // A swatch the colour of what it sits on (black under high contrast, white on a light bar)
      // keeps an edge that stands out from it, 3:1 at least.
      const QColor background = palette().color(QPalette::Window);
      if (ThemePaint::contrastRatio(entry.color(), background) < 3) {
        const QColor edge = ThemePaint::contrastRatio(Qt::white, background) >= ThemePaint::contrastRatio(Qt::black, background)
                                ? QColor(Qt::white)
                                : QColor(Qt::black);
        p.setPen(QPen(edge, 1));
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
      } else {
        p.setPen(QPen(withAlpha(Qt::black, 0.24), 0.5));
        p.drawEllipse(circle);
      }
      if (selected) {
        p.setPen(QPen(m_ringColor, 2));
        p.drawEllipse(circle);
      }
    }, this);
    swatch->setObjectName(QStringLiteral("swatch-") + entry.rawValue());
    swatch->setToolTip(entry.displayName());
    swatch->setAccessibleName(entry.displayName());
    connect(swatch, &QAbstractButton::clicked, this, [this, entry] { setCurrentColor(entry); });
    row->addWidget(swatch);
    m_swatches.append(swatch);
  }

  m_customButton = new PaintedButton(QSize(buttonBox, buttonBox), [this](QPainter& p, const QRectF& r) {
    const QColor fill = m_color.color();
    const QRectF circle = r.adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::black, 0.28), 0.5));
    p.drawEllipse(circle);
    p.setPen(QPen(withAlpha(m_ringColor, 0.55), 1.5));
    p.drawEllipse(circle);
    // A palette: a disc with three paint dots, in a colour that stands out on the fill.
    const QColor symbol = wantsDarkSymbol(fill) ? withAlpha(Qt::black, 0.72) : withAlpha(Qt::white, 0.92);
    const qreal s = std::max(m_swatchSize - 8, 10.0) / 2;
    const QPointF c = r.center();
    p.setPen(QPen(symbol, 1.5));
    p.drawEllipse(c, s, s * 0.85);
    p.setPen(Qt::NoPen);
    p.setBrush(symbol);
    const qreal d = s * 0.22;
    p.drawEllipse(QPointF(c.x() - s * 0.4, c.y() - s * 0.2), d, d);
    p.drawEllipse(QPointF(c.x(), c.y() - s * 0.45), d, d);
    p.drawEllipse(QPointF(c.x() + s * 0.4, c.y() - s * 0.2), d, d);
  }, this);
  m_customButton->setObjectName(QStringLiteral("customColorButton"));
  m_customButton->setToolTip(tr("Custom Color"));
  m_customButton->setAccessibleName(tr("Custom Color"));
  connect(m_customButton, &QAbstractButton::clicked, this, &AnnotationColorControls::openPanel);
  row->addWidget(m_customButton);

  m_eyedropperButton = new PaintedButton(QSize(buttonBox, buttonBox), [this](QPainter& p, const QRectF& r) {
    const QColor primary = palette().color(QPalette::WindowText);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(primary, 0.08));
    p.drawEllipse(r);
    // An eyedropper: a slanted tube with a bulb at its upper end.
    const qreal s = std::max(m_swatchSize - 6, 12.0) / 2;
    const QPointF c = r.center();
    p.setPen(QPen(withAlpha(primary, 0.88), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - s * 0.7, c.y() + s * 0.7), QPointF(c.x() + s * 0.3, c.y() - s * 0.3));
    p.setBrush(withAlpha(primary, 0.88));
    p.drawEllipse(QPointF(c.x() + s * 0.45, c.y() - s * 0.45), s * 0.3, s * 0.3);
  }, this);
  m_eyedropperButton->setObjectName(QStringLiteral("eyedropperButton"));
  m_eyedropperButton->setToolTip(tr("Pick Color From Screen"));
  m_eyedropperButton->setAccessibleName(tr("Pick Color From Screen"));
  connect(m_eyedropperButton, &QAbstractButton::clicked, this, &AnnotationColorControls::pickFromScreen);
  row->addWidget(m_eyedropperButton);

  m_hexButton = new PaintedButton(QSize(56, buttonBox), [this](QPainter& p, const QRectF& r) {
    const QColor primary = palette().color(QPalette::WindowText);
    const QRectF pill = r.adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(withAlpha(primary, 0.12), 0.5));
    p.setBrush(withAlpha(primary, 0.06));
    p.drawRoundedRect(pill, 4, 4);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(r, Qt::AlignCenter, m_color.hexString());
  }, this);
  m_hexButton->setObjectName(QStringLiteral("hexButton"));
  m_hexButton->setToolTip(tr("Copy HEX Color"));
  m_hexButton->setAccessibleName(tr("Copy HEX Color"));
  connect(m_hexButton, &QAbstractButton::clicked, this, &AnnotationColorControls::copyHex);
  row->addWidget(m_hexButton);
}

AnnotationColorControls::~AnnotationColorControls() = default;

void AnnotationColorControls::setCurrentColor(const AnnotationColor& color) {
  if (color == m_color) return;
  m_color = color;
  update();
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) button->update();
  emit currentColorChanged(m_color);
}

bool AnnotationColorControls::wantsDarkSymbol(const QColor& color) {
  const QColor rgb = color.toRgb();
  const double luminance = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
  return luminance > 0.62;
}

QAbstractButton* AnnotationColorControls::swatchButton(const AnnotationColor& color) const {
  const QList<AnnotationColor> cases = AnnotationColor::allCases();
  const qsizetype index = cases.indexOf(color);
  return index >= 0 ? m_swatches.value(index) : nullptr;
}

void AnnotationColorControls::openPanel() {
  QPointer<AnnotationColorControls> self(this);
  m_panel->present(m_color.color(), [self](const QColor& color) {
    if (self) self->setCurrentColor(AnnotationColor::fromColor(color));
  });
}

void AnnotationColorControls::pickFromScreen() {
  QPointer<AnnotationColorControls> self(this);
  m_sampler->begin([self](std::optional<QColor> color) {
    if (self && color) self->setCurrentColor(AnnotationColor::fromColor(*color));
  });
}

void AnnotationColorControls::copyHex() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(m_color.hexString());
}
