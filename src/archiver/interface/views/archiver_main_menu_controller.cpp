#include "archiver/interface/views/archiver_main_menu_controller.h"

#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_split_file_support.h"
#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_options.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/views/archiver_options_window.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPixmap>
#include <QVariantMap>

namespace archiver_menu_detail {

ArchiverApplicationCommands& archiverCommands() {
  static ArchiverApplicationCommands commands;
  return commands;
}

QString purposeText(ArchiverMode mode) {
  return mode == ArchiverMode::create ? QStringLiteral("create") : QStringLiteral("extract");
}

std::optional<ArchiverMode> purposeFromText(const QString& text) {
  if (text == QLatin1String("create")) return ArchiverMode::create;
  if (text == QLatin1String("extract")) return ArchiverMode::extract;
  return std::nullopt;
}

// Sends an editing command to the widget with the keyboard focus, when it has one of that name.
void forwardEditCommand(const char* slot) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return;
  const QByteArray signature = QByteArray(slot) + "()";
  if (focus->metaObject()->indexOfMethod(signature.constData()) < 0) return;
  QMetaObject::invokeMethod(focus, slot);
}

QIcon formatIcon(ArchiveFormat format) {
  static const char* names[] = {"ZIP", "7Z", "TAR"};
  const QString path = QStringLiteral(":/archiver/ArchiverFormat.%1.svg").arg(QLatin1String(names[int(format)]));
  if (QFile::exists(path)) {
    QIcon icon(path);
    if (!icon.pixmap(18, 18).isNull()) return icon;
  }
  const QImage symbol = menuSymbolImage(format);
  return symbol.isNull() ? QIcon() : QIcon(QPixmap::fromImage(symbol));
}

}  // namespace archiver_menu_detail

using namespace archiver_menu_detail;

// --- The menu target ------------------------------------------------------------------------------

void ArchiverMenuTarget::rebuild() {
  ArchiverMainMenuController& controller = ArchiverMainMenuController::shared();
  if (controller.archiverMenu()) controller.rebuildArchiverMenu();
}

void ArchiverMenuTarget::openSettings(QAction*) {
  if (archiverCommands().openSettings) archiverCommands().openSettings();
}

void ArchiverMenuTarget::createArchive(QAction*) {
  if (store) store->chooseItemsToArchive();
}

void ArchiverMenuTarget::extractArchive(QAction*) {
  if (store) store->chooseArchivesToExtract();
}

void ArchiverMenuTarget::combineSplitFiles(QAction*) {
  if (store) store->chooseSplitPartsToCombine();
}

void ArchiverMenuTarget::closeWindow(QAction*) {
  if (window) window->close();
}

void ArchiverMenuTarget::selectFormat(QAction* sender) {
  if (!store || !sender) return;
  const auto format = fromRawValue<ArchiveFormat>(sender->data().toString());
  if (!format) return;
  store->setFormat(*format);
  rebuild();
}

void ArchiverMenuTarget::selectCompressionLevel(QAction* sender) {
  if (!store || !sender) return;
  const auto level = fromRawValue<ArchiveCompressionLevel>(sender->data().toString());
  if (!level) return;
  store->setCompressionLevel(*level);
  rebuild();
}

void ArchiverMenuTarget::toggleEncryption(QAction*) {
  if (!store) return;
  store->setEncryptionEnabledPromptingIfNeeded(!store->createSession().encryptionEnabled());
  rebuild();
}

void ArchiverMenuTarget::setEncryptionPassword(QAction*) {
  if (store) store->promptForPassword();
}

void ArchiverMenuTarget::selectVolumeSplit(QAction* sender) {
  if (!store || !sender) return;
  const auto preset = fromRawValue<ArchiverVolumeSplitPreset>(sender->data().toString());
  if (!preset) return;
  store->setVolumeSplitPreset(*preset);
  rebuild();
}

void ArchiverMenuTarget::selectDestination(QAction* sender) {
  if (!store || !sender || sender->data().typeId() != QMetaType::QVariantMap) return;
  const QVariantMap entry = sender->data().toMap();
  const QString id = entry.value(QStringLiteral("destinationID")).toString();
  const auto purpose = purposeFromText(entry.value(QStringLiteral("purpose")).toString());
  if (id.isEmpty() || !purpose) return;
  ArchiverDestinationStore& destinations = store->destinationStore();
  for (const ArchiverDestination& destination : destinations.destinations()) {
    if (destination.id != id) continue;
    destinations.select(destination, *purpose);
    rebuild();
    return;
  }
}

