#include "web/capture/views/web_capture_view.h"

#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "settings/store/settings_card_windows.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/capture/fullpage/scans/views/web_capture_scan_side_panel.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/views/web_capture_address_text_field.h"
#include "web/capture/views/web_capture_bookmark_popover.h"
#include "web/capture/views/web_capture_browser_chrome.h"
#include "web/capture/views/web_capture_home_view.h"
#include "web/capture/views/web_capture_symbol_icon.h"
#include "web/capture/views/web_capture_web_view_layout_host.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_view_model.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* webCaptureFilledRow(QWidget* parent, const char* name) {
  auto* row = new QWidget(parent);
  row->setObjectName(QLatin1String(name));
  row->setAutoFillBackground(true);
  return row;
}

}  // namespace

WebCaptureView::WebCaptureView(WebCaptureViewModel& viewModel, WebCaptureBookmarkStore& bookmarks,
                               AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_viewModel(&viewModel), m_bookmarks(&bookmarks), m_settings(settings) {
  setObjectName(QStringLiteral("webCaptureView"));
  setMinimumSize(600, 400);
  m_theme = WebCaptureBrowserTheme::themeForID(settings.webCaptureBrowserThemeID());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QuilloraImmersiveBarOptions header;
  header.title = QStringLiteral("Web Capture");
  header.accessibilityWindowLabel = QStringLiteral("Web Capture window");
  header.isPinned = viewModel.isWindowPinned();
  header.onPinToggle = [this] { togglePin(); };
  m_header = addWebBrowserHeader(column, header, settings, this);

  auto themedLine = [this, column] {
    auto* line = webCaptureFilledRow(this, "webCaptureDivider");
    line->setFixedHeight(1);
    m_dividers.append(line);
    column->addWidget(line);
  };

  // Navigation bar.
  const WebBrowserNavigationBar navigation = makeWebBrowserNavigationBar(this, QStringLiteral("webCapture"));
  m_navigationBar = navigation.bar;
  m_homeButton = navigation.home;
  m_back = navigation.back;
  m_forward = navigation.forward;
  m_reload = navigation.reload;
  m_address = navigation.address;
  m_go = navigation.go;
  m_bookmarksButton = navigation.bookmarks;
  column->addWidget(m_navigationBar);
  themedLine();

  // Tab strip: chips in a row that scrolls sideways without bars.
  m_tabScroll = makeWebBrowserTabStrip(this, QStringLiteral("webCapture"), &m_tabStrip);
  column->addWidget(m_tabScroll);
  themedLine();

  // Page: one host per web view (a tab switch shows its own host), the home page and the scan
  // panel laid over it.
  m_pageArea = new QWidget(this);
  m_pageArea->setObjectName(QStringLiteral("webCapturePageArea"));
  m_pageArea->installEventFilter(this);
  m_pages = new QStackedWidget(m_pageArea);
  m_pages->addWidget(new QWidget(m_pages));  // nothing mounted
  m_homeView = new WebCaptureHomeView(m_theme, viewModel, bookmarks, m_pageArea);
  m_scanPanel = new WebCaptureScanSidePanel(viewModel.pageScans(), m_pageArea);
  column->addWidget(m_pageArea, 1);
  themedLine();

  // Capture bar.
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("webCaptureCaptureBar"));
  auto* captureRow = new QHBoxLayout(bar);
  captureRow->setContentsMargins(16, 10, 16, 10);
  captureRow->setSpacing(12);
  m_capture = new QPushButton(QStringLiteral("Capture Full Page"), bar);
  m_capture->setObjectName(QStringLiteral("webCaptureCaptureFullPage"));
  m_capture->setDefault(false);
  m_capture->setAutoDefault(false);
  m_status = new QLabel(bar);
  m_status->setObjectName(QStringLiteral("webCaptureStatus"));
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);
  m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * 2 + 2);
  m_status->setFont(webBrowserCaptionFont(font()));
  m_status->setForegroundRole(QPalette::PlaceholderText);
  m_automatic = new QPushButton(bar);
  m_automatic->setObjectName(QStringLiteral("webCaptureAutomaticCapture"));
  m_automatic->setFlat(true);
  m_automatic->setFont(webBrowserCaptionFont(font()));
  m_automatic->setToolTip(QStringLiteral("Open Web Capture settings"));
  m_automatic->setForegroundRole(QPalette::PlaceholderText);
  m_loading = makeWebBrowserLoadingIndicator(bar, QStringLiteral("webCapture"));
  captureRow->addWidget(m_capture);
  captureRow->addWidget(m_status, 1);
  captureRow->addStretch(0);
  captureRow->addWidget(m_automatic);
  captureRow->addWidget(m_loading);
  column->addWidget(bar);

  // Commands.
  connect(m_homeButton, &QToolButton::clicked, this, [this] { m_viewModel->goHome(); });
  connect(m_back, &QToolButton::clicked, this, [this] { m_viewModel->goBack(); });
  connect(m_forward, &QToolButton::clicked, this, [this] { m_viewModel->goForward(); });
  connect(m_reload, &QToolButton::clicked, this, &WebCaptureView::reloadActiveTab);
  connect(m_go, &QPushButton::clicked, this, [this] {
    m_viewModel->setURLFieldText(m_address->text());
    m_viewModel->submitAddress();
  });
  connect(m_bookmarksButton, &QToolButton::clicked, this, &WebCaptureView::showBookmarkPopover);
  connect(m_capture, &QPushButton::clicked, this, [this] { m_viewModel->captureFullPage(); });
  connect(m_automatic, &QPushButton::clicked, this, [] { openWebCaptureSettings(); });
  m_address->onTextChange = [this](const QString& text) {
    if (m_viewModel) m_viewModel->setURLFieldText(text);
  };
  m_address->onEditingChanged = [this](bool editing) {
    if (m_viewModel) m_viewModel->setAddressEditingTabID(editing ? m_viewModel->activeTabID() : std::nullopt);
  };
  m_address->onSubmit = [this] {
    if (m_viewModel) m_viewModel->submitAddress();
  };

  // Redraws are coalesced: the model often announces several changes in a row.
  connect(&viewModel, &WebCaptureViewModel::changed, this, [this] {
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
      m_refreshQueued = false;
      refresh();
    });
  });
  connect(&bookmarks, &WebCaptureBookmarkStore::bookmarksChanged, this, [this] {
    if (m_popover && m_popover->isVisible()) rebuildPopover();
  });
  connect(&settings, &AppSettings::settingChanged, this, [this] { refresh(); });
  applyTheme();
  refresh();
}

