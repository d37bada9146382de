#include "archiver/interface/views/archiver_completion_options_view.h"

#include "archiver/interface/views/archiver_option_info_block.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/named_sound_player.h"
#include "ui/kit/views/tools_inspector_group.h"
#include "ui/kit/views/tools_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace completion_options_detail {

QWidget* completionColumn(QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  return column;
}

}  // namespace completion_options_detail

using namespace completion_options_detail;

ArchiverCompletionOptionsView::ArchiverCompletionOptionsView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_defaults(defaults) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(16);

  auto* sound = new ToolsInspectorGroup(QStringLiteral("Sound"), this);
  QWidget* soundColumn = completionColumn(sound);
  m_playSound = new QCheckBox(QStringLiteral("Play sound when finished"), soundColumn);
  soundColumn->layout()->addWidget(m_playSound);
  soundColumn->layout()->addWidget(new ArchiverOptionInfoBlock(
      QStringLiteral("Play sound when finished"),
      QStringLiteral("Plays a short system sound when an archive operation completes successfully.")));
  m_soundRow = new QWidget(soundColumn);
  auto* row = new QHBoxLayout(m_soundRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new ToolsLabel(QStringLiteral("Sound"), ToolsTextStyle::body));
  m_sound = new QComboBox(m_soundRow);
  m_sound->setAccessibleName(QStringLiteral("Completion sound"));
  m_sound->setMinimumWidth(120);
  for (const QString& name : NamedSoundPlayer::builtInNames()) m_sound->addItem(name, name);
  row->addWidget(m_sound);
  row->addStretch();
  soundColumn->layout()->addWidget(m_soundRow);
  sound->addContent(soundColumn);
  stack->addWidget(sound);

  auto* cleanup = new ToolsInspectorGroup(QStringLiteral("Cleanup"), this);
  QWidget* cleanupColumn = completionColumn(cleanup);
  m_deleteSources = new QCheckBox(QStringLiteral("Move sources to Trash after creating"), cleanupColumn);
  cleanupColumn->layout()->addWidget(m_deleteSources);
  cleanupColumn->layout()->addWidget(new ArchiverOptionInfoBlock(
      QStringLiteral("Move sources to Trash after creating"),
      QStringLiteral("After a successful archive is created, the original files and folders are moved to the Trash.")));
  m_deleteArchive = new QCheckBox(QStringLiteral("Move archive to Trash after extracting"), cleanupColumn);
  cleanupColumn->layout()->addWidget(m_deleteArchive);
  cleanupColumn->layout()->addWidget(
      new ArchiverOptionInfoBlock(QStringLiteral("Move archive to Trash after extracting"),
                                  QStringLiteral("After a successful extraction, the source archive is moved to the Trash.")));
  cleanup->addContent(cleanupColumn);
  stack->addWidget(cleanup);

  stack->addWidget(new ArchiverOptionInfoBlock(
      QStringLiteral("About these options"),
      QStringLiteral("Completion feedback applies to both create and extract operations in Archiver. Settings are "
                     "saved for future sessions. Automatic reveal in the file manager after create or extract is "
                     "controlled in Settings → Save Locations.")));
  stack->addStretch();

  reload();
  connect(m_playSound, &QCheckBox::toggled, this, [this](bool on) {
    m_defaults.set(QString::fromLatin1(kPlaySoundKey), on);
    m_soundRow->setEnabled(on);
  });
  connect(m_sound, &QComboBox::activated, this, [this](int index) {
    m_defaults.set(QString::fromLatin1(kSoundNameKey), m_sound->itemData(index).toString());
  });
  connect(m_deleteSources, &QCheckBox::toggled, this,
          [this](bool on) { m_defaults.set(QString::fromLatin1(kDeleteSourcesKey), on); });
  connect(m_deleteArchive, &QCheckBox::toggled, this,
          [this](bool on) { m_defaults.set(QString::fromLatin1(kDeleteArchiveKey), on); });
}

void ArchiverCompletionOptionsView::reload() {
  const bool play = m_defaults.boolValue(QString::fromLatin1(kPlaySoundKey)).value_or(true);
  m_playSound->setChecked(play);
  m_soundRow->setEnabled(play);
  const QString name = m_defaults.stringValue(QString::fromLatin1(kSoundNameKey)).value_or(QStringLiteral("Ping"));
  // A stored name that is not offered selects nothing.
  m_sound->setCurrentIndex(m_sound->findData(name));
  m_deleteSources->setChecked(m_defaults.boolValue(QString::fromLatin1(kDeleteSourcesKey)).value_or(false));
  m_deleteArchive->setChecked(m_defaults.boolValue(QString::fromLatin1(kDeleteArchiveKey)).value_or(false));
}
