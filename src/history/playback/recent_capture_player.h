#pragma once

#include <QObject>
#include <QString>
#include <QtPlugin>

class QWidget;

// The media player under a playback session. The player and the media library it needs live in
// the playback module, loaded the first time a recording is played: a tray copy that never plays
// one never maps the media library. Main thread.
class RecentCapturePlayer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~RecentCapturePlayer() override = default;

  virtual void setSource(const QString& filePath) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void setPosition(qint64 milliseconds) = 0;
  virtual qint64 position() const = 0;
  // 0 while unknown.
  virtual qint64 duration() const = 0;
  virtual void setMuted(bool muted) = 0;
  virtual bool isMuted() const = 0;

 signals:
  void playingChanged(bool playing);
  void durationChanged(qint64 milliseconds);
  // The player stopped itself at the end of the file.
  void reachedEnd();
};

// What the playback module hands out: players, and the views that show their frames.
class RecentCapturePlaybackModule {
 public:
  virtual ~RecentCapturePlaybackModule() = default;
  virtual RecentCapturePlayer* createPlayer(QObject* parent) = 0;
  // A widget that shows the frames of the player given to showFrames(), the whole picture fitted
  // keeping its aspect; it takes no mouse clicks (they reach its parent).
  virtual QWidget* createVideoView(QWidget* parent) = 0;
  // From now on `view` shows `player`'s frames, starting with the one shown now; a null player
  // stops the updates and keeps the last frame.
  virtual void showFrames(QWidget* view, RecentCapturePlayer* player) = 0;
};

#define RecentCapturePlaybackModule_iid "app.quillora.RecentCapturePlaybackModule/1"
Q_DECLARE_INTERFACE(RecentCapturePlaybackModule, RecentCapturePlaybackModule_iid)

// The playback module as the application reaches it. The first call loads the module from beside
// the executable; when it cannot be loaded, every file plays as one that cannot be played (its
// duration stays 0) and views show nothing.
namespace RecentCapturePlayback {
RecentCapturePlayer* createPlayer(QObject* parent);
// Null without the module.
QWidget* createVideoView(QWidget* parent);
void showFrames(QWidget* view, RecentCapturePlayer* player);
// Whether the module has been loaded in this process.
bool isLoaded();
// A program that links the player itself (a test, a bench) hands it over here instead of loading
// the module; before the first use.
void useBuiltIn(RecentCapturePlaybackModule* module);
}  // namespace RecentCapturePlayback
