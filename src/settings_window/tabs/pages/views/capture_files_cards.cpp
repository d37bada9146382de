#include "settings_window/tabs/pages/views/capture_files_cards.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/views/screenshot_guide_panels.h"
#include "history/capture_history_item.h"
#include "history/log_manager.h"
#include "history_windows/capture_history_list_view.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/file_chooser.h"
#include "platform/foundation/folder_bookmark.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "ui/controls/views/settings_row_divider.h"
#include "ui/controls/views/settings_text.h"
#include "capture/screenshot/image_encoder_tools.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "ui/theme/views/option_group_keys.h"
#include "ui/theme/views/themed_buttons.h"
#include "history/web_capture_history_store.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace SettingsCardParts;

namespace capture_files_cards_detail {

QVBoxLayout* cardColumn(QWidget* content, int spacing) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

void setOptionSelected(SelectableOptionButton* button, bool selected) {
  button->setSelected(selected);
  button->setAccessibleDescription(selected ? QStringLiteral("On") : QStringLiteral("Off"));
}

SettingsText* wrappedText(const QString& text, SettingsTextStyle style, SettingsText::Tone tone,
                          QFont::Weight weight = QFont::Normal) {
  auto* label = new SettingsText(text, style, weight, tone);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// A centred secondary text with 24 of space above and below.
SettingsText* emptyStateText() {
  auto* text = wrappedText(QString(), SettingsTextStyle::body, SettingsText::Tone::secondary);
  text->setAlignment(Qt::AlignCenter);
  text->setContentsMargins(0, 24, 0, 24);
  return text;
}

}  // namespace capture_files_cards_detail

using namespace capture_files_cards_detail;

// The format options: one row of six when their preferred widths fit, else two rows of three.
// Chosen again at every resize.
class GridOptionRows : public QWidget {
 public:
  static constexpr int kSpacing = 10;
  explicit GridOptionRows(QWidget* parent = nullptr) : QWidget(parent) {
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kSpacing);
  }
  void setButtons(const QList<SelectableOptionButton*>& buttons) {
    m_buttons = buttons;
    place(true);
  }
  int rowCount() const { return m_singleRow ? 1 : 2; }
  // As narrow as two rows of three allow, whichever arrangement is showing: the row of six must
  // not hold the card (and its window) wider than the rows it turns into.
  QSize minimumSizeHint() const override {
    const QSize shown = QWidget::minimumSizeHint();
    int widest = 0;
    for (SelectableOptionButton* button : m_buttons) widest = std::max(widest, button->minimumSizeHint().width());
    const int perRow = std::min(3, int(m_buttons.size()));
    return {std::min(shown.width(), perRow * widest + (perRow - 1) * kSpacing), shown.height()};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const bool single = fitsOneRow(event->size().width());
    if (single != m_singleRow) {
      m_singleRow = single;
      // Not inside the layout pass that resized us.
      QTimer::singleShot(0, this, [this] { place(false); });
    }
  }

 private:
  bool fitsOneRow(int width) const {
    int needed = kSpacing * (int(m_buttons.size()) - 1);
    for (SelectableOptionButton* button : m_buttons) needed += button->sizeHint().width();
    return needed <= width;
  }
  void place(bool initial) {
    if (initial) m_singleRow = fitsOneRow(width());
    for (SelectableOptionButton* button : m_buttons) m_grid->removeWidget(button);
    const int perRow = m_singleRow ? int(m_buttons.size()) : 3;
    for (int i = 0; i < m_buttons.size(); ++i) m_grid->addWidget(m_buttons.at(i), i / perRow, i % perRow);
  }

  QGridLayout* m_grid;
  QList<SelectableOptionButton*> m_buttons;
  bool m_singleRow = true;
};

// --- File format -------------------------------------------------------------------------------

const QStringList& SettingsPopoutFileFormatCard::formats() {
  static const QStringList list{QStringLiteral("PNG"),  QStringLiteral("JPEG"), QStringLiteral("TIFF"),
                                QStringLiteral("HEIC"), QStringLiteral("AVIF"), QStringLiteral("WEBP")};
  return list;
}