void ArchiverMenuTarget::addDestination(QAction* sender) {
  const auto purpose = sender ? purposeFromText(sender->data().toString()) : std::nullopt;
  if (!purpose) return;
  if (store) store->chooseCustomDestination(*purpose);
  rebuild();
}

void ArchiverMenuTarget::selectNamingMode(QAction* sender) {
  if (!store || !sender) return;
  const auto mode = fromRawValue<ArchiverNamingMode>(sender->data().toString());
  if (!mode) return;
  store->setNamingMode(*mode);
  rebuild();
}

void ArchiverMenuTarget::setCustomArchiveName(QAction*) {
  if (!store) return;
  store->promptForBaseName();
  rebuild();
}

void ArchiverMenuTarget::presentCompletionOptions(QAction*) {
  if (store) ArchiverOptionsWindowController::present(ArchiverOptionsPanelID::completion, *store);
}

void ArchiverMenuTarget::cleanTemporaryDirectories(QAction*) { ArchiverStore::cleanArchiverTemporaryDirectories(); }

void ArchiverMenuTarget::toggleReplaceExistingFiles(QAction*) {
  if (!store) return;
  store->setReplaceExistingFiles(!store->replaceExistingFiles());
  rebuild();
}

void ArchiverMenuTarget::toggleDeleteSourcesAfterCreate(QAction*) {
  if (!store) return;
  store->setDeleteSourcesAfterCreate(!store->deleteSourcesAfterCreate());
  rebuild();
}

void ArchiverMenuTarget::toggleDeleteArchiveAfterExtract(QAction*) {
  if (!store) return;
  store->setDeleteArchiveAfterExtract(!store->deleteArchiveAfterExtract());
  rebuild();
}

void ArchiverMenuTarget::toggleTestArchiveAfterCreate(QAction*) {
  if (!store) return;
  store->setTestArchiveAfterCreate(!store->testArchiveAfterCreate());
  rebuild();
}

void ArchiverMenuTarget::toggleStoreSymlinksAsLinks(QAction*) {
  if (!store) return;
  store->setStoreSymlinksAsLinks(!store->storeSymlinksAsLinks());
  rebuild();
}

// --- The controller -------------------------------------------------------------------------------

ArchiverMainMenuController& ArchiverMainMenuController::shared() {
  static auto* controller = new ArchiverMainMenuController;
  return *controller;
}

ArchiverMainMenuController::ArchiverMainMenuController() : m_menuTarget(new ArchiverMenuTarget(this)) {}

void ArchiverMainMenuController::setApplicationCommands(ArchiverApplicationCommands commands) {
  archiverCommands() = std::move(commands);
}

const ArchiverApplicationCommands& ArchiverMainMenuController::applicationCommands() { return archiverCommands(); }

void ArchiverMainMenuController::activate(ArchiverStore& store, QWidget* window) {
  if (m_menuBar && m_window == window) {
    // The bar shown stays (one of its menus may be open); its options follow the store.
    m_store = &store;
    m_menuTarget->store = &store;
    rebuildArchiverMenu();
    return;
  }
  if (m_menuBar) deactivate();
  m_store = &store;
  m_window = window;
  m_menuTarget->store = &store;
  m_menuTarget->window = window;
  QMenuBar* bar = buildMenuBar();
  m_menuBar = bar;
  if (auto* host = dynamic_cast<ArchiverMenuBarHost*>(window)) host->showArchiverMenuBar(bar);
}

void ArchiverMainMenuController::deactivate() {
  if (m_menuBar) {
    QMenuBar* bar = m_menuBar;
    m_menuBar = nullptr;
    if (auto* host = dynamic_cast<ArchiverMenuBarHost*>(m_window.data())) host->showArchiverMenuBar(nullptr);
    else bar->deleteLater();
  }
  m_store = nullptr;
  m_window = nullptr;
  m_menuTarget->store = nullptr;
  m_menuTarget->window = nullptr;
}

QMenu* ArchiverMainMenuController::archiverMenu() const {
  return m_archiverMenuItem ? m_archiverMenuItem->menu() : nullptr;
}

