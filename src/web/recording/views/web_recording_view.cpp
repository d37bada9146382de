#include "web/recording/views/web_recording_view.h"

#include "settings/store/app_settings.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "web/capture/views/web_capture_address_text_field.h"
#include "web/capture/views/web_capture_bookmark_popover.h"
#include "web/capture/views/web_capture_browser_chrome.h"
#include "web/capture/views/web_capture_symbol_icon.h"
#include "web/recording/views/web_recording_audio_tab_selection_sheet.h"
#include "web/recording/views/web_recording_navigation_bar_recording_controls.h"
#include "web/recording/views/web_recording_tab_viewport_container.h"
#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_view_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* recordingMark(const QString& symbol, const QColor& color, QWidget* parent) {
  auto* mark = new QLabel(parent);
  mark->setObjectName(QStringLiteral("webRecordingTabMark"));
  mark->setProperty("webRecordingSymbol", symbol);
  mark->setPixmap(webCaptureSymbolIcon(symbol, color, 10).pixmap(10, 10));
  return mark;
}

}  // namespace

WebRecordingView::WebRecordingView(WebRecordingViewModel& viewModel, const QUuid& windowID,
                                   WebRecordingBookmarkStore& bookmarks, AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_viewModel(&viewModel), m_windowID(windowID), m_bookmarks(&bookmarks), m_settings(settings) {
  setObjectName(QStringLiteral("webRecordingView"));
  setMinimumSize(600, 400);
  m_theme = WebCaptureBrowserTheme::themeForID(settings.webCaptureBrowserThemeID());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QuilloraImmersiveBarOptions header;
  header.title = QStringLiteral("Web Recording");
  header.isPinned = viewModel.isWindowPinned();
  header.onPinToggle = [this] { togglePin(); };
  m_header = addWebBrowserHeader(column, header, settings, this);

  auto themedLine = [this](QWidget* parent, QVBoxLayout* layout) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("webRecordingDivider"));
    line->setAutoFillBackground(true);
    line->setFixedHeight(1);
    m_dividers.append(line);
    layout->addWidget(line);
  };

  // Navigation bar, with the recording buttons before the bookmarks.
  m_recordingControls = new WebRecordingNavigationBarRecordingControls(viewModel, this);
  const WebBrowserNavigationBar navigation =
      makeWebBrowserNavigationBar(this, QStringLiteral("webRecording"), m_recordingControls);
  m_navigationBar = navigation.bar;
  m_home = navigation.home;
  m_back = navigation.back;
  m_forward = navigation.forward;
  m_reload = navigation.reload;
  m_address = navigation.address;
  m_address->setObjectName(QStringLiteral("webRecordingAddress"));
  m_address->setPlaceholderText(QStringLiteral("Enter URL"));
  m_go = navigation.go;
  m_bookmarksButton = navigation.bookmarks;
  column->addWidget(m_navigationBar);
  themedLine(this, column);

  // Tab strip: items in a row that scrolls sideways without bars.
  m_tabScroll = makeWebBrowserTabStrip(this, QStringLiteral("webRecording"), &m_tabStrip);
  column->addWidget(m_tabScroll);
  themedLine(this, column);

  m_viewport = new WebRecordingTabViewportContainer(viewModel, m_theme, bookmarks, this);
  column->addWidget(m_viewport, 1);

  // Status bar: its own divider, the message and, while the page loads, "Loading…".
  m_statusBar = new QWidget(this);
  m_statusBar->setObjectName(QStringLiteral("webRecordingStatusBar"));
  auto* statusColumn = new QVBoxLayout(m_statusBar);
  statusColumn->setContentsMargins(0, 0, 0, 0);
  statusColumn->setSpacing(0);
  themedLine(m_statusBar, statusColumn);
  auto* statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(16, 10, 16, 10);
  statusRow->setSpacing(12);
  m_status = new QLabel(m_statusBar);
  m_status->setObjectName(QStringLiteral("webRecordingStatus"));
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);
  m_status->setFont(webBrowserCaptionFont(font()));
  m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * 2 + 2);
  m_status->setForegroundRole(QPalette::PlaceholderText);
  m_loading = makeWebBrowserLoadingIndicator(m_statusBar, QStringLiteral("webRecording"));
  statusRow->addWidget(m_status, 1);
  statusRow->addWidget(m_loading);
  statusColumn->addLayout(statusRow);
  column->addWidget(m_statusBar);

  // Commands.
  connect(m_home, &QToolButton::clicked, this, [this] { m_viewModel->goHome(); });
  connect(m_back, &QToolButton::clicked, this, [this] { m_viewModel->goBack(); });
  connect(m_forward, &QToolButton::clicked, this, [this] { m_viewModel->goForward(); });
  connect(m_reload, &QToolButton::clicked, this, [this] { m_viewModel->reloadActiveTab(); });
  connect(m_go, &QPushButton::clicked, this, [this] {
    m_viewModel->setUrlFieldText(m_address->text());
    m_viewModel->submitAddress();
  });
  connect(m_bookmarksButton, &QToolButton::clicked, this, &WebRecordingView::showBookmarkPopover);
  m_address->onTextChange = [this](const QString& text) {
    if (m_viewModel) m_viewModel->setUrlFieldText(text);
  };
  m_address->onSubmit = [this] {
    if (m_viewModel) m_viewModel->submitAddress();
  };

  // Redraws are coalesced: the model often announces several changes in a row.
  connect(&viewModel, &WebRecordingViewModel::changed, this, &WebRecordingView::queueRefresh);
  connect(&bookmarks, &WebCaptureBookmarkStore::bookmarksChanged, this, [this] {
    if (m_popover && m_popover->isVisible()) rebuildPopover();
  });
  connect(&settings, &AppSettings::settingChanged, this, &WebRecordingView::queueRefresh);
  applyTheme();
  refresh();
}

