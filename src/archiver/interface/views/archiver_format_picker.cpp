#include "archiver/interface/views/archiver_format_picker.h"

#include "colour_vision/colour_vision_mapping.h"
#include "ui/kit/views/tools_kit_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString formatTileShortName(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::zip: return QStringLiteral("ZIP");
    case ArchiveFormat::sevenZip: return QStringLiteral("7Z");
    case ArchiveFormat::tar: return QStringLiteral("TAR");
  }
  return {};
}

QString formatTileAccessibleName(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::zip: return QStringLiteral("ZIP archive format");
    case ArchiveFormat::sevenZip: return QStringLiteral("7-Zip archive format");
    case ArchiveFormat::tar: return QStringLiteral("TAR archive format");
  }
  return {};
}

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(float(alpha));
  return colour;
}

}  // namespace

ArchiverFormatPicker::ArchiverFormatPicker(ArchiveFormat selection, std::function<void(ArchiveFormat)> onSelect,
                                           QWidget* parent)
    : QWidget(parent), m_selection(selection), m_onSelect(std::move(onSelect)) {
  setAccessibleName(QStringLiteral("Archive format"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  for (ArchiveFormat format : {ArchiveFormat::zip, ArchiveFormat::sevenZip, ArchiveFormat::tar}) {
    auto* tile = new ArchiverFormatTile(format, this);
    tile->setSelected(format == selection);
    connect(tile, &QAbstractButton::clicked, this, [this, format] {
      if (m_onSelect) m_onSelect(format);
    });
    row->addWidget(tile, 0, Qt::AlignVCenter);
    m_tiles.append(tile);
  }
  row->addStretch(1);
}

void ArchiverFormatPicker::setSelection(ArchiveFormat format) {
  m_selection = format;
  for (ArchiverFormatTile* tile : m_tiles) tile->setSelected(tile->format() == format);
}

ArchiverFormatTile* ArchiverFormatPicker::tile(ArchiveFormat format) const {
  for (ArchiverFormatTile* tile : m_tiles)
    if (tile->format() == format) return tile;
  return nullptr;
}

QColor ArchiverFormatPicker::accentColor(ArchiveFormat format) {
  QColor accent;
  switch (format) {
    case ArchiveFormat::zip: accent = QColor::fromRgbF(0.20f, 0.45f, 0.95f); break;
    case ArchiveFormat::sevenZip: accent = QColor::fromRgbF(0.12f, 0.62f, 0.38f); break;
    case ArchiveFormat::tar: accent = QColor::fromRgbF(0.92f, 0.52f, 0.18f); break;
  }
  return colorblindAdjustedColor(accent);
}

ArchiverFormatTile::ArchiverFormatTile(ArchiveFormat format, QWidget* parent) : QAbstractButton(parent), m_format(format) {
  setText(formatTileShortName(format));
  setAccessibleName(formatTileAccessibleName(format));
  setCheckable(false);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void ArchiverFormatTile::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  // The selected trait, as assistive technology reads it.
  setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  update();
}

QColor ArchiverFormatTile::fillColour() const {
  return m_selected ? withAlpha(ArchiverFormatPicker::accentColor(m_format), 0.16)
                    : withAlpha(toolsPalette(this).textPrimary, 0.05);
}

QColor ArchiverFormatTile::strokeColour() const {
  return m_selected ? withAlpha(ArchiverFormatPicker::accentColor(m_format), 0.85)
                    : withAlpha(toolsPalette(this).textPrimary, 0.08);
}

QSize ArchiverFormatTile::sizeHint() const {
  const QFont font = toolsFont(this, ToolsTextStyle::caption, QFont::DemiBold);
  const QFontMetrics metrics(font);
  const int width = qMax(68, metrics.horizontalAdvance(text())) + 20;
  return {width, 8 + 40 + 6 + metrics.height() + 8};
}

void ArchiverFormatTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF area(rect());
  painter.setPen(Qt::NoPen);
  painter.setBrush(fillColour());
  painter.drawRoundedRect(area, 10, 10);
  toolsStrokeInside(painter, area, 10, strokeColour(), strokeWidth());

  // The artwork with its soft shadow one point down.
  const QRectF art(area.center().x() - 20, 8, 40, 40);
  static const char* const names[] = {":/archiver/ArchiverFormat.ZIP.svg", ":/archiver/ArchiverFormat.7Z.svg",
                                      ":/archiver/ArchiverFormat.TAR.svg"};
  const int index = m_format == ArchiveFormat::zip ? 0 : m_format == ArchiveFormat::sevenZip ? 1 : 2;
  QSvgRenderer renderer(QString::fromLatin1(names[index]));
  const double shadowOpacity = m_selected ? 0.12 : 0.06;
  const double shadowRadius = m_selected ? 3 : 1.5;
  painter.setBrush(QColor(0, 0, 0, int(255 * shadowOpacity / 2)));
  painter.drawRoundedRect(art.translated(0, 1).adjusted(-shadowRadius / 2, 0, shadowRadius / 2, shadowRadius / 2), 4, 4);
  renderer.render(&painter, art);

  const QFont font = toolsFont(this, ToolsTextStyle::caption, QFont::DemiBold);
  painter.setFont(font);
  const QuilloraSemanticThemeColors palette = toolsPalette(this);
  painter.setPen(m_selected ? palette.textPrimary : palette.textSecondary);
  painter.drawText(QRectF(0, art.bottom() + 6, area.width(), QFontMetrics(font).height()), Qt::AlignHCenter, text());
  if (hasFocus()) toolsStrokeInside(painter, area, 10, palette.focusRing, 2);
}
