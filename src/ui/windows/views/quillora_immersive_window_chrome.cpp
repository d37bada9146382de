#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include "settings/store/app_settings.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/frameless_resize_edges.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_window_pin_control.h"
#include "ui/windows/window_button_layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace immersive_chrome_detail {

constexpr char kBarBackgroundProperty[] = "quilloraImmersiveBarBackground";

// The bar's text and symbols: the primary text of the window's theme, asked at every paint. On a
// bar of a fixed colour of its own, that text when it reads there (4.5:1), else white or black,
// whichever reads better.
QColor titleBarForeground(const QWidget* widget) {
  const QColor themed = ThemeEnvironment::context(widget).d.colors.primaryText;
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant background = w->property(kBarBackgroundProperty);
    if (!background.isValid()) continue;
    const QColor bar = background.value<QColor>();
    if (ThemePaint::contrastRatio(themed, bar) >= 4.5) return themed;
    return ThemePaint::contrastRatio(Qt::white, bar) >= ThemePaint::contrastRatio(Qt::black, bar) ? QColor(Qt::white)
                                                                                                 : QColor(Qt::black);
  }
  return themed;
}

QFont headlineFont(const QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  return font;
}

// The bar's row leaves 26 pixels between its margins; the pin's tile, its edge and the pixel of
// room around it fit there whole (the 36 x 32 tile it has elsewhere would lose its top and bottom
// edges to the button's own rectangle).
constexpr int kBarRowMargin = 6;

void fitPinToBar(QuilloraWindowPinControl* pin, int barHeight) {
  const int tileHeight = barHeight - 2 * kBarRowMargin - 4;
  pin->setTileSize(30, tileHeight);
  pin->setIconPointSize(12);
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
    // The window's theme as it is now, not a palette copied when the bar was made.
    p.setPen(titleBarForeground(this));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, elidedTitle());
  }

 private:
  QString m_title;
};