WebRecordingView::~WebRecordingView() { delete m_sheet.data(); }

void WebRecordingView::queueRefresh() {
  if (m_refreshQueued) return;
  m_refreshQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_refreshQueued = false;
    refresh();
  });
}

void WebRecordingView::applyTheme() {
  const auto& chrome = m_theme.chrome;
  fillWebBrowserRow(m_navigationBar, chrome.navigationBarBackground.toColor());
  fillWebBrowserRow(m_tabScroll, chrome.tabStripBackground.toColor());
  for (QWidget* line : std::as_const(m_dividers)) fillWebBrowserRow(line, chrome.divider.toColor());
  applyWebBrowserSymbolColours(m_navigationBar, chrome.primaryText.toColor());
  m_viewport->setTheme(m_theme);
}

void WebRecordingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  InformationalSheetBackground::paint(painter, rect(), ThemeEnvironment::context(this).d);
}

void WebRecordingView::refresh() {
  if (!m_viewModel) return;
  WebRecordingViewModel& model = *m_viewModel;
  const WebCaptureBrowserTheme theme = WebCaptureBrowserTheme::themeForID(m_settings.webCaptureBrowserThemeID());
  if (!(theme == m_theme)) {
    m_theme = theme;
    applyTheme();
  }
  const std::optional<QUuid> active = model.activeTabID();
  const std::optional<WebRecordingNavigationState> navigation = model.activeNavigationState();
  m_home->setEnabled(active && !model.isBlankTab(*active));
  m_back->setEnabled(navigation && navigation->canGoBack);
  m_forward->setEnabled(navigation && navigation->canGoForward);
  m_reload->setEnabled(model.canReloadActiveTab());
  m_reload->setToolTip(model.hasActiveRecording() ? QStringLiteral("Reload unavailable while recording")
                                                  : QStringLiteral("Reload"));
  m_address->updateFromModel(model.urlFieldText());
  m_header->setPinned(model.isWindowPinned());
  m_recordingControls->refresh();

  const std::optional<QString> status = model.statusText();
  const bool loading = navigation && navigation->isLoading;
  m_status->setText(status.value_or(QString()));
  m_status->setVisible(status.has_value());
  m_loading->setVisible(loading);
  m_statusBar->setVisible(status.has_value() || loading);
  refreshTabStrip();
  m_viewport->refresh();
  if (m_popover && m_popover->isVisible()) rebuildPopover();
  refreshAudioTabSheet();
}

