#include "recording_windows/audio/views/microphone_tag_chips.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

QFont microphoneTagCaptionFont(const QFont& base, QFont::Weight weight) {
  QFont font = base;
  font.setPointSizeF(std::max(7.0, base.pointSizeF() - 2));
  font.setWeight(weight);
  return font;
}

PerAppAudioMicrophoneTagCapsule::PerAppAudioMicrophoneTagCapsule(const QString& title, const QColor& accent,
                                                                 QWidget* parent)
    : QWidget(parent), m_title(title), m_accent(accent) {
  setFont(microphoneTagCaptionFont(font(), QFont::Medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(title);
}

QSize PerAppAudioMicrophoneTagCapsule::sizeHint() const {
  const QFontMetricsF metrics(font());
  return QSize(int(std::ceil(metrics.horizontalAdvance(m_title) + 14)), int(std::ceil(metrics.height() + 6)));
}

void PerAppAudioMicrophoneTagCapsule::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = bounds.height() / 2;
  QColor fill = m_accent;
  fill.setAlphaF(m_accent.alphaF() * 0.22f);
  QColor outline = m_accent;
  outline.setAlphaF(m_accent.alphaF() * 0.45f);
  p.setPen(QPen(outline, 1));
  p.setBrush(fill);
  p.drawRoundedRect(bounds, radius, radius);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_title);
}

PerAppAudioMicrophoneTagChipStrip::PerAppAudioMicrophoneTagChipStrip(QWidget* parent) : QWidget(parent) {
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(0, 0, 0, 0);
  m_row->setSpacing(6);
  m_overflow = new QLabel(this);
  m_overflow->setFont(microphoneTagCaptionFont(font(), QFont::DemiBold));
  m_overflow->setForegroundRole(QPalette::PlaceholderText);
  m_row->addWidget(m_overflow);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setHidden(true);
}

void PerAppAudioMicrophoneTagChipStrip::setTags(const QList<PerAppAudioMicrophoneTagDefinition>& tags, int maxVisible) {
  maxVisible = std::max(0, maxVisible);
  if (tags == m_tags && maxVisible == m_maxVisible) return;
  m_tags = tags;
  m_maxVisible = maxVisible;
  qDeleteAll(m_capsules);
  m_capsules.clear();
  const int shown = std::min<int>(maxVisible, tags.size());
  for (int i = 0; i < shown; ++i) {
    auto* capsule = new PerAppAudioMicrophoneTagCapsule(tags[i].title, tags[i].color.color(), this);
    capsule->setObjectName(QStringLiteral("microphoneTag.") + tags[i].id);
    m_row->insertWidget(i, capsule);
    m_capsules.append(capsule);
  }
  const int overflow = int(tags.size()) - shown;
  m_overflow->setText(overflow > 0 ? QStringLiteral("+%1").arg(overflow) : QString());
  m_overflow->setHidden(overflow <= 0);
  setHidden(tags.isEmpty());
}

QString PerAppAudioMicrophoneTagChipStrip::overflowText() const { return m_overflow->text(); }
