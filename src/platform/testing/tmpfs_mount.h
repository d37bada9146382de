#pragma once

#include <QString>

// A tmpfs of a chosen size mounted over a folder for the life of the object, so that a test can
// run out of disk space on purpose: fill() takes what is left. Mounting needs root; without it
// isMounted() is false and error() says why (tests skip then).
class TmpfsMount {
 public:
  TmpfsMount(const QString& folder, qint64 bytes);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool isMounted() const { return m_mounted; }
  QString error() const { return m_error; }
  QString folder() const { return m_folder; }

  // Takes every free byte but `leave` with a hidden filler file; true once the disk is that full.
  bool fill(qint64 leave = 0);
  // Gives the filler's space back.
  void release();
  qint64 freeBytes() const;

 private:
  QString m_folder;
  QString m_error;
  bool m_mounted = false;
};
