#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include "settings/store/app_settings.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_window_pin_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

namespace immersive_chrome_detail {

QFont headlineFont(const QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  return font;
}

// The title: one line in the given font, cut with an ellipsis at the end; it takes no clicks so
// that the drag area under it moves the window.
class ImmersiveTitleText : public QWidget {
 public:
  ImmersiveTitleText(const QString& title, const QFont& font, QWidget* parent) : QWidget(parent), m_title(title) {
    setObjectName(QStringLiteral("immersiveTitleText"));
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAccessibleName(title);
    setVisible(!title.isEmpty());
  }
  void setTitle(const QString& title) {
    m_title = title;
    setAccessibleName(title);
    setVisible(!title.isEmpty());
    update();
  }
  QString elidedTitle() const { return fontMetrics().elidedText(m_title, Qt::ElideRight, width()); }
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_title), fontMetrics().height()}; }
  QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, elidedTitle());
  }

 private:
  QString m_title;
};

// A window button of the bar's leading area: a small round button with its glyph.
class ImmersiveWindowButton : public QAbstractButton {
 public:
  enum class Kind { close, minimize, zoom };
  ImmersiveWindowButton(Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind) {
    setFixedSize(16, 16);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    switch (kind) {
      case Kind::close:
        setObjectName(QString::fromLatin1(ImmersiveWindowButtons::close));
        setAccessibleName(QStringLiteral("Close"));
        break;
      case Kind::minimize:
        setObjectName(QString::fromLatin1(ImmersiveWindowButtons::minimize));
        setAccessibleName(QStringLiteral("Minimise"));
        break;
      case Kind::zoom:
        setObjectName(QString::fromLatin1(ImmersiveWindowButtons::zoom));
        setAccessibleName(QStringLiteral("Zoom"));
        break;
    }
    setToolTip(accessibleName());
    connect(this, &QAbstractButton::clicked, this, [this] {
      QWidget* w = window();
      if (m_kind == Kind::close) w->close();
      else if (m_kind == Kind::minimize) w->showMinimized();
      else if (w->isMaximized()) w->showNormal();
      else w->showMaximized();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = palette().color(QPalette::Mid);
    if (underMouse()) fill = m_kind == Kind::close ? QColor(0xE0, 0x4F, 0x4F) : palette().color(QPalette::Highlight);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(r);
    p.setPen(QPen(underMouse() ? QColor(Qt::white) : palette().color(QPalette::Window), 1.4, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    const double a = 3.2;
    if (m_kind == Kind::close) {
      p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
      p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    } else {
      p.drawLine(c + QPointF(-a, 0), c + QPointF(a, 0));
      if (m_kind == Kind::zoom) p.drawLine(c + QPointF(0, -a), c + QPointF(0, a));
    }
  }

 private:
  Kind m_kind;
};

void addWindowButtons(QWidget* bar) {
  int x = 12;
  for (auto kind : {ImmersiveWindowButton::Kind::close, ImmersiveWindowButton::Kind::minimize,
                    ImmersiveWindowButton::Kind::zoom}) {
    auto* button = new ImmersiveWindowButton(kind, bar);
    button->move(x, (QuilloraImmersiveTitleBar::kHeight - button->height()) / 2);
    x += button->width() + 6;
  }
}

// The drag area with the title over it (8 pixels in), stretched over the width it is given.
QWidget* titleGroup(QWidget* bar, ImmersiveTitleText* text) {
  auto* area = new QuilloraImmersiveWindowDragArea(bar);
  area->setObjectName(QStringLiteral("immersiveTitleDragArea"));
  auto* row = new QHBoxLayout(area);
  row->setContentsMargins(8, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(text, 1);
  text->setParent(area);
  return area;
}

}  // namespace immersive_chrome_detail

using namespace immersive_chrome_detail;

QuilloraImmersiveWindowDragArea::QuilloraImmersiveWindowDragArea(QWidget* parent) : QWidget(parent) {
  setProperty("quilloraDragHandle", true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QuilloraImmersiveWindowDragArea::mousePressEvent(QMouseEvent* event) {
  // Reached only where the mover does not take the press: the window manager moves the window.
  if (event->button() == Qt::LeftButton) {
    if (QWindow* handle = window()->windowHandle()) {
      handle->startSystemMove();
      event->accept();
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

QString QuilloraImmersiveTitleBar::accessibilityLabel(const QuilloraImmersiveBarOptions& options) {
  return options.accessibilityWindowLabel ? *options.accessibilityWindowLabel
                                          : options.title + QStringLiteral(" window");
}

QuilloraImmersiveTitleBar::QuilloraImmersiveTitleBar(const QuilloraImmersiveBarOptions& options, QWidget* prePinTrailing,
                                                     QWidget* trailing, AppSettings& appSettings, QWidget* parent)
    : QWidget(parent), m_options(options) {
  setObjectName(QStringLiteral("immersiveTitleBar"));
  setFixedHeight(kHeight);
  setAccessibleName(accessibilityLabel(options));
  addWindowButtons(this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kLeadingPadding, 6, 16, 6);
  row->setSpacing(12);
  auto* text = new ImmersiveTitleText(options.title, options.titleFont.value_or(headlineFont(this)), this);
  m_titleText = text;
  row->addWidget(titleGroup(this, text), 1);

  m_trailingGroup = new QWidget(this);
  m_trailingGroup->setObjectName(QStringLiteral("immersiveTrailingGroup"));
  auto* trailingRow = new QHBoxLayout(m_trailingGroup);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->setSpacing(12);
  if (prePinTrailing) trailingRow->addWidget(prePinTrailing);
  if (options.onPinToggle) {
    m_pin = new QuilloraWindowPinControl(appSettings, options.isPinned, options.pinAccent, options.onPinToggle,
                                         m_trailingGroup);
    trailingRow->addWidget(m_pin);
  }
  if (trailing) trailingRow->addWidget(trailing);
  m_trailingGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(m_trailingGroup, 0, Qt::AlignVCenter);
}

void QuilloraImmersiveTitleBar::setLeadingAccessory(QWidget* accessory) {
  auto* row = static_cast<QHBoxLayout*>(layout());
  if (m_leadingAccessory && m_leadingAccessory != accessory) {
    row->removeWidget(m_leadingAccessory);
    m_leadingAccessory->setParent(nullptr);
  }
  m_leadingAccessory = accessory;
  if (!accessory) return;
  accessory->setParent(this);
  row->insertWidget(0, accessory, 0, Qt::AlignVCenter);
  accessory->show();
}

void QuilloraImmersiveTitleBar::setTitle(const QString& title) {
  m_options.title = title;
  static_cast<ImmersiveTitleText*>(m_titleText)->setTitle(title);
  setAccessibleName(accessibilityLabel(m_options));
}

void QuilloraImmersiveTitleBar::setPinned(bool pinned) {
  m_options.isPinned = pinned;
  if (m_pin) m_pin->setPinned(pinned);
}

QuilloraImmersiveInlineHeaderBar::QuilloraImmersiveInlineHeaderBar(const QuilloraImmersiveBarOptions& options,
                                                                   QWidget* center, AppSettings& appSettings,
                                                                   QWidget* parent)
    : QWidget(parent), m_center(center) {
  setObjectName(QStringLiteral("immersiveInlineHeaderBar"));
  setFixedHeight(QuilloraImmersiveTitleBar::kHeight);
  setAccessibleName(QuilloraImmersiveTitleBar::accessibilityLabel(options));
  addWindowButtons(this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(QuilloraImmersiveTitleBar::kLeadingPadding, 6, 16, 6);
  row->setSpacing(12);
  auto* text = new ImmersiveTitleText(options.title, options.titleFont.value_or(headlineFont(this)), this);
  QWidget* title = titleGroup(this, text);
  title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  row->addWidget(title);
  auto* spacer = new QuilloraImmersiveWindowDragArea(this);
  spacer->setObjectName(QStringLiteral("immersiveSpacerDragArea"));
  spacer->setMinimumWidth(0);
  row->addWidget(spacer, 1);
  if (options.onPinToggle) {
    m_pin = new QuilloraWindowPinControl(appSettings, options.isPinned, std::nullopt, options.onPinToggle, this);
    row->addWidget(m_pin, 0, Qt::AlignVCenter);
  }
  if (center) {
    center->setParent(this);
    center->raise();
  }
}

void QuilloraImmersiveInlineHeaderBar::setPinned(bool pinned) {
  if (m_pin) m_pin->setPinned(pinned);
}

void QuilloraImmersiveInlineHeaderBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_center) return;
  const QSize size = m_center->sizeHint().boundedTo(this->size());
  m_center->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

QuilloraImmersiveWindowKeyboardShortcuts::QuilloraImmersiveWindowKeyboardShortcuts(QWidget* chrome)
    : QObject(chrome), m_chrome(chrome) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool QuilloraImmersiveWindowKeyboardShortcuts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !m_chrome || !m_chrome->isVisible()) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_W || !key->modifiers().testFlag(Qt::ControlModifier)) return QObject::eventFilter(watched, event);
  QWidget* window = m_chrome->window();
  // The key reaches the filter for the native window and for the focus widget: whichever comes
  // first closes the window, and the key goes no further.
  const bool ours = watched->isWindowType() ? watched == window->windowHandle()
                                            : (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window);
  if (!ours) return QObject::eventFilter(watched, event);
  window->close();
  return true;
}

QuilloraImmersiveWindowChrome::QuilloraImmersiveWindowChrome(const QuilloraImmersiveBarOptions& options, QWidget* content,
                                                             QWidget* prePinTrailing, QWidget* trailing, QWidget* parent)
    : QuilloraImmersiveWindowChrome(options, content, prePinTrailing, trailing, AppSettings::shared(), parent) {}

QuilloraImmersiveWindowChrome::QuilloraImmersiveWindowChrome(const QuilloraImmersiveBarOptions& options, QWidget* content,
                                                             QWidget* prePinTrailing, QWidget* trailing,
                                                             AppSettings& appSettings, QWidget* parent)
    : QWidget(parent), m_content(content) {
  setObjectName(QStringLiteral("immersiveWindowChrome"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  m_bar = new QuilloraImmersiveTitleBar(options, prePinTrailing, trailing, appSettings, this);
  stack->addWidget(m_bar);
  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("immersiveDivider"));
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setFixedHeight(1);
  divider->setForegroundRole(QPalette::Mid);
  stack->addWidget(divider);
  if (content) {
    content->setParent(this);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stack->addWidget(content, 1);
  } else {
    stack->addStretch(1);
  }
  new QuilloraImmersiveWindowKeyboardShortcuts(this);
}
