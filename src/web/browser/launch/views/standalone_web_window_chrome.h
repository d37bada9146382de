#pragma once

#include "web/browser/web_capture_browser_theme.h"

#include <QList>
#include <QString>
#include <functional>

class AppSettings;
class QLineEdit;
class QVBoxLayout;
class QuilloraImmersiveInlineHeaderBar;
class QPushButton;
class QToolButton;
class QWidget;

// The start of both standalone windows' content: at least 600 × 400, a column without spacing
// holding the header bar with `title` and the pin control; returns the column.
QVBoxLayout* beginStandaloneWindowContent(QWidget* view, const QString& title, bool pinned,
                                          std::function<void()> onPinToggle, AppSettings& settings,
                                          QuilloraImmersiveInlineHeaderBar** header);
// A 1-point line across the column, coloured later as a divider.
QWidget* addStandaloneDivider(QWidget* view, QVBoxLayout* column, QList<QWidget*>& dividers);

// The navigation bar both standalone windows share: the address field ("Enter URL"), Reload,
// "Go", the new-window button and `trailing` (none: left out), padded 16, 8 with 8 between.
struct StandaloneNavigationBar {
  QWidget* bar = nullptr;
  QLineEdit* address = nullptr;
  QToolButton* reload = nullptr;
  QPushButton* go = nullptr;
  QToolButton* newWindow = nullptr;
};
StandaloneNavigationBar makeStandaloneNavigationBar(QWidget* parent, QWidget* trailing = nullptr);

// The bar's background and symbols and the 1-point lines in the theme's chrome colours.
void applyStandaloneChromeTheme(const StandaloneNavigationBar& bar, const QList<QWidget*>& dividers,
                                const WebCaptureBrowserTheme& theme);

// The new-window button with this many standalone windows of its kind open: enabled below the
// limit, its help text explaining the limit once reached.
void refreshStandaloneNewWindowButton(QToolButton* button, int openWindows);
QString standaloneNewWindowHelpText(int openWindows);
// Whether another standalone window of this kind may open; when not, the limit alert for `kind`.
bool admitAnotherStandaloneWindow(int openWindows, const QString& kind);