QToolButton* WebCaptureView::symbolButton(const QString& symbol, const QString& help, QWidget* parent) {
  return webBrowserSymbolButton(symbol, help, parent);
}

void WebCaptureView::applyTheme() {
  const auto& chrome = m_theme.chrome;
  fillWebBrowserRow(m_navigationBar, chrome.navigationBarBackground.toColor());
  fillWebBrowserRow(m_tabScroll, chrome.tabStripBackground.toColor());
  for (QWidget* line : m_dividers) fillWebBrowserRow(line, chrome.divider.toColor());
  for (QToolButton* button : findChildren<QToolButton*>()) {
    const QString symbol = button->property("webBrowserSymbol").toString();
    if (symbol.isEmpty()) continue;
    const bool secondary = button->property("webCaptureSecondary").toBool();
    button->setIcon(webCaptureSymbolIcon(symbol, (secondary ? chrome.secondaryText : chrome.primaryText).toColor(),
                                         secondary ? 10 : 16));
  }
  m_homeView->setTheme(m_theme);
}

void WebCaptureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  InformationalSheetBackground::paint(painter, rect(), ThemeEnvironment::context(this).d);
}

bool WebCaptureView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pageArea && event->type() == QEvent::Resize) layoutPageOverlays();
  return QWidget::eventFilter(watched, event);
}

