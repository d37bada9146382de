#pragma once

#include <QStringList>
#include <QWidget>

// The "All Displays guide": where the one microphone or app audio track goes when every screen
// is recorded into a file of its own ("1 file" or "Every file"). Static: it reads no setting and
// marks no choice. Its title, the "1 file" card and the "Every file" card carry the anchors
// "intro", "oneFileMode" and "everyFileMode".
class AllDisplaysAudioGuideSheet : public QWidget {
  Q_OBJECT
 public:
  explicit AllDisplaysAudioGuideSheet(QWidget* parent = nullptr);

  // The inset column, at most 720 wide and centred.
  QWidget* column() const { return m_column; }
  static QStringList anchorIds();
  static QStringList bulletTexts();

 private:
  QWidget* m_column = nullptr;
};
