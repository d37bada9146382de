#include "web/capture/views/web_capture_home_view.h"

#include "web/capture/views/web_capture_scenic_background.h"
#include "web/capture/views/web_capture_symbol_icon.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "web/capture/web_capture_view_model.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel* homeLabel(const QString& text, const QColor& color, QFont font, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QFont scaledFont(const QFont& base, double factor, int weight = QFont::Normal) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * factor);
  font.setWeight(QFont::Weight(weight));
  return font;
}

}  // namespace

WebCaptureHomeRow::WebCaptureHomeRow(const WebCaptureBrowserTheme& theme, const QString& title,
                                     const std::optional<QString>& subtitle, std::function<void()> action,
                                     QWidget* parent)
    : QAbstractButton(parent), m_theme(theme) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setText(title);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  m_title = homeLabel(title, theme.chrome.primaryText.toColor(), font(), this);
  m_title->setTextInteractionFlags(Qt::NoTextInteraction);
  column->addWidget(m_title);
  if (subtitle && !subtitle->isEmpty()) {
    m_subtitle = homeLabel(*subtitle, theme.chrome.secondaryText.toColor(), scaledFont(font(), 0.85), this);
    column->addWidget(m_subtitle);
  }
  row->addLayout(column, 1);
  row->addSpacing(8);
  auto* arrow = new QLabel(this);
  arrow->setPixmap(webCaptureSymbolIcon(QStringLiteral("arrow.up.right"), theme.chrome.accent.toColor(), 11).pixmap(11, 11));
  arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(arrow);
  connect(this, &QAbstractButton::clicked, this, [action] {
    if (action) action();
  });
}

QString WebCaptureHomeRow::subtitleText() const { return m_subtitle ? m_subtitle->text() : QString(); }

QSize WebCaptureHomeRow::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(200, 40); }

void WebCaptureHomeRow::enterEvent(QEnterEvent* event) {
  m_isHovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void WebCaptureHomeRow::leaveEvent(QEvent* event) {
  m_isHovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void WebCaptureHomeRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush((m_isHovered ? m_theme.home.rowHover : m_theme.home.rowBackground).toColor());
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

WebCaptureHomeView::WebCaptureHomeView(const WebCaptureBrowserTheme& theme, WebCaptureViewModel& viewModel,
                                       WebCaptureBookmarkStore& bookmarks, QWidget* parent)
    : WebCaptureHomeView(theme, [model = QPointer<WebCaptureViewModel>(&viewModel)](const QUrl& url) {
        if (model) model->openURL(url);
      }, bookmarks, parent) {}

WebCaptureHomeView::WebCaptureHomeView(const WebCaptureBrowserTheme& theme, std::function<void(const QUrl&)> openURL,
                                       WebCaptureBookmarkStore& bookmarks, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_openURL(std::move(openURL)), m_bookmarks(&bookmarks) {
  setObjectName(QStringLiteral("webCaptureHomeView"));
  m_background = new WebCaptureScenicBackground(theme, this);
  connect(&bookmarks, &WebCaptureBookmarkStore::bookmarksChanged, this, &WebCaptureHomeView::rebuild);
  rebuild();
}

void WebCaptureHomeView::setTheme(const WebCaptureBrowserTheme& theme) {
  if (theme == m_theme) return;
  m_theme = theme;
  m_background->setTheme(theme);
  rebuild();
}

QList<WebCaptureBookmark> WebCaptureHomeView::sortedBookmarks(const QList<WebCaptureBookmark>& bookmarks) {
  QList<WebCaptureBookmark> sorted = bookmarks;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WebCaptureBookmark& a, const WebCaptureBookmark& b) { return a.createdAt > b.createdAt; });
  return sorted;
}

std::optional<QString> WebCaptureHomeView::bookmarkSubtitle(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
  return parsed.host();
}

QList<WebCaptureHomeRow*> WebCaptureHomeView::rows() const {
  return m_section ? m_section->findChildren<WebCaptureHomeRow*>() : QList<WebCaptureHomeRow*>{};
}

void WebCaptureHomeView::rebuild() {
  delete m_section;
  m_section = nullptr;
  const QList<WebCaptureBookmark> bookmarks = m_bookmarks ? sortedBookmarks(m_bookmarks->bookmarks())
                                                          : QList<WebCaptureBookmark>{};
  if (!bookmarks.isEmpty()) {
    m_section = new QWidget(this);
    auto* column = new QVBoxLayout(m_section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* heading = homeLabel(QStringLiteral("Bookmarks"), m_theme.home.sectionHeader.toColor(),
                                scaledFont(font(), 1.1, QFont::DemiBold), m_section);
    auto* shadow = new QGraphicsDropShadowEffect(heading);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.25f));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 1);
    heading->setGraphicsEffect(shadow);
    column->addWidget(heading);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    for (const WebCaptureBookmark& bookmark : bookmarks) {
      const std::function<void(const QUrl&)> open = m_openURL;
      const QString address = bookmark.url;
      auto* row = new WebCaptureHomeRow(m_theme, bookmark.title, bookmarkSubtitle(address), [open, address] {
        const QUrl url(address, QUrl::StrictMode);
        // Text that is no URL: the click changes nothing.
        if (open && url.isValid() && !address.trimmed().isEmpty()) open(url);
      }, m_section);
      row->setObjectName(bookmark.id.toString(QUuid::WithoutBraces));
      rows->addWidget(row);
    }
    column->addLayout(rows);
    m_section->show();
  }
  resizeEvent(nullptr);
}

void WebCaptureHomeView::resizeEvent(QResizeEvent*) {
  m_background->setGeometry(rect());
  m_background->lower();
  if (!m_section) return;
  // At most 480 wide, centred, 20 from the sides, 32 from the top; rows beyond the page are cut.
  const int width = std::min(480, std::max(0, this->width() - 40));
  const int height = m_section->layout()->sizeHint().height();
  m_section->setGeometry((this->width() - width) / 2, 32, width, height);
  m_section->raise();
}
