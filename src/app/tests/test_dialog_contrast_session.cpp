// The dialogs a settings page opens read as the pages do, in each of the seven interface themes:
// every text at 4.5:1 (7:1 under High Contrast) on their own surfaces, placeholders included; so
// does a drop-down list a page opens, on the screen as the X server shows it.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "capture_targets/views/application_chooser.h"
#include "guide/contents/views/about_uninstall_first_step_view.h"
#include "guide_windows/guide_window_contexts.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history_windows/recent_capture_delete_sheet.h"
#include "platform/desktop/widgets_alert_presenter.h"
#include "platform/desktop/widgets_file_chooser.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_output_directory_access.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QScrollArea>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeView>
#include <QHeaderView>
#include <QtTest>
#include <memory>

class DialogContrastSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    // The Support tab's page comes with the recording engines, as at start-up.
    m_hooks.prepareRecordingOutputAccess();
  }
  void cleanupTestCase() {
    if (QWidget* window = MenuBarManager::shared().settingsWindow()) window->close();
    FitProbe::settle(200);
    m_home.reset();
  }

  void theExclusionChooserReads_data() { FitProbe::addThemeRows(); }
  void theExclusionChooserReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double headerContrast = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    MenuBarManager::shared().openSettingsWindow(SettingsTab::screenshots);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QPointer<ApplicationChooser> chooser = ApplicationChooser::present(
        window, QStringLiteral("Add Application"), QStringLiteral("Choose an application to leave out of screenshots."),
        [](const std::optional<QString>&) {});
    QVERIFY(chooser);
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    FitProbe::settle(300);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    const QStringList problems = FitProbe::inspect(
        chooser, headerContrast, dir.isEmpty() ? QString() : dir + QLatin1Char('/') + theme + QStringLiteral("-chooser"), headerContrast);
    // The dialog wears the theme: High Contrast's dark surface, and a placeholder that reads on
    // the field as a title does.
    const QImage picture = chooser->grab().toImage();
    const QColor surface = picture.pixelColor(picture.width() - 4, picture.height() / 2);
    auto* search = chooser->findChild<QLineEdit*>(QStringLiteral("applicationChooserSearch"));
    QVERIFY(search);
    const QColor placeholder = search->palette().color(QPalette::PlaceholderText);
    const QColor field = search->palette().color(QPalette::Base);
    QStringList own;
    if (theme == QLatin1String("highContrast") && surface.lightness() >= 128)
      own << QStringLiteral("the dialog stays light (%1) under High Contrast").arg(surface.name());
    if (FitProbe::contrast(placeholder, field) < headerContrast)
      own << QStringLiteral("the placeholder %1 on %2 reads at %3:1")
                 .arg(placeholder.name(), field.name())
                 .arg(FitProbe::contrast(placeholder, field), 0, 'f', 2);
    // The field and the list show their edges at 3:1 on the dialog, the field also while another
    // control has the focus.
    auto* list = chooser->findChild<QAbstractItemView*>();
    QVERIFY(list);
    for (const bool focusOnList : {false, true}) {
      if (focusOnList) list->setFocus(Qt::TabFocusReason);
      FitProbe::settle(100);
      const QImage now = chooser->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (QWidget* control : {static_cast<QWidget*>(search), static_cast<QWidget*>(list)}) {
        const QRect full(control->mapTo(chooser, QPoint(0, 0)), control->size());
        const QColor ground = PixelContrast::groundAround(now, full);
        const QRect leftEdge(full.left(), full.top() + 6, 2, full.height() - 12);
        if (const double edge = PixelContrast::strongestContrast(now, leftEdge, ground); edge < 3.0)
          own << QStringLiteral("the %1's edge at %2:1 on %3%4")
                     .arg(control == search ? QStringLiteral("search field") : QStringLiteral("list"))
                     .arg(edge, 0, 'f', 2)
                     .arg(ground.name(), focusOnList ? QStringLiteral(" (the list focused)") : QString());
      }
      // The placeholder as it is drawn, with no caret or focused edge beside it to stand in for it.
      if (focusOnList) {
        const QRect field(search->mapTo(chooser, QPoint(0, 0)), search->size());
        const int width = search->fontMetrics().horizontalAdvance(search->placeholderText());
        const QRect text(field.left() + 3, field.top() + 3, std::min(width + 6, field.width() - 6), field.height() - 6);
        const QColor ground = PixelContrast::dominantColour(now, text);
        if (const double shown = PixelContrast::strongestContrast(now, text, ground); shown + 0.05 < headerContrast)
          own << QStringLiteral("the placeholder as drawn at %1:1 on %2").arg(shown, 0, 'f', 2).arg(ground.name());
      }
    }
    // Down from the search reaches the first row, and the current row's name reads on its fill.
    QTRY_VERIFY(!chooser->isLoading());
    chooser->setCandidates({{QStringLiteral("org.example.Writer.desktop"), QStringLiteral("Writer"), QIcon()},
                            {QStringLiteral("org.example.Paint.desktop"), QStringLiteral("Paint"), QIcon()}});
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClick(search, Qt::Key_Down);
    if (!list->hasFocus() || list->currentIndex().row() != 0 || !chooser->selectedBundleID())
      own << QStringLiteral("Down in the search leaves the list's first row unselected");
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(0, 0));
    FitProbe::settle(100);
    const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = list->visualRect(list->model()->index(0, 0)).intersected(rows.rect());
    const QColor fill = PixelContrast::dominantColour(rows, row);
    if (const double text = PixelContrast::strongestContrast(rows, row, fill); text < headerContrast)
      own << QStringLiteral("the current row's name at %1:1 on %2").arg(text, 0, 'f', 2).arg(fill.name());
    chooser->reject();
    FitProbe::settle(100);
    const QStringList all = problems + own;
    for (const QString& problem : all) qInfo().noquote() << theme << problem;
    QVERIFY2(all.isEmpty(), qPrintable(all.join(QLatin1Char('\n'))));
  }

  // The uninstall prompt, unticked and ticked (its "Continue" enabled): every text reads, and the
  // check box's edge and tick stand out from the window at 3:1.
  void theUninstallPromptReads_data() { FitProbe::addThemeRows(); }
  void theUninstallPromptReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    auto state = std::make_shared<AboutUninstallSessionState>();
    GuideWindowController* controller = GuideWindowController::show(
        GuideWindowID::aboutUninstall, std::nullopt, std::nullopt,
        [state](GuideWindowSession& session) { session.setAboutUninstallState(state); });
    QVERIFY(controller);
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* prompt = window->findChild<AboutUninstallFirstStepView*>();
    QVERIFY(prompt);
    FitProbe::settle(300);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    QStringList problems;
    for (const bool ticked : {false, true}) {
      prompt->understandToggle()->setChecked(ticked);
      FitProbe::settle(100);
      const QString grab = dir.isEmpty() ? QString() : QStringLiteral("%1/%2-uninstall-%3").arg(dir, theme, ticked ? "ticked" : "unticked");
      for (const QString& problem : FitProbe::inspect(window, ratio, grab, ratio))
        problems << (ticked ? QStringLiteral("ticked: ") : QStringLiteral("unticked: ")) + problem;
      // The box: the indicator at the toggle's left end.
      QCheckBox* box = prompt->understandToggle();
      const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const int side = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
      const QRect indicator(box->mapTo(window, QPoint(0, (box->height() - side) / 2)), QSize(side + 2, side));
      const QColor ground = PixelContrast::groundAround(image, QRect(box->mapTo(window, QPoint(0, 0)), box->size()));
      if (const double edge = PixelContrast::strongestContrast(image, indicator, ground); edge < 3.0)
        problems << QStringLiteral("the check box's edge at %1:1 on %2").arg(edge, 0, 'f', 2).arg(ground.name());
    }
    window->close();
    FitProbe::settle(100);
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // A drop-down list of a settings page (the Support tab's update channel), opened: its edge stands
  // out from the window it covers at 3:1, its corners are its own or the window's (with or without
  // a compositing manager), and its items read at 4.5:1, 7:1 under High Contrast.
  void aDropDownListReads_data() { FitProbe::addThemeRows(); }
  void aDropDownListReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    MenuBarManager::shared().openSettingsWindow(SettingsTab::support);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    FitProbe::settle(300);
    QComboBox* channel = nullptr;
    const auto findChannel = [&] {
      for (QComboBox* combo : window->findChildren<QComboBox*>())
        if (combo->isVisibleTo(window) && combo->findText(QStringLiteral("Beta")) >= 0) channel = combo;
      return channel != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findChannel(), 5000);
    for (QWidget* w = channel->parentWidget(); w; w = w->parentWidget())
      if (auto* page = qobject_cast<QScrollArea*>(w)) page->ensureWidgetVisible(channel, 0, 40);
    FitProbe::settle(100);
    const QString problems = probePopup(theme, channel, ratio);
    if (!problems.isEmpty()) qInfo().noquote() << theme << problems;
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }

  // The red "Clear All" buttons (Keyboard Shortcuts' "Clear All Shortcuts", the exclusions' flat
  // "Clear All...") read on what the window shows under them, the window active as the user
  // meets it: the face the theme draws (for the first, the window's plain-button face, not one of
  // its own), or the card behind the flat one.
  void theClearAllButtonsRead_data() { FitProbe::addThemeRows(); }
  void theClearAllButtonsRead() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    AppSettings::shared().setAllAddedApps({QStringLiteral("org.example.Editor")});
    AppSettings::shared().setExcludedAppsFromWindowCapture({QStringLiteral("org.example.Editor")});
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    QStringList problems;
    // What the screen shows of `widget`: the window drawn as a whole (a part drawn alone can miss
    // the cards' own painting), active.
    const auto shown = [](QWidget* window, QWidget* widget) {
      window->activateWindow();
      if (!QTest::qWaitFor([window] { return window->isActiveWindow(); }, 2000)) qInfo("the window did not become active");
      FitProbe::settle(200);
      return window->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    };
    const auto faceOf = [](const QImage& image) { return PixelContrast::dominantColour(image, image.rect().adjusted(4, 4, -4, -4)); };
    const auto check = [&](const QString& name, const QImage& image) {
      const QColor face = faceOf(image);
      const double text = PixelContrast::strongestContrast(image, image.rect().adjusted(4, 4, -4, -4), face);
      qInfo().noquote() << QStringLiteral("%1: %2 at %3:1 on %4").arg(theme, name).arg(text, 0, 'f', 2).arg(face.name());
      if (text < ratio) problems << QStringLiteral("%1's text at %2:1 on %3").arg(name).arg(text, 0, 'f', 2).arg(face.name());
      return face;
    };
    for (const SettingsTab tab : {SettingsTab::hotkeys, SettingsTab::screenshots}) {
      MenuBarManager::shared().openSettingsWindow(tab);
      QWidget* window = MenuBarManager::shared().settingsWindow();
      QVERIFY(window);
      QVERIFY(QTest::qWaitForWindowExposed(window));
      const QString name = tab == SettingsTab::hotkeys ? QStringLiteral("hotkeysClearAll") : QStringLiteral("exclusionClearAllButton");
      QPushButton* clear = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((clear = window->findChild<QPushButton*>(name)) != nullptr && clear->isVisibleTo(window), 5000);
      // Scrolled to once the page has settled in the theme (it lays itself out anew).
      FitProbe::settle(300);
      for (QWidget* up = clear->parentWidget(); up; up = up->parentWidget())
        if (auto* page = qobject_cast<QScrollArea*>(up)) page->ensureWidgetVisible(clear, 0, 40);
      const QColor face = check(clear->text(), shown(window, clear));
      if (tab != SettingsTab::hotkeys) continue;
      QPushButton* plain = window->findChild<QPushButton*>(QStringLiteral("hotkeysOpenQuickActions"));
      QVERIFY(plain);
      if (const QColor others = faceOf(shown(window, plain)); ThemePaint::contrastRatio(face, others) > 1.1)
        problems << QStringLiteral("its face %1 is not the other buttons' %2").arg(face.name(), others.name());
    }
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // The folder chooser of Save Location ("Choose Folder…") wears the theme as the other dialogs
  // do: its texts, its fields' and lists' entries read at 4.5:1 (7:1 under High Contrast), and
  // Escape is Cancel.
  void theFolderChooserReads_data() { FitProbe::addThemeRows(); }
  void theFolderChooserReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    WidgetsFileChooser openPanels;
    FileChooser::install(&openPanels);
    auto restore = qScopeGuard([] { FileChooser::install(nullptr); });
    QDir(QDir::homePath()).mkpath(QStringLiteral("Videos/Holiday"));
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto chooseButton = [window]() -> QAbstractButton* {
      for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (FitProbe::plain(button->text()) == QStringLiteral("Choose Folder…") && button->isVisibleTo(window)) return button;
      return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(chooseButton(), 5000);
    chooseButton()->click();
    const auto shownDialog = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
      return static_cast<QFileDialog*>(nullptr);
    };
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = shownDialog()) != nullptr, 5000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    FitProbe::settle(400);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    QStringList problems =
        FitProbe::inspect(dialog, ratio, dir.isEmpty() ? QString() : QStringLiteral("%1/%2-folder-chooser").arg(dir, theme), ratio);
    const QImage picture = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor surface = picture.pixelColor(picture.width() - 3, picture.height() / 2);
    if (theme == QLatin1String("highContrast") && surface.lightness() >= 128)
      problems << QStringLiteral("the folder chooser stays light (%1) under High Contrast").arg(surface.name());
    // The folders it lists and the fields' entries (the folder it is in): what the labels of
    // QLabel and buttons do not cover.
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
      if (!view->isVisibleTo(dialog) || !view->model() || view->model()->rowCount(view->rootIndex()) == 0) continue;
      const QRect row = view->visualRect(view->model()->index(0, 0, view->rootIndex()));
      if (row.isEmpty()) continue;
      const QRect inWindow(view->viewport()->mapTo(dialog, row.topLeft()), row.size());
      const QRect area = inWindow.intersected(picture.rect());
      const QColor fill = PixelContrast::dominantColour(picture, area);
      if (const double text = PixelContrast::strongestContrast(picture, area, fill); text + 0.05 < ratio)
        problems << QStringLiteral("%1's first entry at %2:1 on %3")
                        .arg(QString::fromLatin1(view->metaObject()->className()))
                        .arg(text, 0, 'f', 2)
                        .arg(fill.name());
    }
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!shownDialog());
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // The folder chooser's dates show whole at its default size: the columns it hides leave their
  // room to the others, the date's included.
  void theFolderChooserShowsWholeDates() {
    WidgetsFileChooser openPanels;
    FileChooser::install(&openPanels);
    auto restore = qScopeGuard([] { FileChooser::install(nullptr); });
    FileChooserRequest request;
    request.title = QStringLiteral("Choose Folder");
    request.selection = FileChooserRequest::Selection::folder;
    QDir(QDir::homePath()).mkpath(QStringLiteral("Videos/Holiday"));
    request.directory = QDir::homePath() + QStringLiteral("/Videos");
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    request.over = window;
    FileChooser::current().choose(request, [](const QStringList&) {});
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = window->findChild<QFileDialog*>()) != nullptr && dialog->isVisible(), 5000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(details);
    QTRY_VERIFY_WITH_TIMEOUT(details->model()->rowCount(details->rootIndex()) > 0, 5000);
    FitProbe::settle(300);
    const QModelIndex date = details->model()->index(0, 3, details->rootIndex());
    const QString text = date.data().toString();
    QVERIFY(!text.isEmpty());
    // The text's width in the view's font, with the cell's own margins either side.
    const int margin = details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1;
    const int needed = details->fontMetrics().horizontalAdvance(text) + 2 * margin;
    const int has = details->header()->sectionSize(3);
    const bool shown = details->viewport()->rect().contains(details->visualRect(date).adjusted(0, 0, -1, 0).topRight());
    dialog->reject();
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY2(has >= needed && shown,
             qPrintable(QStringLiteral("\u201C%1\u201D needs %2 px, its column has %3%4")
                            .arg(text).arg(needed).arg(has).arg(shown ? "" : " and reaches past the view")));
  }

  // The folder chooser from the keyboard alone: Tab goes round every part of it (the folder it is
  // in, the folders, the name field, the buttons), not round a few of them, and Escape is Cancel.
  void theFolderChooserWorksFromTheKeyboard() {
    WidgetsFileChooser openPanels;
    FileChooser::install(&openPanels);
    auto restore = qScopeGuard([] { FileChooser::install(nullptr); });
    FileChooserRequest request;
    request.title = QStringLiteral("Choose Folder");
    request.selection = FileChooserRequest::Selection::folder;
    QDir(QDir::homePath()).mkpath(QStringLiteral("Videos/Holiday"));
    request.directory = QDir::homePath() + QStringLiteral("/Videos");
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    request.over = window;
    std::optional<QStringList> chosen;
    FileChooser::current().choose(request, [&chosen](const QStringList& paths) { chosen = paths; });
    const auto shownDialog = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
      return static_cast<QFileDialog*>(nullptr);
    };
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = shownDialog()) != nullptr, 5000);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    FitProbe::settle(200);
    QSet<QString> reached;
    for (int i = 0; i < 40; ++i) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(dialog), Qt::Key_Tab);
      if (QWidget* focused = QApplication::focusWidget()) {
        QString name = focused->objectName();
        if (auto* button = qobject_cast<QAbstractButton*>(focused); button && name.isEmpty()) name = FitProbe::plain(button->text());
        reached << name;
      }
    }
    QStringList missing;
    for (const QString& part : {QStringLiteral("lookInCombo"), QStringLiteral("treeView"), QStringLiteral("fileNameEdit"),
                                QStringLiteral("Choose"), QStringLiteral("Cancel")})
      if (!reached.contains(part)) missing << part;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("Tab never reaches %1; it goes round %2")
                                               .arg(missing.join(QStringLiteral(", ")), QStringList(reached.cbegin(), reached.cend()).join(QStringLiteral(", ")))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!shownDialog());
    QTRY_VERIFY(chosen.has_value());
    QVERIFY(chosen->isEmpty());
  }

  // The trash prompt of Recent captures shows its question and both answers whole, at its default
  // and at its smallest size, its texts readable; Cancel is what Return presses, so Return
  // moves nothing.
  void theTrashPromptFits_data() { FitProbe::addThemeRows(); }
  void theTrashPromptFits() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    const QDir folder(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
    const QString shot = folder.filePath(QStringLiteral("Screenshot 2025-03-14 at 09.21.00 %1.png").arg(theme));
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    QVERIFY(picture.save(shot));
    const std::optional<LogManager::LogEvent> event = LogManager::shared().addEvent(shot, LogManager::EventType::screenshot);
    QVERIFY(event);
    GuideWindowController* controller = GuideWindowController::show(
        GuideWindowID::captureDelete, GuideWindowPayload{GuideWindowPayload::Case::captureDelete, *event});
    QVERIFY(controller);
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* prompt = window->findChild<RecentCaptureDeleteSheet*>();
    QVERIFY(prompt);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    QStringList problems;
    for (const QSize size : {GuideWindowIDs::defaultSize(GuideWindowID::captureDelete),
                             GuideWindowIDs::minimumSize(GuideWindowID::captureDelete)}) {
      window->resize(size);
      FitProbe::settle(300);
      const QString at = QStringLiteral("%1×%2: ").arg(window->width()).arg(window->height());
      for (QWidget* part : std::initializer_list<QWidget*>{prompt->questionLabel(), prompt->cancelButton(), prompt->trashButton()}) {
        const QRect whole(part->mapTo(window, QPoint(0, 0)), part->size());
        if (!part->isVisibleTo(window) || FitProbe::visibleRect(part, window) != whole)
          problems << at + FitProbe::describe(part, part->property("text").toString()) + QStringLiteral(" is not whole in the window");
      }
      const QString grab = dir.isEmpty() ? QString() : QStringLiteral("%1/%2-trash-%3").arg(dir, theme).arg(size.height());
      for (const QString& problem : FitProbe::inspect(window, ratio, grab, ratio)) problems << at + problem;
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(QApplication::focusWidget(), prompt->cancelButton());
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QTRY_VERIFY(!GuideWindowController::windowFor(GuideWindowID::captureDelete));
    QVERIFY(QFileInfo::exists(shot));
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // The questions "Continue to uninstall" leads to: the alert reads as the prompt does.
  void theUninstallQuestionReads_data() { FitProbe::addThemeRows(); }
  void theUninstallQuestionReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    AlertRequest request;
    request.title = QStringLiteral("Are you sure?");
    request.message = QStringLiteral("This will remove Quillora, its preferences, and its support files from this computer.");
    request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Uninstall")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    request.destructiveButton = 1;
    request.style = AlertRequest::Style::critical;
    // The application's presenter, as it runs.
    WidgetsAlertPresenter alerts;
    AlertPresenter::install(&alerts);
    auto restore = qScopeGuard([] { AlertPresenter::install(nullptr); });
    std::optional<int> answer;
    AlertPresenter::current().present(request, [&answer](int button) { answer = button; });
    auto shownBox = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
      return static_cast<QMessageBox*>(nullptr);
    };
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = shownBox()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    FitProbe::settle(300);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    QStringList problems =
        FitProbe::inspect(box, ratio, dir.isEmpty() ? QString() : QStringLiteral("%1/%2-uninstall-question").arg(dir, theme), ratio);
    const QImage picture = box->grab().toImage();
    const QColor surface = picture.pixelColor(picture.width() - 4, picture.height() / 2);
    if (theme == QLatin1String("highContrast") && surface.lightness() >= 128)
      problems << QStringLiteral("the alert stays light (%1) under High Contrast").arg(surface.name());
    box->reject();
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, 0);
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;

  static QString probePopup(const QString& theme, QComboBox* combo, double ratio) {
    QStringList problems;
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    if (!QTest::qWaitForWindowExposed(popup)) return QStringLiteral("the list never showed");
    FitProbe::settle(300);
    // What the X server shows, not what the popup believes it painted: the screen around it.
    const QRect frame = popup->geometry();
    const int around = 6;
    const QRect shot = frame.adjusted(-around, -around, around, around);
    QScreen* screen = popup->screen();
    const QImage image =
        screen->grabWindow(0, shot.x() - screen->geometry().x(), shot.y() - screen->geometry().y(), shot.width(), shot.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    if (!dir.isEmpty()) image.save(QStringLiteral("%1/%2-combo-popup.png").arg(dir, theme));
    const QRect list(around, around, frame.width(), frame.height());
    // The edge, on each side, stands out from what the list covers at 3:1.
    struct Side {
      const char* name;
      QRect edge, outside;
    };
    const int mid = list.height() / 2, centre = list.width() / 2;
    for (const Side& side : {Side{"left", QRect(list.left(), list.top() + 6, 2, list.height() - 12),
                                  QRect(list.left() - 4, list.top() + mid - 2, 3, 4)},
                             Side{"right", QRect(list.right() - 1, list.top() + 6, 2, list.height() - 12),
                                  QRect(list.right() + 2, list.top() + mid - 2, 3, 4)},
                             Side{"top", QRect(list.left() + 6, list.top(), list.width() - 12, 2),
                                  QRect(list.left() + centre - 2, list.top() - 4, 4, 3)},
                             Side{"bottom", QRect(list.left() + 6, list.bottom() - 1, list.width() - 12, 2),
                                  QRect(list.left() + centre - 2, list.bottom() + 2, 4, 3)}}) {
      const QColor ground = PixelContrast::dominantColour(image, side.outside);
      if (const double edge = PixelContrast::strongestContrast(image, side.edge, ground); edge < 3.0)
        problems << QStringLiteral("its %1 edge at %2:1 on %3").arg(QLatin1String(side.name)).arg(edge, 0, 'f', 2).arg(ground.name());
    }
    // No corner shows a colour of its own (the black of a see-through window with no compositing
    // manager to show it through): each is the edge's colour, the fill's or the window's behind.
    const QColor fill = PixelContrast::dominantColour(image, list.adjusted(4, 4, -4, -4));
    const QColor edge = image.pixelColor(list.left(), list.top() + mid);
    for (const QPoint& corner : {list.topLeft(), list.topRight(), list.bottomLeft(), list.bottomRight()}) {
      const QColor pixel = image.pixelColor(corner);
      const QPoint outward(corner.x() == list.left() ? -3 : 3, corner.y() == list.top() ? -3 : 3);
      const QColor behind = image.pixelColor(corner + outward);
      int nearest = 255;
      for (const QColor& known : {fill, edge, behind}) nearest = std::min(nearest, colourDistance(pixel, known));
      if (nearest > 40)
        problems << QStringLiteral("a corner at (%1, %2) is %3 (edge %4, fill %5, behind %6)")
                        .arg(corner.x() - list.left())
                        .arg(corner.y() - list.top())
                        .arg(pixel.name(), edge.name(), fill.name(), behind.name());
    }
    // Every item reads on the list, and shows whole.
    QAbstractItemView* view = combo->view();
    for (int row = 0; row < combo->count(); ++row) {
      const QRect item = view->visualRect(view->model()->index(row, 0));
      const QRect inShot(view->viewport()->mapTo(popup, item.topLeft()) + list.topLeft(), item.size());
      const QRect area = inShot.adjusted(2, 1, -2, -1) & list;
      const double contrast = PixelContrast::strongestContrast(image, area);
      if (contrast + 0.05 < ratio)
        problems << QStringLiteral("\"%1\" at %2:1 on %3, needs %4:1")
                        .arg(combo->itemText(row))
                        .arg(contrast, 0, 'f', 2)
                        .arg(PixelContrast::dominantColour(image, area).name())
                        .arg(ratio);
      if (view->fontMetrics().horizontalAdvance(combo->itemText(row)) > item.width())
        problems << QStringLiteral("\"%1\" cut: %2 px wide in %3")
                        .arg(combo->itemText(row))
                        .arg(view->fontMetrics().horizontalAdvance(combo->itemText(row)))
                        .arg(item.width());
    }
    // The current row is one flat fill: every line of it (the text aside) the same colour.
    if (const int current = combo->currentIndex(); current >= 0) {
      const QRect item = view->visualRect(view->model()->index(current, 0));
      const QRect row = QRect(view->viewport()->mapTo(popup, item.topLeft()) + list.topLeft(), item.size()) & list;
      QColor lightest, darkest;
      for (int y = row.top() + 1; y < row.bottom(); ++y) {
        const QColor line = PixelContrast::dominantColour(image, QRect(row.left() + 2, y, row.width() - 4, 1));
        if (!lightest.isValid() || line.lightness() > lightest.lightness()) lightest = line;
        if (!darkest.isValid() || line.lightness() < darkest.lightness()) darkest = line;
      }
      if (lightest.isValid() && FitProbe::contrast(lightest, darkest) > 1.05)
        problems << QStringLiteral("the current row shades from %1 to %2").arg(lightest.name(), darkest.name());
    }
    combo->hidePopup();
    FitProbe::settle(100);
    return problems.join(QLatin1Char('\n'));
  }

  static int colourDistance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
  }
};

QUILLORA_TEST_MAIN(DialogContrastSessionTest)
#include "test_dialog_contrast_session.moc"
