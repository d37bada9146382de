#include "web/browser/launch/views/standalone_web_window_chrome.h"

#include "web/browser/browser_limit_alerts.h"
#include "web/capture/views/web_capture_browser_chrome.h"
#include "web/capture/views/web_capture_symbol_icon.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QVBoxLayout* beginStandaloneWindowContent(QWidget* view, const QString& title, bool pinned,
                                          std::function<void()> onPinToggle, AppSettings& settings,
                                          QuilloraImmersiveInlineHeaderBar** header) {
  view->setMinimumSize(600, 400);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QuilloraImmersiveBarOptions options;
  options.title = title;
  options.isPinned = pinned;
  options.onPinToggle = std::move(onPinToggle);
  *header = addWebBrowserHeader(column, options, settings, view);
  return column;
}

QWidget* addStandaloneDivider(QWidget* view, QVBoxLayout* column, QList<QWidget*>& dividers) {
  auto* line = new QWidget(view);
  line->setFixedHeight(1);
  dividers.append(line);
  column->addWidget(line);
  return line;
}

StandaloneNavigationBar makeStandaloneNavigationBar(QWidget* parent, QWidget* trailing) {
  StandaloneNavigationBar bar;
  bar.bar = new QWidget(parent);
  auto* row = new QHBoxLayout(bar.bar);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(8);
  bar.address = new QLineEdit(bar.bar);
  bar.address->setObjectName(QStringLiteral("standaloneAddressField"));
  bar.address->setPlaceholderText(QStringLiteral("Enter URL"));
  bar.reload = new QToolButton(bar.bar);
  bar.reload->setObjectName(QStringLiteral("standaloneReload"));
  bar.reload->setAutoRaise(true);
  bar.go = new QPushButton(QStringLiteral("Go"), bar.bar);
  bar.go->setAutoDefault(false);
  bar.newWindow = new QToolButton(bar.bar);
  bar.newWindow->setObjectName(QStringLiteral("standaloneNewWindow"));
  bar.newWindow->setAutoRaise(true);
  bar.newWindow->setAccessibleName(QStringLiteral("Open another standalone window"));
  row->addWidget(bar.address, 1);
  row->addWidget(bar.reload);
  row->addWidget(bar.go);
  row->addWidget(bar.newWindow);
  if (trailing) {
    trailing->setParent(bar.bar);
    row->addWidget(trailing);
  }
  return bar;
}

void applyStandaloneChromeTheme(const StandaloneNavigationBar& bar, const QList<QWidget*>& dividers,
                                const WebCaptureBrowserTheme& theme) {
  const auto& chrome = theme.chrome;
  bar.bar->setAutoFillBackground(true);
  fillWebBrowserRow(bar.bar, chrome.navigationBarBackground.toColor());
  for (QWidget* line : dividers) {
    line->setAutoFillBackground(true);
    fillWebBrowserRow(line, chrome.divider.toColor());
  }
  bar.reload->setIcon(webCaptureSymbolIcon(QStringLiteral("arrow.clockwise"), chrome.primaryText.toColor()));
  bar.newWindow->setIcon(webCaptureSymbolIcon(QStringLiteral("macwindow.badge.plus"), chrome.primaryText.toColor()));
}

QString standaloneNewWindowHelpText(int openWindows) {
  if (openWindows > kBrowserWindowLimit - 1) {
    return QStringLiteral("You can open up to ") + QString::number(kBrowserWindowLimit) +
           QStringLiteral(" standalone windows at once.");
  }
  return QStringLiteral("Open another standalone window");
}

void refreshStandaloneNewWindowButton(QToolButton* button, int openWindows) {
  button->setEnabled(openWindows <= kBrowserWindowLimit - 1);
  button->setToolTip(standaloneNewWindowHelpText(openWindows));
}

bool admitAnotherStandaloneWindow(int openWindows, const QString& kind) {
  if (openWindows <= kBrowserWindowLimit - 1) return true;
  presentBrowserWindowLimitAlert(kind);
  return false;
}
