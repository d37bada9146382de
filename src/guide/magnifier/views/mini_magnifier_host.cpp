#include "guide/magnifier/views/mini_magnifier_host.h"

#include "guide/magnifier/mini_magnifier_layout.h"
#include "guide/magnifier/mini_magnifier_session.h"
#include "guide/magnifier/views/mini_magnifier_anchor_view.h"
#include "guide/magnifier/views/mini_magnifier_lens_surface.h"
#include "guide/magnifier/views/mini_magnifier_render_bridge.h"

#include <QResizeEvent>

MiniMagnifierHost::MiniMagnifierHost(MiniMagnifierSession& session, QWidget* content, QWidget* parent)
    : QWidget(parent),
      m_session(session),
      m_bridge(new MiniMagnifierRenderBridge(this)),
      m_anchor(new MiniMagnifierAnchorView(this)),
      m_content(content),
      m_shadow(new MiniMagnifierLensShadow(this)),
      m_lens(new MiniMagnifierLensSurface(session, *m_bridge, this)) {
  setObjectName(QStringLiteral("MiniMagnifierHost"));
  setAttribute(Qt::WA_NoSystemBackground);
  if (m_content) {
    m_content->setParent(this);
    m_content->show();
  }
  m_bridge->setContentView(m_content);
  m_bridge->setContentAnchor(m_anchor);
  // Anchor behind the content, shadow and lens over it.
  m_anchor->lower();
  m_shadow->raise();
  m_lens->raise();
  m_shadow->hide();
  m_lens->hide();

  connect(&session, &MiniMagnifierSession::lensDiameterChanged, this, [this] {
    m_session.fitCenter(m_bridge->containerSize());
    placeLens();
    m_bridge->scheduleCapture();
  });
  connect(&session, &MiniMagnifierSession::magnificationChanged, m_bridge, &MiniMagnifierRenderBridge::scheduleCapture);
  connect(&session, &MiniMagnifierSession::centerChanged, this, [this] {
    placeLens();
    m_bridge->scheduleCapture();
  });
  connect(&session, &MiniMagnifierSession::isOnChanged, this, [this](bool on) {
    if (on) {
      m_session.fitCenter(m_bridge->containerSize());
      if (isVisible()) m_bridge->start(&m_session);
    } else {
      m_bridge->stop();
    }
    placeLens();
    updateAnchor();
  });
  connect(m_bridge, &MiniMagnifierRenderBridge::containerSizeChanged, this, &MiniMagnifierHost::placeLens);
}

MiniMagnifierHost::~MiniMagnifierHost() {
  m_bridge->stop();
  m_anchor->updatePositionAnchor(nullptr);
}

bool MiniMagnifierHost::isLensShown() const { return !m_lens->isHidden(); }

QSize MiniMagnifierHost::sizeHint() const { return m_content ? m_content->sizeHint() : QWidget::sizeHint(); }

QSize MiniMagnifierHost::minimumSizeHint() const {
  return m_content ? m_content->minimumSizeHint() : QWidget::minimumSizeHint();
}

void MiniMagnifierHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QRect area = rect();
  m_anchor->setGeometry(area);
  if (m_content) m_content->setGeometry(area);
  m_bridge->updateContainer(&m_session, QSizeF(area.size()));
  placeLens();
}

void MiniMagnifierHost::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_session.isOn()) m_bridge->start(&m_session);
  updateAnchor();
}

void MiniMagnifierHost::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_bridge->stop();
  // A closed panel is free to be dragged by its background again.
  m_anchor->setMagnifierIsOn(false);
  m_anchor->updatePositionAnchor(nullptr);
}

void MiniMagnifierHost::placeLens() {
  const QSizeF size = m_bridge->containerSize();
  const MiniMagnifierLayout layout(size, m_session.lensDiameter());
  if (!m_session.isOn() || !layout.isUsable()) {
    m_lens->hide();
    m_shadow->hide();
    return;
  }
  const MiniMagnifierAssemblyGeometry geometry = layout.assemblyGeometry(m_session.resolvedCenter(size), size);
  m_lens->relayout();
  m_shadow->place(geometry.lens.translated(geometry.frame.topLeft()),
                  geometry.bar.isNull() ? QRectF() : geometry.bar.translated(geometry.frame.topLeft()));
  m_shadow->show();
  m_lens->show();
  m_shadow->raise();
  m_lens->raise();
}

void MiniMagnifierHost::updateAnchor() {
  if (!m_anchor) return;
  m_anchor->setMagnifierIsOn(m_session.isOn());
  m_anchor->updatePositionAnchor(m_session.isOn() && isVisible() ? window() : nullptr);
}