void WebRecordingView::refreshTabStrip() {
  auto* strip = static_cast<QHBoxLayout*>(m_tabStrip->layout());
  clearWebBrowserLayout(strip);
  WebRecordingViewModel& model = *m_viewModel;
  const QColor primary = m_theme.chrome.primaryText.toColor();
  const bool severalTabs = model.tabs().size() >= 2;
  for (const WebRecordingTab& tab : model.tabs()) {
    const WebBrowserTabChip item = makeWebBrowserTabChip(m_tabStrip, QStringLiteral("webRecording"), tab.id,
                                                         tab.id == model.activeTabID(), primary,
                                                         m_theme.chrome.activeTabFill.toColor());
    QWidget* chip = item.chip;
    QToolButton* select = item.select;
    auto* label = new QHBoxLayout(select);
    label->setContentsMargins(8, 4, 8, 4);
    label->setSpacing(4);
    const TabRecordingState state = model.recordingState(tab.id);
    switch (state) {
      case TabRecordingState::starting:
      case TabRecordingState::stopping: {
        auto* spinner = new QProgressBar(select);
        spinner->setObjectName(QStringLiteral("webRecordingTabSpinner"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(14, 4);
        label->addWidget(spinner);
        break;
      }
      case TabRecordingState::recording:
        label->addWidget(recordingMark(QStringLiteral("record.circle.fill"), QColor(255, 59, 48), select));
        break;
      case TabRecordingState::paused:
        label->addWidget(recordingMark(QStringLiteral("pause.circle.fill"), QColor(255, 149, 0), select));
        break;
      case TabRecordingState::idle: break;
    }
    if (model.isMicrophoneTab(tab.id))
      label->addWidget(recordingMark(QStringLiteral("mic.fill"), QColor(52, 199, 89), select));
    auto* title = new QLabel(select);
    title->setObjectName(QStringLiteral("webRecordingTabTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setText(title->fontMetrics().elidedText(tab.title, Qt::ElideRight, 200));
    title->setToolTip(tab.title);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, primary);
    title->setPalette(titlePalette);
    label->addWidget(title);
    select->setMinimumSize(label->sizeHint());
    const QUuid id = tab.id;
    connect(select, &QToolButton::clicked, this, [this, id] { selectTab(id); });

    const bool held = state != TabRecordingState::idle ||
                      (model.isWebRecordingRunning() && model.lockedRecordingTabID() == tab.id);
    if (severalTabs && !held) {
      auto* close = webBrowserSymbolButton(QStringLiteral("xmark"), QStringLiteral("Close tab"), chip);
      close->setObjectName(QStringLiteral("webRecordingTabClose"));
      close->setIcon(webCaptureSymbolIcon(QStringLiteral("xmark"), m_theme.chrome.secondaryText.toColor(), 10));
      // Queued: closing the tab rebuilds the strip this button is part of.
      connect(close, &QToolButton::clicked, this, [this, id] {
        if (m_viewModel) m_viewModel->closeTab(id);
      }, Qt::QueuedConnection);
      item.row->addWidget(close);
    }
    strip->addWidget(chip);
  }
  auto* plus = webBrowserSymbolButton(QStringLiteral("plus"), QStringLiteral("New tab"), m_tabStrip);
  plus->setObjectName(QStringLiteral("webRecordingNewTab"));
  plus->setIcon(webCaptureSymbolIcon(QStringLiteral("plus"), primary, 16));
  connect(plus, &QToolButton::clicked, this, [this] { m_viewModel->openNewTab(); });
  strip->addWidget(plus);
  strip->addStretch(1);
}

void WebRecordingView::selectTab(const QUuid& tabID) {
  // Choosing a tab ends the typing in the address field: the field shows that tab's address.
  if (m_address->hasFocus()) m_address->clearFocus();
  m_viewModel->setActiveTabID(tabID);
  m_viewModel->syncURLFieldText();
}

void WebRecordingView::togglePin() {
  if (!m_viewModel) return;
  if (WebRecordingBrowserHost* host = m_viewModel->host()) host->setWindowPinned(!m_viewModel->isWindowPinned());
}

void WebRecordingView::showBookmarkPopover() {
  if (!m_popover) {
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setObjectName(QStringLiteral("webRecordingBookmarkPopover"));
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_popover->setFixedWidth(340);
    new QVBoxLayout(m_popover);
  }
  rebuildPopover();
  const QPoint below =
      m_bookmarksButton->mapToGlobal(QPoint(m_bookmarksButton->width() / 2, m_bookmarksButton->height()));
  m_popover->move(below.x() - m_popover->width() / 2, below.y());
  m_popover->show();
}

void WebRecordingView::rebuildPopover() {
  WebCaptureBookmarkPopoverActions actions;
  actions.canAddCurrentPage = m_viewModel->canBookmarkCurrentPage();
  QPointer<WebRecordingViewModel> model = m_viewModel;
  actions.addCurrentPage = [model] {
    if (model) model->bookmarkCurrentPage();
  };
  actions.openBookmark = [model](const WebCaptureBookmark& bookmark) {
    if (model) model->openBookmark(bookmark);
  };
  rebuildWebCaptureBookmarkPopover(m_popover, m_bookmarks, actions);
}

void WebRecordingView::refreshAudioTabSheet() {
  WebRecordingViewModel& model = *m_viewModel;
  if (model.needsAudioTabSelection()) {
    if (m_sheet) return;
    QPointer<WebRecordingViewModel> weak = m_viewModel;
    m_sheet = new WebRecordingAudioTabSelectionSheet(
        model,
        [weak](const QUuid& tab) {
          if (weak) weak->confirmAudioTab(tab);
        },
        [weak] {
          if (weak) weak->setPendingRecordTabID(std::nullopt);
        },
        window());
    m_sheet->open();
    return;
  }
  if (!m_sheet) return;
  // The choice was made or given up: the sheet goes (later: it may be the one reporting).
  WebRecordingAudioTabSelectionSheet* sheet = m_sheet;
  m_sheet = nullptr;
  sheet->hide();
  sheet->deleteLater();
}
