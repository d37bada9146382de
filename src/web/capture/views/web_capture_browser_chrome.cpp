#include "web/capture/views/web_capture_browser_chrome.h"

#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "web/capture/views/web_capture_address_text_field.h"
#include "web/capture/views/web_capture_symbol_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr const char* kSymbolProperty = "webBrowserSymbol";
}  // namespace

QuilloraImmersiveInlineHeaderBar* addWebBrowserHeader(QVBoxLayout* column, const QuilloraImmersiveBarOptions& options,
                                                      AppSettings& settings, QWidget* parent) {
  auto* header = new QuilloraImmersiveInlineHeaderBar(options, nullptr, settings, parent);
  column->addWidget(header);
  auto* divider = new QFrame(parent);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setFixedHeight(1);
  divider->setForegroundRole(QPalette::Mid);
  column->addWidget(divider);
  return header;
}

QToolButton* webBrowserSymbolButton(const QString& symbol, const QString& help, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setProperty(kSymbolProperty, symbol);
  button->setToolTip(help);
  button->setIconSize(QSize(16, 16));
  return button;
}

void applyWebBrowserSymbolColours(QWidget* root, const QColor& color) {
  for (QToolButton* button : root->findChildren<QToolButton*>()) {
    const QString symbol = button->property(kSymbolProperty).toString();
    if (!symbol.isEmpty()) button->setIcon(webCaptureSymbolIcon(symbol, color, 16));
  }
}

WebBrowserNavigationBar makeWebBrowserNavigationBar(QWidget* parent, const QString& prefix, QWidget* extra) {
  WebBrowserNavigationBar nav;
  nav.bar = new QWidget(parent);
  nav.bar->setObjectName(prefix + QStringLiteral("NavigationBar"));
  nav.bar->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(nav.bar);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(8);
  nav.home = webBrowserSymbolButton(QStringLiteral("house.fill"), QStringLiteral("Home — return to the main screen"), nav.bar);
  nav.home->setObjectName(prefix + QStringLiteral("Home"));
  nav.back = webBrowserSymbolButton(QStringLiteral("chevron.left"), QStringLiteral("Back"), nav.bar);
  nav.back->setObjectName(prefix + QStringLiteral("Back"));
  nav.forward = webBrowserSymbolButton(QStringLiteral("chevron.right"), QStringLiteral("Forward"), nav.bar);
  nav.forward->setObjectName(prefix + QStringLiteral("Forward"));
  nav.reload = webBrowserSymbolButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Reload"), nav.bar);
  nav.reload->setObjectName(prefix + QStringLiteral("Reload"));
  nav.address = new WebCaptureAddressTextField(nav.bar);
  nav.go = new QPushButton(QStringLiteral("Go"), nav.bar);
  nav.go->setObjectName(prefix + QStringLiteral("Go"));
  nav.go->setAutoDefault(false);
  nav.bookmarks = webBrowserSymbolButton(QStringLiteral("bookmark"), QStringLiteral("Bookmarks"), nav.bar);
  nav.bookmarks->setObjectName(prefix + QStringLiteral("Bookmarks"));
  nav.bookmarks->setAccessibleName(QStringLiteral("Bookmarks"));
  for (QWidget* item : {static_cast<QWidget*>(nav.home), static_cast<QWidget*>(nav.back),
                        static_cast<QWidget*>(nav.forward), static_cast<QWidget*>(nav.reload)})
    row->addWidget(item);
  row->addWidget(nav.address, 1);
  row->addWidget(nav.go);
  if (extra) row->addWidget(extra);
  row->addWidget(nav.bookmarks);
  return nav;
}

QScrollArea* makeWebBrowserTabStrip(QWidget* parent, const QString& prefix, QWidget** strip) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(prefix + QStringLiteral("TabStrip"));
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setMaximumHeight(40);
  scroll->setAutoFillBackground(true);
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 6, 12, 6);
  layout->setSpacing(6);
  scroll->setWidget(row);
  *strip = row;
  return scroll;
}

QWidget* makeWebBrowserLoadingIndicator(QWidget* parent, const QString& prefix) {
  auto* loading = new QWidget(parent);
  loading->setObjectName(prefix + QStringLiteral("Loading"));
  auto* row = new QHBoxLayout(loading);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* spinner = new QProgressBar(loading);
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(36, 6);
  row->addWidget(spinner);
  auto* text = new QLabel(QStringLiteral("Loading…"), loading);
  text->setFont(webBrowserCaptionFont(loading->font()));
  text->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(text);
  return loading;
}

void fillWebBrowserRow(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

QFont webBrowserCaptionFont(const QFont& base, double factor) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * factor);
  return font;
}

void clearWebBrowserLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

WebBrowserTabChip makeWebBrowserTabChip(QWidget* strip, const QString& prefix, const QUuid& tabID, bool active,
                                        const QColor& text, const QColor& activeFill) {
  WebBrowserTabChip tab;
  tab.chip = new QWidget(strip);
  tab.chip->setObjectName(prefix + QStringLiteral("TabChip"));
  tab.chip->setProperty((prefix + QStringLiteral("TabID")).toLatin1().constData(), tabID.toString(QUuid::WithoutBraces));
  tab.row = new QHBoxLayout(tab.chip);
  tab.row->setContentsMargins(0, 0, 0, 0);
  tab.row->setSpacing(4);
  tab.select = new QToolButton(tab.chip);
  tab.select->setObjectName(prefix + QStringLiteral("TabSelect"));
  tab.select->setAutoRaise(true);
  tab.select->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tab.select->setCheckable(true);
  tab.select->setChecked(active);
  tab.select->setStyleSheet(QStringLiteral("QToolButton { padding: 4px 8px; border: none; border-radius: 6px; color: %1;"
                                           " background: %2; }")
                                .arg(text.name(QColor::HexArgb),
                                     active ? activeFill.name(QColor::HexArgb) : QStringLiteral("transparent")));
  tab.row->addWidget(tab.select);
  return tab;
}