SettingsPopoutFileFormatCard::SettingsPopoutFileFormatCard(AppSettings& settings, QWidget* parent)
    : ModernGroupBox(tr("File Format"), QStringLiteral("doc.fill"), colorblindAdjustedColor(SystemColors::blue()),
                     new QWidget, parent),
      m_settings(settings) {
  setObjectName(QStringLiteral("fileFormatCard"));
  setPopoutCardID(QStringLiteral("fileFormat"));
  auto* column = cardColumn(content(), 16);
  const QColor accent = colorblindAdjustedColor(SystemColors::blue());
  QList<SelectableOptionButton*> buttons;
  AppSettings* s = &settings;
  for (const QString& format : formats()) {
    SelectableOptionButton* button = optionButton(format, accent, false, [s, format, this] {
      // An unavailable format cannot be chosen, even if a click gets through.
      if (m_options.value(format)->isEnabled()) s->setScreenshotFormat(format);
    });
    button->setObjectName(QStringLiteral("fileFormatOption") + format);
    button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
    m_options.insert(format, button);
    buttons << button;
  }
  OptionGroupKeys::formGroup(buttons);
  m_rows = new GridOptionRows;
  m_rows->setButtons(buttons);
  column->addWidget(m_rows);

  auto* details = new GlassyButton(tr("Format Details"));
  details->setObjectName(QStringLiteral("fileFormatDetails"));
  details->setSymbol(QStringLiteral("info.circle.fill"));
  details->setColor(accent);
  details->setProminent(true);
  details->setCompact(false);
  connect(details, &QAbstractButton::clicked, this, [] { ScreenshotFormatGuidePanelController::shared().present(); });
  auto* trailing = new QHBoxLayout;
  trailing->addStretch(1);
  trailing->addWidget(details);
  column->addLayout(trailing);

  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId) { refresh(); });
  refresh();
}

int SettingsPopoutFileFormatCard::formatRowCount() const { return m_rows->rowCount(); }

void SettingsPopoutFileFormatCard::showEvent(QShowEvent* event) {
  ModernGroupBox::showEvent(event);
  // The encoder may have been installed or removed while the card was hidden.
  refresh();
}

void SettingsPopoutFileFormatCard::refresh() {
  const QString stored = m_settings.screenshotFormat().toUpper();
  const bool webpAvailable = locateCwebpExecutable().has_value();
  for (auto it = m_options.cbegin(); it != m_options.cend(); ++it) {
    SelectableOptionButton* button = it.value();
    const bool available = it.key() != QLatin1String("WEBP") || webpAvailable;
    button->setText(available ? it.key() : tr("WEBP (unavailable)"));
    button->setEnabled(available);
    const QString hint =
        available ? QString()
                  : tr("WebP requires the cwebp command-line tool, which is not available on this computer.");
    button->setToolTip(hint);
    button->setWhatsThis(hint);
    static_cast<QGraphicsOpacityEffect*>(button->graphicsEffect())->setOpacity(available ? 1.0 : 0.45);
    setOptionSelected(button, stored == it.key());
  }
}

// --- Save locations ----------------------------------------------------------------------------

