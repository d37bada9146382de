#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// Where the locator looks; tests point every place at their own folders.
struct SevenZipLocatorPlaces {
  QStringList applicationFolders;  // a tool shipped with the application (libexec/quillora)
  QStringList candidateFolders;    // the usual tool folders, in order
  QString homeFolder;              // empty: the current user's home, read at each call
  QString loginShell;              // the user's login shell, asked last
  int shellTimeoutMs = 5000;       // then SIGTERM, and SIGKILL after the grace period
  int shellGraceMs = 1000;
};

// Answers which 7-Zip executable the archiver runs, if any: the custom path of the settings, a
// tool shipped with the application, the usual tool folders and ~/.local/bin (a "7zz" in any of
// them before a "7z", a "7z" before a "7za"), and last the user's login shell. Callable from any thread; on the interface thread it never waits for the shell:
// the first such call starts one background lookup and answers without it until it has ended.
class SevenZipLocator {
 public:
  static SevenZipLocator& shared();
  // libexec/quillora beside the installed executable; /usr/local/bin, /usr/bin; the login shell
  // of the user's account (else /bin/sh).
  static SevenZipLocatorPlaces standardPlaces();

  explicit SevenZipLocator(SevenZipLocatorPlaces places = standardPlaces());
  ~SevenZipLocator();  // waits for a lookup still running (bounded by its time limit)
  SevenZipLocator(const SevenZipLocator&) = delete;
  SevenZipLocator& operator=(const SevenZipLocator&) = delete;

  std::optional<QString> locateSevenZipTool();
  std::optional<QString> applicationSevenZipURL() const;
  // Blocks for at most the shell's time limit plus the grace period.
  std::optional<QString> sevenZipShellLookup() const;

  // The settings value "SevenZipExecutableCustomPath". Only an absolute path naming an
  // executable file is ever used. The source is read on the interface thread only (the settings
  // live there): by every lookup made there and by refreshCustomPath(); other threads use the
  // value it last gave.
  void setCustomPath(const QString& path);
  void setCustomPathSource(std::function<QString()> source);
  void refreshCustomPath();
  // Forgets the login shell's answer, so the next lookup asks the shell again.
  void resetSevenZipExecutableLookup();
  // For tests and shutdown: waits until no background lookup runs. True when none does.
  bool waitForBackgroundLookup(int timeoutMs);

 private:
  std::optional<QString> lookupThroughShellCache();
  QString homeFolder() const;

  const SevenZipLocatorPlaces m_places;
  mutable QMutex m_lock;
  QString m_customPath;
  std::function<QString()> m_customPathSource;
  bool m_lookupDone = false;
  std::optional<QString> m_cachedTool;
  bool m_lookupScheduled = false;
  std::unique_ptr<QThreadPool> m_pool;
};
