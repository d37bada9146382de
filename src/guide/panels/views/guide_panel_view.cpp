#include "guide/panels/views/guide_panel_view.h"

#include "guide/magnifier/views/mini_magnifier_host.h"
#include "guide/magnifier/views/mini_magnifier_toggle_button.h"
#include "web/browser/views/launch_picker_header.h"
#include "web/browser/views/launch_picker_panel_surface.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

GuidePanelView::GuidePanelView(AppSettings& settings, const Spec& spec, BrowserLaunchPickerPanelPinState& pinState,
                               MiniMagnifierSession& magnifierSession, QWidget* middle,
                               std::function<void()> onTogglePin, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_middle(middle) {
  setObjectName(QStringLiteral("GuidePanelView"));
  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  m_toggle = new MiniMagnifierToggleButton(magnifierSession);
  m_header = new LaunchPickerHeader(settings, spec.title, spec.subtitle, pinState, std::move(onTogglePin), m_toggle,
                                    column);
  stack->addWidget(m_header);
  stack->addSpacing(spec.headerBottomPadding);

  if (spec.scrolls) {
    m_scroll = new QScrollArea(column);
    m_scroll->setObjectName(QStringLiteral("GuidePanelMiddle"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    if (middle) {
      middle->setAutoFillBackground(false);
      m_scroll->setWidget(middle);
    }
    stack->addWidget(m_scroll, 1);
  } else {
    auto* plain = new QWidget(column);
    auto* plainColumn = new QVBoxLayout(plain);
    plainColumn->setContentsMargins(0, 0, 0, 0);
    plainColumn->setSpacing(0);
    if (middle) plainColumn->addWidget(middle);
    plainColumn->addStretch(1);
    stack->addWidget(plain, 1);
  }

  stack->addSpacing(spec.footerTopPadding);
  m_footer = new QHBoxLayout;
  m_footer->addStretch(1);
  m_done = new QPushButton(QStringLiteral("Done"), column);
  m_done->setObjectName(QStringLiteral("GuidePanelDone"));
  m_footer->addWidget(m_done);
  stack->addLayout(m_footer);

  auto cancel = std::make_shared<std::function<void()>>(std::move(onCancel));
  connect(m_done, &QPushButton::clicked, this, [cancel] {
    if (*cancel) (*cancel)();
  });
  // Escape is the Done button's shortcut anywhere in the panel's window.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [cancel] {
    if (*cancel) (*cancel)();
  });

  auto* surface = new LaunchPickerPanelSurface(column);
  m_host = new MiniMagnifierHost(magnifierSession, surface, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_host);
}

void GuidePanelView::addFooterLeadingWidget(QWidget* widget) { m_footer->insertWidget(m_footer->count() - 2, widget); }