SettingsPopoutRecordingsAndScreenshotsCard::SettingsPopoutRecordingsAndScreenshotsCard(AppSettings& settings,
                                                                                       QWidget* parent)
    : ModernGroupBox(tr("Save locations"), QStringLiteral("film.stack"), colorblindAdjustedColor(SystemColors::blue()),
                     new QWidget, parent),
      m_settings(settings) {
  setObjectName(QStringLiteral("recordingsAndScreenshotsCard"));
  setPopoutCardID(QStringLiteral("recordingsAndScreenshots"));
  auto* column = cardColumn(content(), 14);
  const QColor accent = colorblindAdjustedColor(SystemColors::blue());
  AppSettings* s = &settings;

  // Output folder.
  column->addWidget(wrappedText(tr("Recordings & screenshots"), SettingsTextStyle::headerTitle,
                                SettingsText::Tone::primary, QFont::DemiBold));
  m_subtitle = wrappedText(QString(), SettingsTextStyle::subheadline, SettingsText::Tone::secondary);
  column->addWidget(m_subtitle);
  auto* folderBlock = new QVBoxLayout;
  folderBlock->setContentsMargins(0, 4, 0, 4);
  folderBlock->setSpacing(2);
  folderBlock->addWidget(wrappedText(tr("Current folder"), SettingsTextStyle::caption, SettingsText::Tone::secondary));
  m_folder = wrappedText(QString(), SettingsTextStyle::body, SettingsText::Tone::primary);
  m_folder->setObjectName(QStringLiteral("recordingsFolderPath"));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(m_folder->font().pointSizeF());
  m_folder->setFont(mono);
  m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  folderBlock->addWidget(m_folder);
  m_inUse = wrappedText(QString(), SettingsTextStyle::caption, SettingsText::Tone::secondary);
  m_inUse->setObjectName(QStringLiteral("recordingsFolderInUse"));
  m_inUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
  folderBlock->addWidget(m_inUse);
  column->addLayout(folderBlock);

  auto* buttons = optionRow();
  auto* choose = optionButton(tr("Choose Folder…"), accent, true, [this] { chooseFolder(false); });
  choose->setObjectName(QStringLiteral("chooseRecordingsFolder"));
  // Return chooses the folder while the focus is in this card; the card shares its window with
  // others (the search field of Recent captures among them), which keep their own Return.
  new QShortcut(QKeySequence(Qt::Key_Return), this, this, [this] { chooseFolder(false); }, Qt::WidgetWithChildrenShortcut);
  m_useDefault = optionButton(QString(), accent, false, [s] { useDefaultFolder(*s); });
  m_useDefault->setObjectName(QStringLiteral("useDefaultRecordingsFolder"));
  buttons->addWidget(choose);
  buttons->addWidget(m_useDefault);
  column->addLayout(buttons);
  auto* chooseDefault = optionButton(tr("Choose Default Folder…"), accent, false, [this] { chooseFolder(true); });
  chooseDefault->setObjectName(QStringLiteral("chooseDefaultRecordingsFolder"));
  column->addWidget(chooseDefault);

  // In-app browser subfolder.
  m_browserSection = new QWidget;
  m_browserSection->setObjectName(QStringLiteral("inAppBrowserFolderSection"));
  auto* browser = cardColumn(m_browserSection, 14);
  browser->addWidget(new SettingsRowDivider);
  browser->addWidget(wrappedText(
      tr("When on, full-page PNGs and Recording Browser movies go in a Quillora Web Capture folder inside the "
         "Recordings & screenshots folder above. When off, they save directly in that folder."),
      SettingsTextStyle::subheadline, SettingsText::Tone::secondary));
  m_inFolder = optionButton(tr("Save in-app browser captures in a folder"), accent, false,
                            [s] { s->setSaveInAppBrowserCapturesInFolder(!s->saveInAppBrowserCapturesInFolder()); });
  m_inFolder->setObjectName(QStringLiteral("saveInAppBrowserCapturesInFolderOption"));
  m_inFolder->setAccessibleName(m_inFolder->text());
  browser->addWidget(m_inFolder);
  column->addWidget(m_browserSection);

  // After save.
  column->addWidget(new SettingsRowDivider);
  column->addWidget(
      wrappedText(tr("After save"), SettingsTextStyle::headerTitle, SettingsText::Tone::primary, QFont::DemiBold));
  column->addWidget(wrappedText(tr("After a screenshot, recording, in-app browser full-page capture, web recording, "
                                   "Archiver create/extract, or convert succeeds, open the file manager to the new "
                                   "file."),
                                SettingsTextStyle::subheadline, SettingsText::Tone::secondary));
  m_reveal = optionButton(tr("Reveal Saved File in File Manager"), accent, false,
                          [s] { s->setRevealCaptureInFinder(!s->revealCaptureInFinder()); });
  m_reveal->setObjectName(QStringLiteral("revealSavedFileOption"));
  m_reveal->setAccessibleName(m_reveal->text());
  column->addWidget(m_reveal);

  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId) { refresh(); });
  refresh();
}

