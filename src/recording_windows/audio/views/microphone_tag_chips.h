#pragma once

#include "recording_windows/audio/per_app_audio_microphone_tags_payload.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// One tag as a small capsule: its title on a wash of its colour, outlined in it.
class PerAppAudioMicrophoneTagCapsule : public QWidget {
  Q_OBJECT
 public:
  PerAppAudioMicrophoneTagCapsule(const QString& title, const QColor& accent, QWidget* parent = nullptr);
  QString title() const { return m_title; }
  QColor accent() const { return m_accent; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_title;
  QColor m_accent;
};

// The first `maxVisible` tags as capsules, then "+N" for the rest; nothing at all without tags.
class PerAppAudioMicrophoneTagChipStrip : public QWidget {
  Q_OBJECT
 public:
  explicit PerAppAudioMicrophoneTagChipStrip(QWidget* parent = nullptr);
  void setTags(const QList<PerAppAudioMicrophoneTagDefinition>& tags, int maxVisible);

  QList<PerAppAudioMicrophoneTagCapsule*> capsules() const { return m_capsules; }
  // "+2", or empty when every tag shows.
  QString overflowText() const;

 private:
  QList<PerAppAudioMicrophoneTagDefinition> m_tags;
  int m_maxVisible = -1;
  QHBoxLayout* m_row;
  QList<PerAppAudioMicrophoneTagCapsule*> m_capsules;
  QLabel* m_overflow;
};

// The smaller caption text the tag views use.
QFont microphoneTagCaptionFont(const QFont& base, QFont::Weight weight);
