#pragma once

#include <QString>
#include <QWidget>

// The two guide pages on Quillora's own browser windows: the limits on tabbed and standalone
// windows, and how recording in the Recording Browser works. Fixed texts, nothing to change.

// A section's header: its symbol (always secondary) and title on one row.
class InAppBrowserGuideSectionHeader : public QWidget {
  Q_OBJECT
 public:
  InAppBrowserGuideSectionHeader(const QString& systemImage, const QString& title, QWidget* parent = nullptr);
};

// The paragraphs on how many browser windows of each kind can be open.
class InAppBrowserWindowsAndTabsGuideSection : public QWidget {
  Q_OBJECT
 public:
  explicit InAppBrowserWindowsAndTabsGuideSection(QWidget* parent = nullptr);
  // The limits sentence, both limits inserted into one text.
  static QString limitsText(int tabbedWindows, int standaloneWindows);
};

// The "Browser windows and tabs" page.
class WebCaptureBrowserWindowsAndTabsGuide : public QWidget {
  Q_OBJECT
 public:
  explicit WebCaptureBrowserWindowsAndTabsGuide(QWidget* parent = nullptr);
};

// The "Using the Recording Browser" page.
class UsingRecordingBrowserGuide : public QWidget {
  Q_OBJECT
 public:
  explicit UsingRecordingBrowserGuide(QWidget* parent = nullptr);
};