void SettingsPopoutRecordingsAndScreenshotsCard::refresh() {
  const bool browserNetwork = m_settings.webCaptureNetworkEnabled() || m_settings.webRecordingNetworkEnabled();
  m_subtitle->setText(browserNetwork
                          ? tr("Screen recordings, window/display captures, screenshots, and in-app browser files "
                               "(full-page, element, and Recording Browser) are saved here.")
                          : tr("Screen recordings, window/display captures, and screenshots are saved here."));
  const QString shown = RecordingOutputDirectoryAccess::currentOutputDirectoryPath();
  m_folder->setText(shown);
  // The savers may have fallen back to another folder (a folder removed, or its access lost):
  // say so rather than let the shown path pass for where files go.
  const QString inUse = RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL();
  const bool differs = QDir::cleanPath(inUse) != QDir::cleanPath(shown);
  m_inUse->setText(differs ? tr("This folder can't be used now. New files are saved in %1.").arg(inUse) : QString());
  m_inUse->setVisible(differs);
  const QString defaultName = QFileInfo(QDir::cleanPath(RecordingOutputDirectoryAccess::resolveDirectoryURL())).fileName();
  m_useDefault->setText(tr("Use Default (%1)").arg(defaultName));
  m_browserSection->setVisible(browserNetwork);
  setOptionSelected(m_inFolder, m_settings.saveInAppBrowserCapturesInFolder());
  setOptionSelected(m_reveal, m_settings.revealCaptureInFinder());
}

void SettingsPopoutRecordingsAndScreenshotsCard::chooseFolder(bool preferredDefault) {
  FileChooserRequest request;
  request.selection = FileChooserRequest::Selection::folder;
  request.prompt = tr("Choose");
  request.title = preferredDefault ? tr("Choose Default Folder") : tr("Choose Folder");
  request.directory = preferredDefault ? RecordingOutputDirectoryAccess::resolveDirectoryURL()
                                       : RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL();
  // Over the settings window whatever window is active, and back to it when the panel closes.
  request.over = this;
  // The settings object lives as long as the process; the card may not.
  QPointer<AppSettings> settings(&m_settings);
  FileChooser::current().choose(request, [settings, preferredDefault](const QStringList& paths) {
    if (!settings || paths.isEmpty()) return;
    applyChosenFolder(*settings, paths.first(), preferredDefault);
  });
}

bool SettingsPopoutRecordingsAndScreenshotsCard::applyChosenFolder(AppSettings& settings, const QString& folder,
                                                                   bool preferredDefault) {
  const QFileInfo info(folder);
  QString reason;
  if (!info.exists()) reason = tr("The folder no longer exists.");
  else if (!info.isDir()) reason = tr("It is not a folder.");
  else if (const int error = FolderBookmark::writeProbeError(folder))
    reason = tr("Quillora can't create files in it (%1).").arg(qt_error_string(error));
  if (!reason.isEmpty()) {
    AlertRequest alert;
    alert.title = tr("This Folder Can't Be Used");
    alert.message = tr("“%1” can't be used to save captures. %2 Choose another folder.").arg(folder, reason);
    alert.style = AlertRequest::Style::warning;
    AlertPresenter::current().present(alert, [](int) {});
    return false;
  }
  // The access is taken before the path is stored, so the savers never see a path they may not use.
  if (preferredDefault) {
    RecordingOutputDirectoryAccess::persistPreferredDefaultBookmark(folder);
    settings.setRecordingPreferredDefaultOutputDirectoryPath(folder);
  } else {
    RecordingOutputDirectoryAccess::persistBookmark(folder);
    settings.setRecordingOutputDirectoryPath(folder);
  }
  return true;
}

void SettingsPopoutRecordingsAndScreenshotsCard::useDefaultFolder(AppSettings& settings) {
  RecordingOutputDirectoryAccess::standard().clearBookmark();
  // Stored even when no folder was chosen: the change is announced either way.
  settings.setRecordingOutputDirectoryPath(std::nullopt);
}

