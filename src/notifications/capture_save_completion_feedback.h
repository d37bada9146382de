#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

// After a save, shows what was just written in the file manager, for every saver alike, when
// the user keeps "reveal capture" on. Interface thread only.
class CaptureSaveCompletionFeedback {
 public:
  using RevealSetting = std::function<bool()>;
  using Revealer = std::function<void(const QStringList& existingPaths)>;

  CaptureSaveCompletionFeedback(RevealSetting revealSetting, Revealer revealer);
  static CaptureSaveCompletionFeedback& shared();

  // The files of one save, in the saver's order: those that still exist are revealed together.
  static void revealSavedFiles(const QList<QUrl>& urls) { shared().reveal(urls); }
  void reveal(const QList<QUrl>& urls) const;

 private:
  RevealSetting m_revealSetting;
  Revealer m_revealer;
};
