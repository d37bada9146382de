#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class UserDefaults;

// The completion options: the sound played when an archive operation finishes and the moves to
// the Trash afterwards. Each control writes its key the moment it changes; the workflows and the
// completion sound read the keys when they need them.
class ArchiverCompletionOptionsView : public QWidget {
  Q_OBJECT
 public:
  explicit ArchiverCompletionOptionsView(UserDefaults& defaults, QWidget* parent = nullptr);

  static constexpr const char* kPlaySoundKey = "archiverPlaySoundOnComplete";
  static constexpr const char* kSoundNameKey = "archiverCompletionSoundName";
  static constexpr const char* kDeleteSourcesKey = "QuilloraArchiverDeleteSourcesAfterCreate";
  static constexpr const char* kDeleteArchiveKey = "QuilloraArchiverDeleteArchiveAfterExtract";

  QCheckBox* playSoundToggle() const { return m_playSound; }
  QComboBox* soundPicker() const { return m_sound; }
  QWidget* soundRow() const { return m_soundRow; }
  QCheckBox* deleteSourcesToggle() const { return m_deleteSources; }
  QCheckBox* deleteArchiveToggle() const { return m_deleteArchive; }

 private:
  void reload();

  UserDefaults& m_defaults;
  QCheckBox* m_playSound;
  QComboBox* m_sound;
  QWidget* m_soundRow;
  QCheckBox* m_deleteSources;
  QCheckBox* m_deleteArchive;
};