// --- Recent captures ---------------------------------------------------------------------------

namespace {

QString recentCapturesInfoText(bool webIncluded) {
  QString text = QCoreApplication::translate(
                     "SettingsPopoutRecentCapturesCard",
                     "Screenshots and recordings stay here until the file can’t be found anymore, is moved to the "
                     "Trash, or you use Clear All. Click Preview on any row to view and share without opening the file "
                     "manager. Use the trash button to move a file to the Trash (restore it from the file manager to "
                     "show it here again). Rename files from the row menu or in the file manager—names stay in sync "
                     "on the same disk. Clearing this list only removes history in Quillora—it does not delete files "
                     "on disk. Use Convert to save a recording as MP4 or a screenshot as another image format into "
                     "the “%1” folder.")
                     .arg(QStringLiteral("Quillora Converted"));
  if (webIncluded)
    text += QCoreApplication::translate("SettingsPopoutRecentCapturesCard",
                                        " Full-page web captures appear here with the same preview, rename, and trash "
                                        "actions.");
  return text;
}

}  // namespace

SettingsPopoutRecentCapturesCard::SettingsPopoutRecentCapturesCard(AppSettings& settings, LogManager& logManager,
                                                                   WebCaptureHistoryStore* webHistory, QWidget* parent)
    : ModernGroupBox(tr("Recent captures"), QStringLiteral("clock.arrow.circlepath"),
                     colorblindAdjustedColor(SystemColors::purple()), new QWidget, parent),
      m_settings(settings),
      m_logManager(logManager),
      m_webHistory(webHistory) {
  setObjectName(QStringLiteral("recentCapturesCard"));
  setPopoutCardID(QStringLiteral("recentCaptures"));
  auto* column = cardColumn(content(), 14);

  m_updating = new QWidget;
  m_updating->setObjectName(QStringLiteral("recentCapturesUpdating"));
  auto* updatingRow = new QHBoxLayout(m_updating);
  updatingRow->setContentsMargins(0, 0, 0, 0);
  updatingRow->setSpacing(8);
  auto* spinner = new QProgressBar;
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(16, 16);
  updatingRow->addWidget(spinner);
  updatingRow->addWidget(
      wrappedText(tr("Updating capture history…"), SettingsTextStyle::subheadline, SettingsText::Tone::secondary), 1);
  column->addWidget(m_updating);

  m_actions = new QWidget;
  m_actions->setObjectName(QStringLiteral("recentCapturesActions"));
  auto* actions = optionRow();
  m_actions->setLayout(actions);
  auto* batch = optionButton(tr("Batch convert…"), colorblindAdjustedColor(SystemColors::blue()), true,
                             [] { BatchScreenshotConverterPresenter::shared().present(); });
  batch->setObjectName(QStringLiteral("recentCapturesBatchConvert"));
  batch->setToolTip(tr("Convert multiple items from capture history in one step."));
  auto* clear = optionButton(tr("Clear All…"), colorblindAdjustedColor(SystemColors::red()), false,
                             [this] { confirmClearAll(); });
  clear->setObjectName(QStringLiteral("recentCapturesClearAll"));
  actions->addWidget(batch);
  actions->addWidget(clear);
  column->addWidget(m_actions);

  m_search = new QLineEdit;
  m_search->setObjectName(QStringLiteral("recentCapturesSearch"));
  m_search->setPlaceholderText(tr("Search…"));
  m_search->setAccessibleName(tr("Search capture history"));
  m_search->setClearButtonEnabled(true);
  column->addWidget(m_search);
  m_list = new CaptureHistoryListView(logManager, webHistory);
  m_list->setObjectName(QStringLiteral("recentCapturesList"));
  m_list->setMaximumHeight(300);
  m_list->listView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(m_list);
  m_empty = emptyStateText();
  m_empty->setObjectName(QStringLiteral("recentCapturesEmpty"));
  column->addWidget(m_empty);

  auto schedule = [this] {
    if (m_refreshPending) return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, &SettingsPopoutRecentCapturesCard::refresh);
  };
  connect(m_search, &QLineEdit::textChanged, this, [this, schedule](const QString& text) {
    m_list->setQuery(text);
    schedule();
  });
  connect(&logManager, &HistoryFileStore::eventsChanged, this, schedule);
  connect(&logManager, &HistoryFileStore::isReconcilingChanged, this, schedule);
  connect(&m_settings, &AppSettings::settingChanged, this, [schedule](SettingId id) {
    if (id == SettingId::webCaptureNetworkEnabled) schedule();
  });
  if (m_webHistory) {
    QPointer<SettingsPopoutRecentCapturesCard> self(this);
    m_webObserver = m_webHistory->addObserver([self] {
      if (self) QMetaObject::invokeMethod(self.data(), &SettingsPopoutRecentCapturesCard::refresh, Qt::QueuedConnection);
    });
  }
  refresh();
}

