#include "guide/contents/views/guide_content_parts.h"

#include "guide_windows/views/guide_window_chrome.h"
#include "platform/foundation/log.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractButton>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace guide_content_parts_detail {

constexpr char selectedProperty[] = "guideAccessibleSelected";

// A guide's selectable button as assistive technology sees it: a button that reports the
// selected state of the choice it stands for.
class GuideSelectableAccessible : public QAccessibleWidget {
 public:
  explicit GuideSelectableAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = GuideContentParts::isAccessibleSelected(widget());
    return state;
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return widget()->accessibleName();
    return QAccessibleWidget::text(kind);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction())
      if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
  }
};

QAccessibleInterface* guideSelectableAccessibleFactory(const QString&, QObject* object) {
  if (object && object->isWidgetType() && object->property(selectedProperty).isValid())
    return new GuideSelectableAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

// Holds one content at most `maxWidth` wide, leading or centred, and as tall as the content needs
// at the width it gets, so that wrapped texts are measured at their real width.
class GuideWidthLimiter : public QWidget {
 public:
  GuideWidthLimiter(QWidget* content, int maxWidth, bool centred)
      : m_content(content), m_maxWidth(maxWidth), m_centred(centred) {
    content->setParent(this);
    content->setMaximumWidth(maxWidth);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const int contentWidth = qMin(width, m_maxWidth);
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(contentWidth) : m_content->sizeHint().height();
  }
  QSize sizeHint() const override {
    const int width = qMin(m_content->sizeHint().width(), m_maxWidth);
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override { return {qMin(m_content->minimumSizeHint().width(), m_maxWidth), 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int contentWidth = qMin(width(), m_maxWidth);
    const int left = m_centred ? (width() - contentWidth) / 2 : 0;
    m_content->setGeometry(left, 0, contentWidth, height());
  }
  bool event(QEvent* event) override {
    // The content's texts are all there by the time it is first shown.
    if (event->type() == QEvent::Polish) GuideContentParts::measureWrappedTextsByWidth(m_content);
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
  }

 private:
  QWidget* m_content;
  int m_maxWidth;
  bool m_centred;
};

}  // namespace guide_content_parts_detail

namespace GuideContentParts {

QWidget* contextFallback(const QString& text) {
  QWidget* label = guideWindowFallbackText(text);
  label->setObjectName(QStringLiteral("guideWindowContextFallback"));
  return label;
}

QWidget* padded(QWidget* content, int horizontal, int vertical) {
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("guideContentPadding"));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
  layout->setSpacing(0);
  layout->addWidget(content);
  return frame;
}

QWidget* limitedWidth(QWidget* content, int maxWidth, bool centred) {
  return new guide_content_parts_detail::GuideWidthLimiter(content, maxWidth, centred);
}

QLabel* markdownText(const QString& markdown, SettingsTextStyle style, SettingsText::Tone tone, QFont::Weight weight) {
  auto* label = new SettingsText(QString(), style, weight, tone);
  label->setTextFormat(Qt::MarkdownText);
  label->setText(markdown);
  label->setOpenExternalLinks(false);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { openGuideLink(QUrl(link)); });
  return label;
}

void measureWrappedTextsByWidth(QWidget* root) {
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->wordWrap()) continue;
    QSizePolicy policy = label->sizePolicy();
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
  }
}

void openGuideLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty()) {
    QDesktopServices::openUrl(url);
    return;
  }
  qlog(QStringLiteral("⚠️ Guide: link not opened (only web addresses are followed): ") +
       (scheme.isEmpty() ? QStringLiteral("no scheme") : scheme));
}

void setAccessibleSelected(QWidget* button, bool selected) {
  static const bool installed = [] {
    QAccessible::installFactory(guide_content_parts_detail::guideSelectableAccessibleFactory);
    return true;
  }();
  Q_UNUSED(installed);
  const bool changed = !button->property(guide_content_parts_detail::selectedProperty).isValid() ||
                       isAccessibleSelected(button) != selected;
  button->setProperty(guide_content_parts_detail::selectedProperty, selected);
  button->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  if (changed && QAccessible::isActive()) {
    QAccessible::State state;
    state.selected = true;
    QAccessibleStateChangeEvent event(button, state);
    QAccessible::updateAccessibility(&event);
  }
}

bool isAccessibleSelected(const QWidget* button) {
  return button && button->property(guide_content_parts_detail::selectedProperty).toBool();
}

}  // namespace GuideContentParts
