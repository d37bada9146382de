#include "web/capture/views/web_capture_browser_chrome.h"
#include "web/browser/launch/views/standalone_web_capture_view.h"
#include "web/browser/launch/views/standalone_web_window_chrome.h"

#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "web/browser/browser_limit_alerts.h"
#include "web/browser/launch/standalone_web_capture_view_model.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/capture/fullpage/scans/views/web_capture_scan_side_panel.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/views/web_capture_symbol_icon.h"
#include "web/capture/views/web_capture_view.h"
#include "web/capture/views/web_capture_web_view_layout_host.h"
#include "web/capture/web_capture_engine.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont standaloneCaption(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * 0.85);
  return font;
}

}  // namespace

StandaloneWebCaptureView::StandaloneWebCaptureView(StandaloneWebCaptureViewModel& viewModel, AppSettings& settings,
                                                   QWidget* parent)
    : QWidget(parent), m_viewModel(&viewModel), m_settings(settings) {
  setObjectName(QStringLiteral("standaloneWebCaptureView"));
  m_theme = WebCaptureBrowserTheme::themeForID(settings.webCaptureBrowserThemeID());
  QVBoxLayout* column = beginStandaloneWindowContent(this, QStringLiteral("Web Capture"), viewModel.isWindowPinned(),
                                                     [this] { togglePin(); }, settings, &m_header);
  const auto themedLine = [this, column] { addStandaloneDivider(this, column, m_dividers); };

  m_navigation = makeStandaloneNavigationBar(this);
  m_navigationBar = m_navigation.bar;
  m_address = m_navigation.address;
  m_reload = m_navigation.reload;
  m_go = m_navigation.go;
  m_newWindow = m_navigation.newWindow;
  column->addWidget(m_navigationBar);
  themedLine();

  m_pageArea = new QWidget(this);
  m_pageArea->installEventFilter(this);
  m_scanPanel = new WebCaptureScanSidePanel(viewModel.pageScans(), m_pageArea);
  column->addWidget(m_pageArea, 1);
  themedLine();

  auto* bar = new QWidget(this);
  auto* captureRow = new QHBoxLayout(bar);
  captureRow->setContentsMargins(16, 10, 16, 10);
  captureRow->setSpacing(12);
  m_capture = new QPushButton(QStringLiteral("Capture Full Page"), bar);
  m_capture->setObjectName(QStringLiteral("standaloneCaptureFullPage"));
  m_capture->setAutoDefault(false);
  m_status = new QLabel(bar);
  m_status->setObjectName(QStringLiteral("standaloneStatus"));
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);
  m_status->setFont(standaloneCaption(font()));
  m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * 2 + 2);
  m_automatic = new QPushButton(bar);
  m_automatic->setFlat(true);
  m_automatic->setFont(standaloneCaption(font()));
  m_automatic->setToolTip(QStringLiteral("Open Web Capture settings"));
  m_loading = new QWidget(bar);
  auto* loadingRow = new QHBoxLayout(m_loading);
  loadingRow->setContentsMargins(0, 0, 0, 0);
  loadingRow->setSpacing(6);
  auto* spinner = new QProgressBar(m_loading);
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(36, 6);
  loadingRow->addWidget(spinner);
  auto* loadingText = new QLabel(QStringLiteral("Loading…"), m_loading);
  loadingText->setFont(standaloneCaption(font()));
  loadingRow->addWidget(loadingText);
  captureRow->addWidget(m_capture);
  captureRow->addWidget(m_status, 1);
  captureRow->addWidget(m_automatic);
  captureRow->addWidget(m_loading);
  column->addWidget(bar);

  applyStandaloneChromeTheme(m_navigation, m_dividers, m_theme);

  // Every edit is the model's text at once; nothing loads before Return or Go.
  connect(m_address, &QLineEdit::textEdited, this, [this](const QString& text) { m_viewModel->setURLFieldText(text); });
  connect(m_address, &QLineEdit::returnPressed, this, [this] { m_viewModel->submitAddress(); });
  connect(m_go, &QPushButton::clicked, this, [this] { m_viewModel->submitAddress(); });
  connect(m_reload, &QToolButton::clicked, this, [this] { m_viewModel->reload(); });
  connect(m_newWindow, &QToolButton::clicked, this, &StandaloneWebCaptureView::openAnotherWindow);
  connect(m_capture, &QPushButton::clicked, this, [this] { m_viewModel->captureFullPage(); });
  connect(m_automatic, &QPushButton::clicked, this, [] { WebCaptureView::openWebCaptureSettings(); });
  connect(&viewModel, &StandaloneWebCaptureViewModel::changed, this, [this] {
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
      m_refreshQueued = false;
      refresh();
    });
  });
  connect(&settings, &AppSettings::settingChanged, this, [this] { refresh(); });
  refresh();
}