SettingsPopoutRecentCapturesCard::~SettingsPopoutRecentCapturesCard() {
  if (m_webHistory && m_webObserver) m_webHistory->removeObserver(m_webObserver);
}

bool SettingsPopoutRecentCapturesCard::webIncluded() const { return m_settings.webCaptureNetworkEnabled(); }

void SettingsPopoutRecentCapturesCard::showEvent(QShowEvent* event) {
  ModernGroupBox::showEvent(event);
  m_logManager.requestReconcile(false);
  if (webIncluded() && m_webHistory) m_webHistory->scheduleReconcile(false);
}

void SettingsPopoutRecentCapturesCard::refresh() {
  m_refreshPending = false;
  const bool web = webIncluded();
  setInfoPopoverText(recentCapturesInfoText(web));
  m_list->setIncludesWebCaptures(web);
  const bool anyItem = !CaptureHistoryItem::combinedHistory(m_logManager, m_webHistory, web).isEmpty();
  const bool storedRecords = !m_logManager.events().isEmpty() || (web && m_webHistory && !m_webHistory->entries().isEmpty());
  m_updating->setVisible(m_logManager.isReconcilingCaptureHistory() || (web && m_webHistory && m_webHistory->isReconciling()));
  m_actions->setVisible(anyItem);
  m_search->setVisible(anyItem);
  const bool anyShown = m_list->model()->rowCount() > 0;
  m_list->setVisible(anyItem && anyShown);
  QString empty;
  if (!anyItem)
    empty = storedRecords ? tr("No captures to show. Files in the Trash are hidden until restored.")
                          : tr("No captures in history yet.");
  else if (!anyShown)
    empty = tr("No matches.");
  m_empty->setText(empty);
  m_empty->setVisible(!empty.isEmpty());
}

void SettingsPopoutRecentCapturesCard::confirmClearAll() {
  const bool web = webIncluded() && m_webHistory;
  AlertRequest alert;
  alert.title = tr("Clear Capture History?");
  alert.message = web ? tr("Choose which history to clear. Your files stay on disk. This cannot be undone except by "
                           "taking new captures.")
                      : tr("This removes every screenshot and recording from capture history in Quillora. Your files "
                           "stay on disk. This cannot be undone except by taking new captures.");
  alert.style = AlertRequest::Style::warning;
  alert.over = this;
  if (web)
    alert.buttons = {tr("Clear Screen Capture History"), tr("Clear Web Capture History"), tr("Clear All History"),
                     tr("Cancel")};
  else
    alert.buttons = {tr("Clear Screen Capture History"), tr("Cancel")};
  const int cancel = int(alert.buttons.size()) - 1;
  alert.cancelButton = cancel;
  alert.defaultButton = cancel;
  alert.destructiveButton = 0;
  QPointer<LogManager> log(&m_logManager);
  WebCaptureHistoryStore* webHistory = m_webHistory;
  AlertPresenter::current().present(alert, [log, webHistory, web](int button) {
    const bool clearScreen = button == 0 || (web && button == 2);
    const bool clearWeb = web && (button == 1 || button == 2);
    if (clearScreen && log) log->clearAll();
    if (clearWeb && webHistory) webHistory->clearAll();
  });
}
