#include "web/browser/launch/views/standalone_web_recording_view.h"

#include "settings/store/app_settings.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "web/capture/views/web_capture_browser_chrome.h"
#include "web/recording/views/web_recording_navigation_bar_recording_controls.h"
#include "web/recording/web_recording_view_model.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

StandaloneWebRecordingView::StandaloneWebRecordingView(WebRecordingViewModel& viewModel, const QUuid& windowID,
                                                       AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_viewModel(&viewModel), m_windowID(windowID), m_settings(settings) {
  setObjectName(QStringLiteral("standaloneWebRecordingView"));
  m_theme = WebCaptureBrowserTheme::themeForID(settings.webCaptureBrowserThemeID());
  QVBoxLayout* column = beginStandaloneWindowContent(this, QStringLiteral("Web Recording"), viewModel.isWindowPinned(),
                                                     [this] { togglePin(); }, settings, &m_header);

  m_recordingControls = new WebRecordingNavigationBarRecordingControls(viewModel, this);
  m_navigation = makeStandaloneNavigationBar(this, m_recordingControls);
  column->addWidget(m_navigation.bar);
  addStandaloneDivider(this, column, m_dividers);
  m_pageArea = new QWidget(this);
  m_pageArea->setObjectName(QStringLiteral("standaloneWebRecordingPage"));
  m_pageArea->installEventFilter(this);
  column->addWidget(m_pageArea, 1);
  applyStandaloneChromeTheme(m_navigation, m_dividers, m_theme);

  // Every edit is the model's text at once; nothing loads before Return or Go.
  connect(m_navigation.address, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (m_viewModel) m_viewModel->setUrlFieldText(text);
  });
  connect(m_navigation.address, &QLineEdit::returnPressed, this, [this] {
    if (m_viewModel) m_viewModel->submitAddress();
  });
  connect(m_navigation.go, &QPushButton::clicked, this, [this] {
    if (m_viewModel) m_viewModel->submitAddress();
  });
  connect(m_navigation.reload, &QToolButton::clicked, this, [this] {
    if (m_viewModel) m_viewModel->reloadActiveTab();
  });
  connect(m_navigation.newWindow, &QToolButton::clicked, this, &StandaloneWebRecordingView::openAnotherWindow);
  connect(&viewModel, &WebRecordingViewModel::changed, this, &StandaloneWebRecordingView::queueRefresh);
  connect(&settings, &AppSettings::settingChanged, this, &StandaloneWebRecordingView::queueRefresh);
  refresh();
}

void StandaloneWebRecordingView::queueRefresh() {
  if (m_refreshQueued) return;
  m_refreshQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_refreshQueued = false;
    refresh();
  });
}

void StandaloneWebRecordingView::refresh() {
  if (!m_viewModel) return;
  WebRecordingViewModel& model = *m_viewModel;
  const WebCaptureBrowserTheme theme = WebCaptureBrowserTheme::themeForID(m_settings.webCaptureBrowserThemeID());
  if (!(theme == m_theme)) {
    m_theme = theme;
    applyStandaloneChromeTheme(m_navigation, m_dividers, m_theme);
  }
  // Typing writes the model at once, so only the model's own changes reach the field here.
  if (m_navigation.address->text() != model.urlFieldText())
    m_navigation.address->setText(model.urlFieldText());
  m_navigation.reload->setEnabled(model.canReloadActiveTab());
  m_navigation.reload->setToolTip(model.hasActiveRecording() ? QStringLiteral("Reload unavailable while recording")
                                                             : QStringLiteral("Reload"));
  refreshStandaloneNewWindowButton(m_navigation.newWindow, openWindowCount ? openWindowCount() : 1);
  m_header->setPinned(model.isWindowPinned());
  m_recordingControls->refresh();
  refreshPage();
}

void StandaloneWebRecordingView::refreshPage() {
  const std::optional<QUuid> active = m_viewModel->activeTabID();
  QWidget* view = active ? m_viewModel->engine().webView(*active) : nullptr;
  if (m_mounted && m_mounted != view && m_mounted->parentWidget() == m_pageArea) m_mounted->setParent(nullptr);
  m_mounted = view;
  if (!view) return;
  if (view->parentWidget() != m_pageArea) view->setParent(m_pageArea);
  view->setGeometry(m_pageArea->rect());
  view->show();
}

bool StandaloneWebRecordingView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pageArea && event->type() == QEvent::Resize && m_mounted) m_mounted->setGeometry(m_pageArea->rect());
  return QWidget::eventFilter(watched, event);
}

void StandaloneWebRecordingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  InformationalSheetBackground::paint(painter, rect(), ThemeEnvironment::context(this).d);
}

void StandaloneWebRecordingView::togglePin() {
  if (!m_viewModel) return;
  if (WebRecordingBrowserHost* host = m_viewModel->host()) host->setWindowPinned(!m_viewModel->isWindowPinned());
}

void StandaloneWebRecordingView::openAnotherWindow() {
  if (!admitAnotherStandaloneWindow(openWindowCount ? openWindowCount() : 1, QStringLiteral("Standalone Recording")))
    return;
  if (onOpenAnotherWindow) onOpenAnotherWindow();
}