QMenuBar* ArchiverMainMenuController::buildMenuBar() {
  auto* bar = new QMenuBar;
  bar->setObjectName(QStringLiteral("archiverMenuBar"));
  // Always in the window, under its title bar, even where the desktop offers a global menu.
  bar->setNativeMenuBar(false);
  ArchiverMenuTarget* target = m_menuTarget;
  QPointer<ArchiverMenuTarget> weakTarget(target);
  auto add = [weakTarget](QMenu* menu, const QString& title, void (ArchiverMenuTarget::*action)(QAction*),
                          const QKeySequence& keys = {}) {
    QAction* item = menu->addAction(title);
    item->setShortcut(keys);
    QObject::connect(item, &QAction::triggered, item, [weakTarget, item, action] {
      if (weakTarget) (weakTarget->*action)(item);
    });
    return item;
  };
  // Items that act on the focused widget or the window rather than on the archiver.
  auto addCommand = [](QMenu* menu, const QString& title, std::function<void()> run, const QKeySequence& keys = {}) {
    QAction* item = menu->addAction(title);
    item->setShortcut(keys);
    QObject::connect(item, &QAction::triggered, item, [run] { run(); });
    return item;
  };
  QPointer<QWidget> window = m_window;

  QMenu* application = bar->addMenu(QStringLiteral("Quillora"));
  add(application, QStringLiteral("Settings…"), &ArchiverMenuTarget::openSettings, QKeySequence(QStringLiteral("Ctrl+,")));
  application->addSeparator();
  addCommand(application, QStringLiteral("Quit Quillora"), [] {
    if (archiverCommands().quit) archiverCommands().quit();
  }, QKeySequence(QStringLiteral("Ctrl+Q")));

  QMenu* file = bar->addMenu(QStringLiteral("File"));
  add(file, QStringLiteral("Create Archive…"), &ArchiverMenuTarget::createArchive, QKeySequence(QStringLiteral("Ctrl+N")));
  add(file, QStringLiteral("Extract Archive…"), &ArchiverMenuTarget::extractArchive,
      QKeySequence(QStringLiteral("Ctrl+Shift+E")));
  add(file, QStringLiteral("Combine Split Files…"), &ArchiverMenuTarget::combineSplitFiles);
  file->addSeparator();
  add(file, QStringLiteral("Close Window"), &ArchiverMenuTarget::closeWindow, QKeySequence(QStringLiteral("Ctrl+W")));

  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  addCommand(edit, QStringLiteral("Undo"), [] { forwardEditCommand("undo"); }, QKeySequence(QStringLiteral("Ctrl+Z")));
  addCommand(edit, QStringLiteral("Redo"), [] { forwardEditCommand("redo"); }, QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
  edit->addSeparator();
  addCommand(edit, QStringLiteral("Cut"), [] { forwardEditCommand("cut"); }, QKeySequence(QStringLiteral("Ctrl+X")));
  addCommand(edit, QStringLiteral("Copy"), [] { forwardEditCommand("copy"); }, QKeySequence(QStringLiteral("Ctrl+C")));
  addCommand(edit, QStringLiteral("Paste"), [] { forwardEditCommand("paste"); }, QKeySequence(QStringLiteral("Ctrl+V")));
  addCommand(edit, QStringLiteral("Select All"), [] { forwardEditCommand("selectAll"); },
             QKeySequence(QStringLiteral("Ctrl+A")));

  QMenu* view = bar->addMenu(QStringLiteral("View"));
  addCommand(view, QStringLiteral("Enter Full Screen"), [window] {
    if (!window) return;
    if (window->isFullScreen()) window->showNormal();
    else window->showFullScreen();
  }, QKeySequence(QStringLiteral("F11")));

  auto* archiver = new QMenu(QStringLiteral("Archiver"), bar);
  archiver->setObjectName(QStringLiteral("Archiver"));
  m_archiverMenuItem = bar->addMenu(archiver);
  // Rebuilt each time it opens, so changes made elsewhere show.
  connect(archiver, &QMenu::aboutToShow, this, [this, archiver] {
    if (archiverMenu() == archiver) rebuildArchiverMenu();
  });

  QMenu* windowMenu = bar->addMenu(QStringLiteral("Window"));
  addCommand(windowMenu, QStringLiteral("Minimize"), [window] {
    if (window) window->showMinimized();
  }, QKeySequence(QStringLiteral("Ctrl+M")));
  addCommand(windowMenu, QStringLiteral("Maximize"), [window] {
    if (!window) return;
    if (window->isMaximized()) window->showNormal();
    else window->showMaximized();
  });
  windowMenu->addSeparator();
  addCommand(windowMenu, QStringLiteral("Raise All Windows"), [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && !top->isMinimized() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
        top->raise();
  });

  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  addCommand(help, QStringLiteral("Quillora Help"), [] {
    if (archiverCommands().showHelp) archiverCommands().showHelp();
  }, QKeySequence(QStringLiteral("F1")));

  rebuildArchiverMenu();
  return bar;
}

void ArchiverMainMenuController::rebuildArchiverMenu() {
  QMenu* menu = archiverMenu();
  if (!m_store || !menu) return;
  ArchiverStore& store = *m_store;
  const CreateSession& session = store.createSession();
  // The submenus of the last build go later: one of their items may be the one that asked.
  for (QMenu* old : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
    old->setParent(nullptr);
    old->deleteLater();
  }
  menu->clear();
  QPointer<ArchiverMenuTarget> weakTarget(m_menuTarget);
  auto leaf = [weakTarget](QMenu* parent, const QString& title, void (ArchiverMenuTarget::*action)(QAction*),
                           const QVariant& data = {}, std::optional<bool> checked = std::nullopt, bool enabled = true) {
    QAction* item = parent->addAction(title);
    item->setData(data);
    if (checked) {
      item->setCheckable(true);
      item->setChecked(*checked);
    }
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, item, [weakTarget, item, action] {
      if (weakTarget) (weakTarget->*action)(item);
    });
    return item;
  };
  auto submenu = [menu](const QString& title) {
    QMenu* sub = menu->addMenu(title);
    return sub;
  };

  QMenu* formats = submenu(QStringLiteral("Archive Format"));
  m_formatMenuItem = formats->menuAction();
  struct FormatRow { ArchiveFormat format; const char* title; const char* tip; };
  for (const FormatRow& row : {FormatRow{ArchiveFormat::zip, "ZIP", "ZIP archive format"},
                               FormatRow{ArchiveFormat::sevenZip, "7Z", "7-Zip archive format"},
                               FormatRow{ArchiveFormat::tar, "TAR", "TAR archive format"}}) {
    QAction* item = leaf(formats, QString::fromLatin1(row.title), &ArchiverMenuTarget::selectFormat,
                         rawValue(row.format), session.format() == row.format);
    item->setToolTip(QString::fromLatin1(row.tip));
    item->setIcon(formatIcon(row.format));
  }
  formats->setToolTipsVisible(true);

  QMenu* compression = submenu(QStringLiteral("Compression"));
  struct LevelRow { ArchiveCompressionLevel level; const char* title; const char* tip; };
  for (const LevelRow& row : {LevelRow{ArchiveCompressionLevel::none, "None", "None — store only (fastest, largest)"},
                              LevelRow{ArchiveCompressionLevel::low, "Low", "Low — light compression"},
                              LevelRow{ArchiveCompressionLevel::medium, "Medium", "Medium — balanced size and speed"},
                              LevelRow{ArchiveCompressionLevel::high, "High", "High — smaller archives (slower)"}}) {
    QAction* item = leaf(compression, QString::fromLatin1(row.title), &ArchiverMenuTarget::selectCompressionLevel,
                         rawValue(row.level), session.compressionLevel() == row.level);
    item->setToolTip(QString::fromUtf8(row.tip));
  }
  compression->setToolTipsVisible(true);

  const bool tar = session.format() == ArchiveFormat::tar;
  if (tar) {
    m_encryptionMenuItem = nullptr;
  } else {
    QMenu* encryption = submenu(QStringLiteral("Encryption"));
    m_encryptionMenuItem = encryption->menuAction();
    leaf(encryption, QStringLiteral("Encrypt Archives"), &ArchiverMenuTarget::toggleEncryption, {},
         session.encryptionEnabled());
    leaf(encryption, QStringLiteral("Set Password…"), &ArchiverMenuTarget::setEncryptionPassword);
  }

  QMenu* split = submenu(QStringLiteral("Split Archives"));
  struct SplitRow { ArchiverVolumeSplitPreset preset; const char* title; };
  for (const SplitRow& row : {SplitRow{ArchiverVolumeSplitPreset::none, "Don't Split"},
                              SplitRow{ArchiverVolumeSplitPreset::mb100, "100 MB Volumes"},
                              SplitRow{ArchiverVolumeSplitPreset::mb650, "650 MB Volumes (CD)"},
                              SplitRow{ArchiverVolumeSplitPreset::dvd4700, "4.7 GB Volumes (DVD)"},
                              SplitRow{ArchiverVolumeSplitPreset::custom, "Custom Size…"}})
    leaf(split, QString::fromUtf8(row.title), &ArchiverMenuTarget::selectVolumeSplit, rawValue(row.preset),
         store.volumeSplitPreset() == row.preset, !tar);

  menu->addSeparator();
  QMenu* createOptions = submenu(QStringLiteral("Create Options"));
  leaf(createOptions, QStringLiteral("Test Archive After Creating"), &ArchiverMenuTarget::toggleTestArchiveAfterCreate,
       {}, store.testArchiveAfterCreate());
  leaf(createOptions, QStringLiteral("Move Sources to Trash After Creating"),
       &ArchiverMenuTarget::toggleDeleteSourcesAfterCreate, {}, store.deleteSourcesAfterCreate());
  leaf(createOptions, QStringLiteral("Store Symbolic Links as Links"), &ArchiverMenuTarget::toggleStoreSymlinksAsLinks,
       {}, store.storeSymlinksAsLinks(), session.format() == ArchiveFormat::zip);
  QMenu* extractOptions = submenu(QStringLiteral("Extraction Options"));
  leaf(extractOptions, QStringLiteral("Replace Existing Files"), &ArchiverMenuTarget::toggleReplaceExistingFiles, {},
       store.replaceExistingFiles());
  leaf(extractOptions, QStringLiteral("Move Archive to Trash After Extracting"),
       &ArchiverMenuTarget::toggleDeleteArchiveAfterExtract, {}, store.deleteArchiveAfterExtract());

  menu->addSeparator();
  QMenu* archiveDestination = submenu(QStringLiteral("Archive Destination"));
  m_archiveDestinationMenuItem = archiveDestination->menuAction();
  fillDestinationMenu(archiveDestination, ArchiverMode::create);
  QMenu* extractDestination = submenu(QStringLiteral("Extraction Destination"));
  m_extractDestinationMenuItem = extractDestination->menuAction();
  fillDestinationMenu(extractDestination, ArchiverMode::extract);
  QMenu* naming = submenu(QStringLiteral("Archive Naming"));
  m_namingMenuItem = naming->menuAction();
  leaf(naming, QStringLiteral("Use First Item Name"), &ArchiverMenuTarget::selectNamingMode,
       rawValue(ArchiverNamingMode::firstItem), store.namingMode() == ArchiverNamingMode::firstItem);
  leaf(naming, QStringLiteral("Custom Name"), &ArchiverMenuTarget::selectNamingMode, rawValue(ArchiverNamingMode::custom),
       store.namingMode() == ArchiverNamingMode::custom);
  naming->addSeparator();
  leaf(naming, QStringLiteral("Custom Name…"), &ArchiverMenuTarget::setCustomArchiveName);

  menu->addSeparator();
  leaf(menu, QStringLiteral("Completion Options…"), &ArchiverMenuTarget::presentCompletionOptions);
  leaf(menu, QStringLiteral("Clean Temporary Directories"), &ArchiverMenuTarget::cleanTemporaryDirectories);
}

void ArchiverMainMenuController::fillDestinationMenu(QMenu* menu, ArchiverMode purpose) {
  if (!m_store) return;
  ArchiverDestinationStore& destinations = m_store->destinationStore();
  const QString selected = purpose == ArchiverMode::create ? destinations.selectedDestinationID()
                                                           : destinations.selectedExtractDestinationID();
  QPointer<ArchiverMenuTarget> weakTarget(m_menuTarget);
  for (const ArchiverDestination& destination : destinations.destinations()) {
    QAction* item = menu->addAction(destination.label);
    item->setData(QVariantMap{{QStringLiteral("destinationID"), destination.id},
                              {QStringLiteral("purpose"), purposeText(purpose)}});
    item->setCheckable(true);
    item->setChecked(destination.id == selected);
    connect(item, &QAction::triggered, item, [weakTarget, item] {
      if (weakTarget) weakTarget->selectDestination(item);
    });
  }
  menu->addSeparator();
  QAction* add = menu->addAction(QStringLiteral("Add Location…"));
  add->setData(purposeText(purpose));
  connect(add, &QAction::triggered, add, [weakTarget, add] {
    if (weakTarget) weakTarget->addDestination(add);
  });
}