// A window button in the desktop's manner: a symbol in the bar's text colour on a round face that
// shows while the pointer is over it (red under the close button's symbol).
class ImmersiveWindowButton : public QAbstractButton {
 public:
  ImmersiveWindowButton(WindowButton kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind) {
    setFixedSize(kSide, kSide);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    switch (kind) {
      case WindowButton::close:
        setObjectName(QString::fromLatin1(ImmersiveWindowButtons::close));
        setAccessibleName(QStringLiteral("Close"));
        break;
      case WindowButton::minimize:
        setObjectName(QString::fromLatin1(ImmersiveWindowButtons::minimize));
        setAccessibleName(QStringLiteral("Minimize"));
        break;
      case WindowButton::maximize:
        setObjectName(QString::fromLatin1(ImmersiveWindowButtons::zoom));
        setAccessibleName(QStringLiteral("Maximize"));
        break;
    }
    setToolTip(accessibleName());
    connect(this, &QAbstractButton::clicked, this, [this] {
      QWidget* w = window();
      if (m_kind == WindowButton::close) w->close();
      else if (m_kind == WindowButton::minimize) w->showMinimized();
      else if (w->isMaximized()) w->showNormal();
      else w->showMaximized();
    });
  }
  static constexpr int kSide = 24;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor foreground = titleBarForeground(this);
    const bool active = underMouse() || isDown();
    QColor glyph = foreground;
    if (active) {
      QColor face = m_kind == WindowButton::close ? QColor(0xC0, 0x1C, 0x28) : foreground;
      if (m_kind != WindowButton::close) face.setAlphaF(isDown() ? 0.22f : 0.12f);
      p.setPen(Qt::NoPen);
      p.setBrush(face);
      p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
      if (m_kind == WindowButton::close) glyph = Qt::white;
    }
    p.setPen(QPen(glyph, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(rect()).center();
    const double a = 4.0;
    switch (m_kind) {
      case WindowButton::close:
        p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
        break;
      case WindowButton::minimize: p.drawLine(c + QPointF(-a, a - 0.5), c + QPointF(a, a - 0.5)); break;
      case WindowButton::maximize:
        if (window()->isMaximized()) {
          p.drawRect(QRectF(c.x() - a, c.y() - a + 2, 2 * a - 2, 2 * a - 2));
          p.drawPolyline(QPolygonF({c + QPointF(-a + 2, -a + 2), c + QPointF(-a + 2, -a), c + QPointF(a, -a),
                                    c + QPointF(a, a - 2), c + QPointF(a - 2, a - 2)}));
        } else {
          p.drawRect(QRectF(c.x() - a, c.y() - a, 2 * a, 2 * a));
        }
        break;
    }
  }

 private:
  WindowButton m_kind;
};

// The desktop's buttons for one side of the bar, in its order, less those the window has not
// (none left: an empty, hidden group).
QWidget* windowButtonGroup(const QList<WindowButton>& layout, const QuilloraImmersiveBarOptions& options, QWidget* bar) {
  QList<WindowButton> buttons;
  for (WindowButton kind : layout)
    if ((kind != WindowButton::minimize || options.showsMinimize) && (kind != WindowButton::maximize || options.showsZoom))
      buttons << kind;
  auto* group = new QWidget(bar);
  group->setObjectName(QStringLiteral("immersiveWindowButtons"));
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (WindowButton kind : buttons) row->addWidget(new ImmersiveWindowButton(kind, group));
  group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  group->setVisible(!buttons.isEmpty());
  return group;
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

// Reached only where the mover does not take the press. A press alone never moves the window:
// the window manager is asked to move it once the pointer has travelled the drag distance (a
// quick click leaves it where it is, and hands the window manager no move to finish later).
void QuilloraImmersiveWindowDragArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_pressPosition = event->globalPosition();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void QuilloraImmersiveWindowDragArea::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pressPosition || !event->buttons().testFlag(Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  const QPointF travelled = event->globalPosition() - *m_pressPosition;
  if (std::hypot(travelled.x(), travelled.y()) < kDragStartDistance) return;
  m_pressPosition.reset();
  if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
  event->accept();
}

void QuilloraImmersiveWindowDragArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_pressPosition.reset();
  QWidget::mouseReleaseEvent(event);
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
  if (options.barBackground) setProperty(kBarBackgroundProperty, *options.barBackground);
  setAccessibleName(accessibilityLabel(options));
  const WindowButtonLayout& buttons = WindowButtonLayouts::desktop();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, kBarRowMargin, 12, kBarRowMargin);
  row->setSpacing(12);
  m_leadingButtons = windowButtonGroup(buttons.leading, options, this);
  row->addWidget(m_leadingButtons, 0, Qt::AlignVCenter);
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
    fitPinToBar(m_pin, kHeight);
    trailingRow->addWidget(m_pin);
  }
  if (trailing) trailingRow->addWidget(trailing);
  m_trailingGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(m_trailingGroup, 0, Qt::AlignVCenter);
  m_trailingButtons = windowButtonGroup(buttons.trailing, options, this);
  row->addWidget(m_trailingButtons, 0, Qt::AlignVCenter);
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
  row->insertWidget(row->indexOf(m_leadingButtons) + 1, accessory, 0, Qt::AlignVCenter);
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
  const WindowButtonLayout& buttons = WindowButtonLayouts::desktop();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, kBarRowMargin, 12, kBarRowMargin);
  row->setSpacing(12);
  row->addWidget(windowButtonGroup(buttons.leading, options, this), 0, Qt::AlignVCenter);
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
    fitPinToBar(m_pin, QuilloraImmersiveTitleBar::kHeight);
    row->addWidget(m_pin, 0, Qt::AlignVCenter);
  }
  row->addWidget(windowButtonGroup(buttons.trailing, options, this), 0, Qt::AlignVCenter);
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

void QuilloraImmersiveWindowChrome::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FramelessResizeEdges::install(window());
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
