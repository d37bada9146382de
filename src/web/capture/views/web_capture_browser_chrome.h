#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QUuid>

class AppSettings;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class QuilloraImmersiveInlineHeaderBar;
class WebCaptureAddressTextField;
struct QuilloraImmersiveBarOptions;

// The pieces the in-application browsers' windows share: the header with its divider, the
// navigation bar, the tab strip, the "Loading…" indicator and their small helpers. Object names
// start with the caller's prefix ("webCapture", "webRecording") so each browser keeps its own.

// Adds the immersive inline header and a 1-pixel divider under it to the column.
QuilloraImmersiveInlineHeaderBar* addWebBrowserHeader(QVBoxLayout* column, const QuilloraImmersiveBarOptions& options,
                                                      AppSettings& settings, QWidget* parent);

// A borderless symbol button; the theme's `applyWebBrowserSymbolColours` colours its symbol.
QToolButton* webBrowserSymbolButton(const QString& symbol, const QString& help, QWidget* parent);
// Gives every symbol button below `root` its symbol in the colour.
void applyWebBrowserSymbolColours(QWidget* root, const QColor& color);

// Home, back, forward, reload, the address field, "Go", `extra` (none: left out) and bookmarks,
// padded 16, 8 with 8 between, on a row that fills its background.
struct WebBrowserNavigationBar {
  QWidget* bar = nullptr;
  QToolButton* home = nullptr;
  QToolButton* back = nullptr;
  QToolButton* forward = nullptr;
  QToolButton* reload = nullptr;
  WebCaptureAddressTextField* address = nullptr;
  QPushButton* go = nullptr;
  QToolButton* bookmarks = nullptr;
};
WebBrowserNavigationBar makeWebBrowserNavigationBar(QWidget* parent, const QString& prefix, QWidget* extra = nullptr);

// The sideways-scrolling tab strip without bars; `strip` receives the row the tabs go in.
QScrollArea* makeWebBrowserTabStrip(QWidget* parent, const QString& prefix, QWidget** strip);

// A small busy bar and "Loading…" in the caption font.
QWidget* makeWebBrowserLoadingIndicator(QWidget* parent, const QString& prefix);

void fillWebBrowserRow(QWidget* widget, const QColor& color);
QFont webBrowserCaptionFont(const QFont& base, double factor = 0.85);

// Empties the layout; its widgets are hidden at once and deleted later (one of them may be the
// one reporting the click that led here).
void clearWebBrowserLayout(QLayout* layout);

// One tab of the strip: a row (4 apart) whose first item is the tab's select button, on the
// theme's active fill when it is the active tab and clear otherwise.
struct WebBrowserTabChip {
  QWidget* chip = nullptr;
  QHBoxLayout* row = nullptr;
  QToolButton* select = nullptr;
};
WebBrowserTabChip makeWebBrowserTabChip(QWidget* strip, const QString& prefix, const QUuid& tabID, bool active,
                                        const QColor& text, const QColor& activeFill);
