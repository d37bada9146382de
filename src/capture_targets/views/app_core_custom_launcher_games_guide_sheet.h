#pragma once

#include <QWidget>

class QLabel;

// The short guide on recording games started from a launcher, and the limits of per-window
// recording. Read-only; shown in the "Custom Launcher Games" guide window.
class AppCoreCustomLauncherGamesGuideSheet : public QWidget {
  Q_OBJECT
 public:
  explicit AppCoreCustomLauncherGamesGuideSheet(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* m_heading = nullptr;
};
