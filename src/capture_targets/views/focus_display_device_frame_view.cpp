#include "capture_targets/views/focus_display_device_frame_view.h"

#include "capture_targets/display_picker_thumbnail_loader.h"
#include "capture_targets/views/window_picker_look.h"
#include "ui/theme/theme_symbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

namespace {

constexpr double kFrameTop = 4;  // padding above the device

QColor deviceGrey(double white) { return QColor::fromRgbF(float(white), float(white), float(white)); }

struct DeviceGeometry {
  QRectF bezel;
  double bezelRadius;
  QRectF screen;
  double screenRadius;
  QRectF outline;  // bezel and stand
  double ringRadius;
};

DeviceGeometry deviceGeometry(bool builtIn, double width) {
  DeviceGeometry g;
  const double left = (width - FocusDisplayDeviceFrameView::kDeviceWidth) / 2;
  if (builtIn) {
    g.bezel = QRectF(left, kFrameTop, 220, 136);
    g.bezelRadius = 10;
    g.screen = QRectF(left + 14, kFrameTop + 8, 192, 120);
    g.screenRadius = 4;
    g.outline = QRectF(left, kFrameTop, 220, 136 + 2 + 6);
    g.ringRadius = 12;
  } else {
    g.bezel = QRectF(left, kFrameTop, 220, 139);
    g.bezelRadius = 8;
    g.screen = QRectF(left + 10, kFrameTop + 7, 200, 125);
    g.screenRadius = 3;
    g.outline = QRectF(left, kFrameTop, 220, 139 + 14 + 6);
    g.ringRadius = 10;
  }
  return g;
}

void fillRounded(QPainter& p, const QRectF& rect, double radius, const QColor& colour) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  p.fillPath(path, colour);
}

void paintDisplaySymbol(QPainter& p, const QRectF& area, const QColor& colour) {
  const QRectF symbol(area.center().x() - 14, area.center().y() - 12, 28, 24);
  if (ThemeSymbol::exists(QStringLiteral("display")) && ThemeSymbol::paint(p, symbol, QStringLiteral("display"), 22, colour))
    return;
  p.save();
  p.setPen(QPen(colour, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(symbol.adjusted(1, 1, -1, -7), 3, 3);
  p.drawLine(QPointF(symbol.center().x(), symbol.bottom() - 6), QPointF(symbol.center().x(), symbol.bottom() - 2));
  p.drawLine(QPointF(symbol.center().x() - 6, symbol.bottom() - 1), QPointF(symbol.center().x() + 6, symbol.bottom() - 1));
  p.restore();
}

}  // namespace

FocusDisplayDeviceFrameView::FocusDisplayDeviceFrameView(quint32 displayID, bool builtIn,
                                                         DisplayPickerThumbnailLoader& loader, QWidget* parent)
    : QWidget(parent), m_displayID(displayID), m_builtIn(builtIn), m_loader(&loader) {
  setObjectName(QStringLiteral("FocusDisplayDeviceFrameView"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(&loader, &DisplayPickerThumbnailLoader::changed, this, [this] {
    updateAccessibility();
    update();
  });
  updateAccessibility();
}

void FocusDisplayDeviceFrameView::setDisplayName(const QString& name) {
  if (name == m_displayName) return;
  m_displayName = name;
  updateAccessibility();
  update();
}

void FocusDisplayDeviceFrameView::setSelected(bool selected, const QColor& accent) {
  if (selected == m_selected && accent == m_accent) return;
  m_selected = selected;
  m_accent = accent;
  updateAccessibility();
  update();
}

void FocusDisplayDeviceFrameView::updateAccessibility() {
  setAccessibleName(m_displayName);
  QString description = m_selected ? QStringLiteral("Selected") : QStringLiteral("Not selected");
  if (const QString why = failureNotice(); !why.isEmpty()) description += QStringLiteral(". ") + why;
  setAccessibleDescription(description);
  setToolTip(failureNotice());
}

QString FocusDisplayDeviceFrameView::failureNotice() const {
  return m_loader ? m_loader->failureNotice(m_displayID) : QString();
}

QRectF FocusDisplayDeviceFrameView::deviceRect() const { return deviceGeometry(m_builtIn, width()).outline; }

QRectF FocusDisplayDeviceFrameView::screenRect() const { return deviceGeometry(m_builtIn, width()).screen; }

QSize FocusDisplayDeviceFrameView::sizeHint() const {
  return QSize(kDeviceWidth + 16, int(kFrameTop + deviceRect().height() + kNameGap + 2 * fontMetrics().height() + 4));
}

void FocusDisplayDeviceFrameView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_requested && m_loader) {
    m_requested = true;
    m_loader->request(m_displayID, false);
  }
}

void FocusDisplayDeviceFrameView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_spinTimer) return QWidget::timerEvent(event);
  m_spinStep = (m_spinStep + 1) % 12;
  update(screenRect().toAlignedRect());
}

