#pragma once

#include "web/browser/web_capture_browser_theme.h"
#include "web/capture/web_capture_bookmark.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class WebCaptureBookmarkStore;
class WebCaptureScenicBackground;
class WebCaptureViewModel;

// One row of a browser start page: title, an optional subtitle and an arrow; the whole row is
// the button.
class WebCaptureHomeRow final : public QAbstractButton {
  Q_OBJECT
 public:
  WebCaptureHomeRow(const WebCaptureBrowserTheme& theme, const QString& title, const std::optional<QString>& subtitle,
                    std::function<void()> action, QWidget* parent = nullptr);
  bool isHovered() const { return m_isHovered; }
  QString subtitleText() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  WebCaptureBrowserTheme m_theme;
  QLabel* m_title = nullptr;
  QLabel* m_subtitle = nullptr;
  bool m_isHovered = false;
};

// A browser's start page over a blank tab: the theme's scenic picture and, when there are
// bookmarks, a "Bookmarks" section of rows at the top, newest first. It does not scroll. A row
// whose text forms an address hands it to `openURL`; any other does nothing.
class WebCaptureHomeView : public QWidget {
  Q_OBJECT
 public:
  WebCaptureHomeView(const WebCaptureBrowserTheme& theme, WebCaptureViewModel& viewModel,
                     WebCaptureBookmarkStore& bookmarks, QWidget* parent = nullptr);
  WebCaptureHomeView(const WebCaptureBrowserTheme& theme, std::function<void(const QUrl&)> openURL,
                     WebCaptureBookmarkStore& bookmarks, QWidget* parent = nullptr);
  void setTheme(const WebCaptureBrowserTheme& theme);

  // Newest first by creation date; equal dates keep the store's order.
  static QList<WebCaptureBookmark> sortedBookmarks(const QList<WebCaptureBookmark>& bookmarks);
  // The host of the bookmark's address; none when the text is no URL or names no host.
  static std::optional<QString> bookmarkSubtitle(const QString& url);

  QList<WebCaptureHomeRow*> rows() const;
  QWidget* bookmarksSection() const { return m_section; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  WebCaptureBrowserTheme m_theme;
  std::function<void(const QUrl&)> m_openURL;
  QPointer<WebCaptureBookmarkStore> m_bookmarks;
  WebCaptureScenicBackground* m_background = nullptr;
  QWidget* m_section = nullptr;
};
