#include "guide_windows/views/guide_window_chrome.h"

#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"
#include "guide_windows/guide_window_content_rules.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_preview_edit_control.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace guide_chrome_detail {

QWidget* missingPayloadView(GuideWindowID id) {
  QWidget* label = guideWindowFallbackText(GuideWindowContentRules::missingPayloadText(id));
  label->setObjectName(QStringLiteral("guideWindowMissingPayload"));
  return label;
}

// The scrolled page under a guide's content. Its minimum height, as a layout counts it, is its
// height at its narrowest width, where every wrapped line breaks most; the scroll area would make
// the page that tall at any width and leave a window of empty page below the content. A page
// whose height follows its width asks for none: the scroll area sizes it by its width instead.
class GuideScrolledPage final : public QWidget {
 public:
  QSize minimumSizeHint() const override {
    const QSize base = QWidget::minimumSizeHint();
    return layout() && layout()->hasHeightForWidth() ? QSize(base.width(), 0) : base;
  }
};

}  // namespace guide_chrome_detail

using namespace guide_chrome_detail;

QWidget* guideWindowFallbackText(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("guideWindowFallbackText"));
  label->setTextFormat(Qt::PlainText);
  label->setForegroundRole(QPalette::PlaceholderText);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  label->setFont(font);
  label->setMargin(16);
  label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

GuideWindowChrome::GuideWindowChrome(GuideWindowSession& session, AppSettings& appSettings, QWidget* parent)
    : QWidget(parent), m_session(&session), m_appSettings(appSettings) {
  setObjectName(QStringLiteral("guideWindowChrome"));
  // The theme's window background, under the title bar too.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setMinimumSize(GuideWindowIDs::minimumSize(session.guideID()));

  m_contentHolder = new QWidget;
  m_contentHolder->setObjectName(QStringLiteral("guideWindowContentHolder"));
  auto* holderLayout = new QVBoxLayout(m_contentHolder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  holderLayout->setSpacing(0);

  m_editControl = new ScreenshotPreviewEditControl(session, appSettings);
  QuilloraImmersiveBarOptions options;
  options.title = chromeTitle();
  options.showsMinimize = true;
  options.showsZoom = true;
  options.isPinned = session.isWindowPinned();
  QPointer<GuideWindowSession> guarded(&session);
  options.onPinToggle = [guarded] {
    if (!guarded) return;
    if (auto* controller = qobject_cast<GuideWindowController*>(guarded->controller()))
      controller->setPinned(!guarded->isWindowPinned());
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, m_contentHolder, m_editControl, nullptr, appSettings, this);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(m_chrome);

  connect(&session, &GuideWindowSession::changed, this, &GuideWindowChrome::refresh);
  connect(&session, &GuideWindowSession::payloadChanged, this, &GuideWindowChrome::rebuildContent);
  connect(&session, &GuideWindowSession::contextsChanged, this, &GuideWindowChrome::rebuildContent);
  connect(&session, &GuideWindowSession::featureGuideFocusChanged, this, [this] {
    if (m_coordinator && m_session)
      m_coordinator->setFocus(m_session->featureGuideFocus(), m_session->featureGuideFocusGeneration());
  });
  rebuildContent();
  refresh();
}

QString GuideWindowChrome::chromeTitle() const {
  return m_session ? GuideWindowContentRules::chromeTitle(m_session->guideID(), m_session->payload()) : QString();
}

bool GuideWindowChrome::showsScreenshotEditControl() const {
  return m_session && GuideWindowContentRules::showsScreenshotEditControl(m_session->guideID(), m_session->payload());
}

void GuideWindowChrome::refresh() {
  if (!m_session) return;
  m_chrome->titleBar()->setTitle(chromeTitle());
  m_chrome->titleBar()->setPinned(m_session->isWindowPinned());
  m_editControl->setVisible(showsScreenshotEditControl());
  if (QWidget* top = window(); top && top != this) top->setWindowTitle(chromeTitle());
}

QWidget* GuideWindowChrome::buildContent() {
  const GuideWindowID id = m_session->guideID();
  if (!GuideWindowContentRules::hasContentPayload(id, m_session->payload())) return missingPayloadView(id);
  if (QWidget* content = GuideWindowController::buildRegisteredContent(id, *m_session)) return content;
  // An identifier whose content is not registered shows nothing.
  auto* empty = new QWidget;
  empty->setObjectName(QStringLiteral("guideWindowEmptyContent"));
  return empty;
}

void GuideWindowChrome::rebuildContent() {
  if (!m_session) return;
  delete m_contentArea.data();
  m_coordinator = nullptr;
  QWidget* content = buildContent();
  m_content = content;
  auto* holderLayout = static_cast<QVBoxLayout*>(m_contentHolder->layout());
  switch (GuideWindowContentRules::contentPlacement(m_session->guideID())) {
    case GuideWindowContentRules::ContentPlacement::filling:
      content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      m_contentArea = content;
      holderLayout->addWidget(content, 1);
      break;
    case GuideWindowContentRules::ContentPlacement::leadingUnscrolled: {
      auto* area = new QWidget;
      auto* column = new QVBoxLayout(area);
      column->setContentsMargins(0, 0, 0, 0);
      // A content that scrolls by itself (the features guide) takes the whole height.
      const bool fills = content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
      column->addWidget(content, fills ? 1 : 0);
      if (!fills) column->addStretch(1);
      m_contentArea = area;
      holderLayout->addWidget(area, 1);
      break;
    }
    case GuideWindowContentRules::ContentPlacement::scrolled: {
      auto* scroll = new QScrollArea;
      scroll->setObjectName(QStringLiteral("guideWindowScrollArea"));
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setWidgetResizable(true);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      scroll->viewport()->setAutoFillBackground(false);
      // The content at full width, from the top.
      auto* page = new GuideScrolledPage;
      page->setAutoFillBackground(false);
      auto* column = new QVBoxLayout(page);
      column->setContentsMargins(0, 0, 0, 0);
      column->addWidget(content);
      column->addStretch(1);
      scroll->setWidget(page);
      m_coordinator = new FeatureGuideScrollCoordinator(scroll);
      m_coordinator->setFocus(m_session->featureGuideFocus(), m_session->featureGuideFocusGeneration());
      m_contentArea = scroll;
      holderLayout->addWidget(scroll, 1);
      break;
    }
  }
}

namespace GuideWindowEnvironment {

GuideWindowChrome* root(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* chrome = qobject_cast<GuideWindowChrome*>(const_cast<QWidget*>(w))) return chrome;
  return nullptr;
}

bool hostIsSeparateWindow(const QWidget* widget) { return root(widget) != nullptr; }

std::optional<FeatureGuideFocus> featureGuideFocus(const QWidget* widget) {
  GuideWindowChrome* chrome = root(widget);
  if (!chrome || !chrome->session()) return std::nullopt;
  return chrome->session()->featureGuideFocus();
}

quint64 featureGuideFocusGeneration(const QWidget* widget) {
  GuideWindowChrome* chrome = root(widget);
  return chrome && chrome->session() ? chrome->session()->featureGuideFocusGeneration() : 0;
}

}  // namespace GuideWindowEnvironment