void FocusDisplayDeviceFrameView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const DeviceGeometry g = deviceGeometry(m_builtIn, width());

  fillRounded(p, g.bezel, g.bezelRadius, deviceGrey(0.18));
  if (m_builtIn) {
    fillRounded(p, QRectF(g.bezel.center().x() - 106, g.bezel.bottom() + 2, 212, 6), 2, deviceGrey(0.22));
  } else {
    fillRounded(p, QRectF(g.bezel.center().x() - 5, g.bezel.bottom(), 10, 14), 1, deviceGrey(0.25));
    fillRounded(p, QRectF(g.bezel.center().x() - 28, g.bezel.bottom() + 14, 56, 6), 3, deviceGrey(0.22));
  }

  // The screen: the picture scaled to fill, cut at the screen's rounded edge.
  p.save();
  QPainterPath screen;
  screen.addRoundedRect(g.screen, g.screenRadius, g.screenRadius);
  p.setClipPath(screen);
  p.fillRect(g.screen, deviceGrey(0.12));
  const std::optional<QImage> picture = m_loader ? m_loader->thumbnail(m_displayID) : std::nullopt;
  const bool loading = m_loader && m_loader->isLoading(m_displayID);
  if (picture && !picture->isNull()) {
    const QSizeF fill = QSizeF(picture->size()).scaled(g.screen.size(), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(0, 0), fill);
    target.moveCenter(g.screen.center());
    p.drawImage(target, *picture);
  } else if (const QString why = loading ? QString() : failureNotice(); !why.isEmpty()) {
    // A card with no picture and no word why looks like a picker that broke.
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(WindowPickerLook::withAlpha(QColor(Qt::white), 0.8));
    p.drawText(g.screen.adjusted(8, 6, -8, -6), Qt::AlignCenter | Qt::TextWordWrap, why);
  } else if (!loading) {
    paintDisplaySymbol(p, g.screen, WindowPickerLook::withAlpha(WindowPickerLook::secondaryText(this), 0.5));
  }
  if (loading) {
    const QPointF c = g.screen.center();
    for (int i = 0; i < 12; ++i) {
      const double alpha = 0.15 + 0.85 * double((i + 12 - m_spinStep) % 12) / 11.0;
      p.save();
      p.translate(c);
      p.rotate(i * 30.0);
      p.fillRect(QRectF(-1, -9, 2, 5), WindowPickerLook::withAlpha(QColor(Qt::white), alpha));
      p.restore();
    }
  }
  p.restore();
  if (loading && !m_spinTimer) m_spinTimer = startTimer(80);
  if (!loading && m_spinTimer) {
    killTimer(m_spinTimer);
    m_spinTimer = 0;
  }

  if (m_builtIn) {
    QPainterPath housing;
    housing.addRoundedRect(QRectF(g.bezel.center().x() - 18, g.bezel.top() + 10, 36, 6), 3, 3);
    p.fillPath(housing, Qt::black);
  }

  if (m_selected) {
    // The ring, with its glow, around the whole device.
    for (int i = 3; i >= 1; --i) {
      p.setPen(QPen(WindowPickerLook::withAlpha(m_accent, 0.45 / (i + 1)), 3 + i * 2.5));
      p.drawRoundedRect(g.outline, g.ringRadius, g.ringRadius);
    }
    p.setPen(QPen(m_accent, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(g.outline, g.ringRadius, g.ringRadius);
    // The badge at the top-trailing corner, 6 out and 6 up.
    const QRectF badge(g.outline.right() + 6 - 11, g.outline.top() - 6 - 11, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(WindowPickerLook::windowBackground(this));
    p.drawEllipse(badge.adjusted(-1, -1, 1, 1));
    p.setBrush(m_accent);
    p.drawEllipse(badge);
    QPainterPath tick;
    tick.moveTo(badge.left() + 6, badge.center().y());
    tick.lineTo(badge.left() + 9.5, badge.bottom() - 7);
    tick.lineTo(badge.right() - 5.5, badge.top() + 7);
    p.setPen(QPen(WindowPickerLook::windowBackground(this), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }

  // The name: up to two lines, centred, cut after the second.
  QFont font = this->font();
  font.setPixelSize(13);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(WindowPickerLook::primaryText(this));
  const QFontMetricsF metrics(font);
  const QRectF nameArea(4, g.outline.bottom() + kNameGap, width() - 8, metrics.lineSpacing() * 2 + 1);
  const QString elided = metrics.elidedText(m_displayName, Qt::ElideRight, nameArea.width() * 2 - metrics.averageCharWidth());
  p.drawText(nameArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, elided);
}