void WebCaptureView::layoutPageOverlays() {
  const QRect area = m_pageArea->rect();
  m_pages->setGeometry(area);
  m_homeView->setGeometry(area);
  m_scanPanel->setGeometry(area.right() + 1 - WebCaptureScanSidePanel::kWidth, 0, WebCaptureScanSidePanel::kWidth,
                           area.height());
}

QString WebCaptureView::automaticCaptureText(bool enabled) {
  return enabled ? QStringLiteral("Automatic capture on") : QStringLiteral("Automatic capture off");
}

void WebCaptureView::openWebCaptureSettings() {
  if (auto* cards = SettingsCardWindows::installed()) cards->showCard(QStringLiteral("webCaptureSettings"));
}

void WebCaptureView::refresh() {
  if (!m_viewModel) return;
  WebCaptureViewModel& model = *m_viewModel;
  const WebCaptureBrowserTheme theme = WebCaptureBrowserTheme::themeForID(m_settings.webCaptureBrowserThemeID());
  if (!(theme == m_theme)) {
    m_theme = theme;
    applyTheme();
  }
  m_controls = WebCaptureBrowserControls::decide(WebCaptureBrowserControls::inputsOf(model));
  m_homeButton->setEnabled(m_controls.homeEnabled);
  m_back->setEnabled(m_controls.backEnabled);
  m_forward->setEnabled(m_controls.forwardEnabled);
  m_reload->setEnabled(m_controls.reloadEnabled);
  m_reload->setToolTip(m_controls.reloadHelp);
  m_capture->setEnabled(m_controls.captureEnabled);
  m_capture->setToolTip(m_controls.captureHelp);
  m_address->updateFromModel(model.urlFieldText());
  m_header->setPinned(model.isWindowPinned());

  std::optional<QString> status = model.statusMessage();
  if (!status) status = model.pageScans().statusText();
  m_status->setText(status.value_or(QString()));
  m_status->setVisible(status.has_value());
  m_automatic->setText(automaticCaptureText(isWebCaptureAutomaticCaptureEnabled(m_settings.defaults())));
  m_loading->setVisible(m_controls.showsLoading);
  refreshTabStrip();
  refreshPage();
  if (m_popover && m_popover->isVisible()) rebuildPopover();
}

void WebCaptureView::refreshTabStrip() {
  auto* strip = static_cast<QHBoxLayout*>(m_tabStrip->layout());
  clearWebBrowserLayout(strip);
  const QColor primary = m_theme.chrome.primaryText.toColor();
  for (const WebCaptureTab& tab : m_viewModel->tabs()) {
    const WebBrowserTabChip item = makeWebBrowserTabChip(m_tabStrip, QStringLiteral("webCapture"), tab.id,
                                                         tab.id == m_viewModel->activeTabID(), primary,
                                                         m_theme.chrome.activeTabFill.toColor());
    QWidget* chip = item.chip;
    QHBoxLayout* row = item.row;
    item.select->setText(tab.title);
    const QUuid id = tab.id;
    connect(item.select, &QToolButton::clicked, this, [this, id] { selectTab(id); });
    if (tab.isCapturing) {
      auto* spinner = new QProgressBar(chip);
      spinner->setObjectName(QStringLiteral("webCaptureTabSpinner"));
      spinner->setRange(0, 0);
      spinner->setTextVisible(false);
      spinner->setFixedSize(14, 4);
      row->addWidget(spinner);
    }
    if (m_controls.showsCloseButtons) {
      auto* close = symbolButton(QStringLiteral("xmark"), QStringLiteral("Close tab"), chip);
      close->setObjectName(QStringLiteral("webCaptureTabClose"));
      close->setProperty("webCaptureSecondary", true);
      close->setIcon(webCaptureSymbolIcon(QStringLiteral("xmark"), m_theme.chrome.secondaryText.toColor(), 10));
      connect(close, &QToolButton::clicked, this, [this, id] { m_viewModel->closeTab(id); });
      row->addWidget(close);
    }
    strip->addWidget(chip);
  }
  auto* plus = symbolButton(QStringLiteral("plus"), QStringLiteral("New tab"), m_tabStrip);
  plus->setObjectName(QStringLiteral("webCaptureNewTab"));
  plus->setIcon(webCaptureSymbolIcon(QStringLiteral("plus"), primary, 16));
  connect(plus, &QToolButton::clicked, this, [this] { m_viewModel->newTab(); });
  strip->addWidget(plus);
  strip->addStretch(1);
}