void StandaloneWebCaptureView::refresh() {
  if (!m_viewModel) return;
  StandaloneWebCaptureViewModel& model = *m_viewModel;
  const WebCaptureBrowserTheme theme = WebCaptureBrowserTheme::themeForID(m_settings.webCaptureBrowserThemeID());
  if (!(theme == m_theme)) {
    m_theme = theme;
    applyStandaloneChromeTheme(m_navigation, m_dividers, m_theme);
  }
  if (m_address->text() != model.urlFieldText()) m_address->setText(model.urlFieldText());
  const bool capturing = model.engine().isCapturing(model.tabID());
  m_reload->setEnabled(model.canReload());
  m_reload->setToolTip(capturing ? QStringLiteral("Reload unavailable while a capture is in progress")
                                 : QStringLiteral("Reload"));
  refreshStandaloneNewWindowButton(m_newWindow, openWindowCount ? openWindowCount() : 1);
  m_capture->setEnabled(model.canStartCapture());
  m_capture->setToolTip(model.captureHelpText());
  m_header->setPinned(model.isWindowPinned());
  std::optional<QString> status = model.statusMessage();
  if (!status) status = model.pageScans().statusText();
  m_status->setText(status.value_or(QString()));
  m_status->setVisible(status.has_value());
  m_automatic->setText(WebCaptureView::automaticCaptureText(isWebCaptureAutomaticCaptureEnabled(m_settings.defaults())));
  const auto state = model.navigationState();
  m_loading->setVisible(state && state->isLoading);
  refreshPage();
}

void StandaloneWebCaptureView::refreshPage() {
  WebBrowserDropBlockingWebView* view = m_viewModel->engine().webView(m_viewModel->tabID());
  if (m_host && (!m_host->holdsView() || m_host->webView != view)) {
    m_host->deleteLater();
    m_host = nullptr;
  }
  if (view && !m_host) {
    m_host = new WebCaptureWebViewLayoutHost(view, m_pageArea);
    m_host->setGeometry(m_pageArea->rect());
    m_host->show();
    view->show();
  }
  m_scanPanel->setVisible(m_viewModel->pageScans().isPanelVisible());
  m_scanPanel->raise();
}

bool StandaloneWebCaptureView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pageArea && event->type() == QEvent::Resize) {
    const QRect area = m_pageArea->rect();
    if (m_host) m_host->setGeometry(area);
    m_scanPanel->setGeometry(area.right() + 1 - WebCaptureScanSidePanel::kWidth, 0, WebCaptureScanSidePanel::kWidth,
                             area.height());
  }
  return QWidget::eventFilter(watched, event);
}

void StandaloneWebCaptureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  InformationalSheetBackground::paint(painter, rect(), ThemeEnvironment::context(this).d);
}

void StandaloneWebCaptureView::togglePin() {
  WebCaptureWindowControlling* controller = m_viewModel ? m_viewModel->windowController() : nullptr;
  if (!controller) return;
  const bool pinned = !m_viewModel->isWindowPinned();
  m_viewModel->setWindowPinned(pinned);
  controller->applyWindowPinState();
  if (pinned) controller->orderFrontRegardless();
}

void StandaloneWebCaptureView::openAnotherWindow() {
  if (!admitAnotherStandaloneWindow(openWindowCount ? openWindowCount() : 1, QStringLiteral("Standalone Web Capture")))
    return;
  if (onOpenAnotherWindow) onOpenAnotherWindow();
}
