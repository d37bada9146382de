#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// Open panels: the user picks existing files or folders. Logic asks through this interface; the
// application installs the real (Qt Widgets) chooser at start-up and tests install a recording
// double. Without one installed, a request is logged and answered as cancelled.
struct FileChooserRequest {
  enum class Selection {
    filesAndFolders,  // any mix of files and folders
    files,            // files only
    folder,           // folders only
  };
  Selection selection = Selection::files;
  bool allowsMultiple = false;
  QString prompt;     // the accept button's title ("Create Archive", "Extract", "Combine", "Choose")
  QString title;      // the window title; empty: the prompt
  QString directory;  // where the panel opens; empty: the last place or home
  // The window (or a widget in it) the panel belongs to and opens over; none: the active window.
  QPointer<QObject> over;
};

class FileChooser {
 public:
  // Absolute paths in the order chosen; empty when the panel was cancelled or closed.
  using Completion = std::function<void(const QStringList& paths)>;
  virtual ~FileChooser() = default;

  // Shows the panel without blocking the caller; the completion runs exactly once, on the
  // interface thread.
  virtual void choose(const FileChooserRequest& request, Completion completion) = 0;

  static FileChooser& current();
  // Installs a chooser (not owned); nullptr restores the logging fallback.
  static void install(FileChooser* chooser);
};