WebCaptureWebViewLayoutHost* WebCaptureView::activeHost() const {
  return qobject_cast<WebCaptureWebViewLayoutHost*>(m_pages->currentWidget());
}

void WebCaptureView::refreshPage() {
  WebCaptureViewModel& model = *m_viewModel;
  // Hosts of views that are gone, or that another host took over, leave the stack (a view on
  // its host's snapshot stage is still that host's).
  for (auto it = m_hosts.begin(); it != m_hosts.end();) {
    WebCaptureWebViewLayoutHost* host = it.value();
    if (!host || !host->holdsView()) {
      if (host) host->deleteLater();
      it = m_hosts.erase(it);
    } else {
      ++it;
    }
  }
  WebBrowserDropBlockingWebView* view =
      model.activeTabID() ? model.engine().webView(*model.activeTabID()) : nullptr;
  if (view) {
    QPointer<WebCaptureWebViewLayoutHost> host = m_hosts.value(view);
    if (!host) {
      // A view adopted from the warmer, or never shown before, gets a host of its own.
      host = new WebCaptureWebViewLayoutHost(view, m_pages);
      m_pages->addWidget(host);
      m_hosts.insert(view, host);
      view->show();
    }
    m_pages->setCurrentWidget(host);
  } else {
    m_pages->setCurrentIndex(0);
  }
  m_homeView->setVisible(m_controls.isShowingHomePage);
  m_scanPanel->setVisible(model.pageScans().isPanelVisible());
  layoutPageOverlays();
  m_homeView->raise();
  m_scanPanel->raise();
}

void WebCaptureView::selectTab(const QUuid& tabID) {
  // Choosing a tab ends the typing in the address field: the field shows that tab's address.
  if (m_address->hasFocus()) m_address->clearFocus();
  m_viewModel->setActiveTabID(tabID);
  m_viewModel->refreshAddressField();
  m_viewModel->refreshPageScans();
}

void WebCaptureView::reloadActiveTab() {
  if (!m_viewModel->isCaptureAvailable() || !m_viewModel->activeTabID()) return;
  const QUuid id = *m_viewModel->activeTabID();
  m_viewModel->pageScans().discardScans(id);
  m_viewModel->engine().reload(id);
}

void WebCaptureView::togglePin() {
  WebCaptureWindowControlling* controller = m_viewModel ? m_viewModel->windowController() : nullptr;
  if (!controller) return;
  const bool pinned = !m_viewModel->isWindowPinned();
  m_viewModel->setWindowPinned(pinned);
  controller->applyWindowPinState();
  if (pinned) controller->orderFrontRegardless();
}

void WebCaptureView::showBookmarkPopover() {
  if (!m_popover) {
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setObjectName(QStringLiteral("webCaptureBookmarkPopover"));
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_popover->setFixedWidth(340);
    new QVBoxLayout(m_popover);
  }
  rebuildPopover();
  m_popover->adjustSize();
  const QPoint below = m_bookmarksButton->mapToGlobal(QPoint(m_bookmarksButton->width() / 2, m_bookmarksButton->height()));
  m_popover->move(below.x() - m_popover->width() / 2, below.y());
  m_popover->show();
}

void WebCaptureView::rebuildPopover() {
  WebCaptureBookmarkPopoverActions actions;
  actions.canAddCurrentPage = m_viewModel->canBookmark();
  actions.addCurrentPage = [this] { m_viewModel->addBookmark(); };
  actions.openBookmark = [this](const WebCaptureBookmark& bookmark) { m_viewModel->openBookmark(bookmark); };
  rebuildWebCaptureBookmarkPopover(m_popover, m_bookmarks, actions);
}
