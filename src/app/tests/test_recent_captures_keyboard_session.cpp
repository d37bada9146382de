// Recent captures (Settings → Save Location) used from the keyboard alone, in the real settings
// window: Tab reaches the list, the arrows move a current row that shows, Delete asks to move it
// to the Trash (Escape keeps it), Shift+F10 and the Menu key open its menu, Return and Space
// preview it, and Tab goes on to the row's own buttons.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history_windows/capture_history_list_view.h"
#include "history_windows/capture_history_row_view.h"
#include "history_windows/recent_capture_preview_content.h"
#include "history_windows/recent_capture_preview_sheet.h"
#include "platform/desktop/widgets_alert_presenter.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "ui/theme/tests/fixtures/current_row_probe.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QListView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace RecentKeys {

void closeGuideWindows() {
  const auto open = GuideWindowController::openControllers();
  for (GuideWindowController* controller : open) controller->close();
  QTRY_VERIFY(GuideWindowController::openControllers().isEmpty());
}

// Keys go where the desktop sends them: to the active window.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindow* window = QGuiApplication::focusWindow();
  QVERIFY(window);
  QTest::keyClick(window, key, modifiers);
  FitProbe::settle(60);
}

// The share of the row's left and right edges (within 8 pixels) whose look changes by 3:1
// between the two pictures: a current row that shows it is the current one.
double edgeChange(const QImage& a, const QImage& b, const QRect& row) {
  int hits = 0, total = 0;
  for (int y = row.top() + row.height() / 4; y <= row.bottom() - row.height() / 4; ++y) {
    for (const bool right : {false, true}) {
      ++total;
      for (int in = 0; in < 8; ++in) {
        const int x = right ? row.right() - in : row.left() + in;
        if (FitProbe::contrast(QColor(a.pixel(x, y)), QColor(b.pixel(x, y))) >= 3.0) {
          ++hits;
          break;
        }
      }
    }
  }
  return total ? double(hits) / total : 0;
}

}  // namespace RecentKeys

class RecentCapturesKeyboardSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    m_hooks.prepareRecordingOutputAccess();
    QCursor::setPos(3800, 1060);  // a hovered row would take the live row away from the focus
    const QDir folder(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
    for (int i = 1; i <= 3; ++i) {
      const QString shot = folder.filePath(QStringLiteral("Screenshot 2025-03-14 at 09.2%1.00.png").arg(i));
      QImage picture(320, 200, QImage::Format_RGB32);
      picture.fill(QColor::fromHsv(i * 90, 200, 200));
      QVERIFY(picture.save(shot));
      QVERIFY(LogManager::shared().addEvent(shot, LogManager::EventType::screenshot));
      m_files << shot;
    }
  }
  void cleanupTestCase() {
    RecentKeys::closeGuideWindows();
    if (QWidget* window = MenuBarManager::shared().settingsWindow()) window->close();
    FitProbe::settle(200);
    m_home.reset();
  }

  void theListIsUsedFromTheKeyboard() {
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* captures = window->findChild<CaptureHistoryListView*>();
    QVERIFY(captures);
    QListView* list = captures->listView();
    QTRY_COMPARE(list->model()->rowCount(), 3);
    FitProbe::settle(250);
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();

    for (int i = 0; i < 200 && QApplication::focusWidget() != list; ++i) RecentKeys::press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
    list->scrollTo(list->model()->index(0, 0));
    FitProbe::settle(100);

    // Down moves the current row, Up back; the current row shows it while the list has the keyboard.
    const int first = list->currentIndex().row();
    RecentKeys::press(Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), first + 1);
    RecentKeys::press(Qt::Key_Up);
    QCOMPARE(list->currentIndex().row(), first);
    RecentKeys::press(Qt::Key_Down);
    const int row = list->currentIndex().row();
    QCOMPARE(row, first + 1);
    const QRect rowRect = list->visualRect(list->currentIndex());
    const QImage current = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    list->clearFocus();
    FitProbe::settle(60);
    const QImage notCurrent = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    list->setFocus(Qt::TabFocusReason);
    FitProbe::settle(60);
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty()) {
      current.save(dir + QStringLiteral("/recent-current.png"));
      notCurrent.save(dir + QStringLiteral("/recent-not-current.png"));
    }
    QVERIFY2(RecentKeys::edgeChange(current, notCurrent, rowRect) >= 0.9,
             qPrintable(QStringLiteral("the current row does not show (%1% of its edges change)")
                            .arg(int(RecentKeys::edgeChange(current, notCurrent, rowRect) * 100))));
    const QString name = QFileInfo(m_files.at(2 - row)).fileName();  // newest first
    QCOMPARE(captures->liveRow()->rowData().displayName, name);

    // Delete asks; Escape keeps the file and gives the keyboard back to the list.
    RecentKeys::press(Qt::Key_Delete);
    QTRY_VERIFY(GuideWindowController::windowFor(GuideWindowID::captureDelete));
    QWidget* prompt = GuideWindowController::windowFor(GuideWindowID::captureDelete);
    QTRY_VERIFY(prompt->isActiveWindow());
    RecentKeys::press(Qt::Key_Escape);
    QTRY_VERIFY(!GuideWindowController::windowFor(GuideWindowID::captureDelete));
    for (const QString& file : std::as_const(m_files)) QVERIFY(QFileInfo::exists(file));
    QTRY_VERIFY(window->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), list);
    // Return there is Cancel too: the prompt opens on it, never on the destructive answer.
    RecentKeys::press(Qt::Key_Delete);
    QTRY_VERIFY(GuideWindowController::windowFor(GuideWindowID::captureDelete));
    QTRY_VERIFY(GuideWindowController::windowFor(GuideWindowID::captureDelete)->isActiveWindow());
    FitProbe::settle(100);
    RecentKeys::press(Qt::Key_Return);
    QTRY_VERIFY(!GuideWindowController::windowFor(GuideWindowID::captureDelete));
    for (const QString& file : std::as_const(m_files)) QVERIFY(QFileInfo::exists(file));
    QTRY_VERIFY(window->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), list);

    // Shift+F10 and the Menu key open the row's menu; Escape closes it.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                         std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
      RecentKeys::press(key, modifiers);
      QTRY_COMPARE(QApplication::activePopupWidget(), captures->liveRow()->moreMenu());
      RecentKeys::press(Qt::Key_Escape);
      QTRY_VERIFY(!QApplication::activePopupWidget());
      QCOMPARE(QApplication::focusWidget(), list);
    }

    // Return and Space preview the current row; Escape closes the preview, but not while its
    // screenshot is in the markup editor.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
      RecentKeys::press(key);
      QTRY_VERIFY(GuideWindowController::windowFor(GuideWindowID::capturePreview));
      QWidget* preview = GuideWindowController::windowFor(GuideWindowID::capturePreview);
      QTRY_VERIFY(preview->isActiveWindow());
      auto* sheet = preview->findChild<RecentCapturePreviewSheet*>();
      QVERIFY(sheet);
      if (key == Qt::Key_Return) {
        sheet->content()->setEditingScreenshot(true);
        QTRY_VERIFY(sheet->content()->isEditingScreenshot());
        RecentKeys::press(Qt::Key_Escape);
        FitProbe::settle(200);
        QVERIFY(GuideWindowController::windowFor(GuideWindowID::capturePreview));
        sheet->content()->setEditingScreenshot(false);
        QTRY_VERIFY(!sheet->content()->isEditingScreenshot());
        preview->activateWindow();
        QTRY_VERIFY(preview->isActiveWindow());
      }
      RecentKeys::press(Qt::Key_Escape);
      QTRY_VERIFY(!GuideWindowController::windowFor(GuideWindowID::capturePreview));
      window->activateWindow();
      QTRY_VERIFY(window->isActiveWindow());
      list->setFocus(Qt::TabFocusReason);
    }

    // Tab goes on to the current row's buttons.
    QList<QWidget*> reached;
    for (int i = 0; i < 3; ++i) {
      RecentKeys::press(Qt::Key_Tab);
      reached << QApplication::focusWidget();
    }
    const QList<QWidget*> buttons{captures->liveRow()->previewButton(), captures->liveRow()->trashButton(),
                                  captures->liveRow()->moreButton()};
    QCOMPARE(reached, buttons);
    QCOMPARE(captures->liveRow()->rowData().displayName, name);
  }

  // The page follows the current row: each row the arrows reach shows whole in the page, not
  // only in the list (whose top alone the page brought into view when the list took the keyboard).
  void theCurrentRowStaysInSight() {
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* captures = window->findChild<CaptureHistoryListView*>();
    QVERIFY(captures);
    QListView* list = captures->listView();
    QTRY_COMPARE(list->model()->rowCount(), 3);
    QScrollArea* page = nullptr;
    for (QWidget* w = list->parentWidget(); w && !page; w = w->parentWidget()) page = qobject_cast<QScrollArea*>(w);
    QVERIFY(page);
    page->verticalScrollBar()->setValue(0);
    list->scrollTo(list->model()->index(0, 0));
    FitProbe::settle(100);
    // In from the search field above it, as Tab comes.
    QLineEdit* search = nullptr;
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
      if (field->isVisibleTo(window) && captures->parentWidget()->isAncestorOf(field)) search = field;
    QVERIFY(search);
    search->setFocus(Qt::TabFocusReason);
    FitProbe::settle(60);
    for (int i = 0; i < 5 && QApplication::focusWidget() != list; ++i) RecentKeys::press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
    for (int step = 0; step < 2; ++step) {
      RecentKeys::press(Qt::Key_Down);
      FitProbe::settle(60);
      const QRect row = list->visualRect(list->currentIndex());
      const QRect inPage(list->viewport()->mapTo(page->viewport(), row.topLeft()), row.size());
      QVERIFY2(page->viewport()->rect().contains(inPage),
               qPrintable(QStringLiteral("row %1 at %2..%3 in a page showing 0..%4")
                              .arg(list->currentIndex().row())
                              .arg(inPage.top())
                              .arg(inPage.bottom())
                              .arg(page->viewport()->height())));
    }
  }

  // The current row's outline lies round what the row shows, never over it: no pixel of a row's
  // thumbnail, texts or buttons changes when it becomes the current one.
  void theOutlineLeavesTheRowWhole_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("modern") << QStringLiteral("modern");
    QTest::newRow("highContrast") << QStringLiteral("highContrast");
  }
  void theOutlineLeavesTheRowWhole() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* captures = window->findChild<CaptureHistoryListView*>();
    QVERIFY(captures);
    QListView* list = captures->listView();
    QTRY_COMPARE(list->model()->rowCount(), 3);
    list->scrollTo(list->model()->index(1, 0));
    FitProbe::settle(250);
    const CurrentRowProbe::Covered c = CurrentRowProbe::coveredWhenCurrent(list, 1, [] { FitProbe::settle(120); });
    QVERIFY2(c.marked > 0, "the current row does not show");
    QVERIFY2(c.changed == 0, qPrintable(CurrentRowProbe::describe(c)));
  }

  // Each line of every row (the kind in its accent, the name, the date and the size) reads on the
  // list at 4.5:1, 7:1 under High Contrast, as its pixels show it.
  void theRowTextsRead_data() { FitProbe::addThemeRows(); }
  void theRowTextsRead() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* captures = window->findChild<CaptureHistoryListView*>();
    QVERIFY(captures);
    QListView* list = captures->listView();
    QTRY_COMPARE(list->model()->rowCount(), 3);
    FitProbe::settle(250);
    const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    static const char* const kLines[] = {"kind", "name", "date", "size"};
    QStringList problems;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const QRect place = list->visualRect(list->model()->index(row, 0));
      if (!shown.rect().contains(place)) continue;
      const QRect widget = captures->liveRow() && captures->liveRow()->isVisible()
                               ? QRect(captures->liveRow()->mapTo(list->viewport(), QPoint(0, 0)), captures->liveRow()->size())
                               : QRect();
      // The live row is the same drawing in a widget of its own: read where it lies.
      const QRectF local = widget.intersects(place) ? QRectF(widget) : QRectF(place).adjusted(8, 0, -8, 0);
      const QFont font = widget.intersects(place) ? captures->liveRow()->font() : list->font();
      const QRectF text = CaptureHistoryRowLayout::textRect(local);
      const QColor ground = PixelContrast::dominantColour(shown, text.toAlignedRect());
      const QList<QRectF> lines = CaptureHistoryRowPainter::lineRects(text, font);
      for (qsizetype i = 0; i < lines.size(); ++i)
        if (const double contrast = PixelContrast::strongestContrast(shown, lines.at(i).toAlignedRect(), ground); contrast < ratio)
          problems << QStringLiteral("row %1's %2 at %3:1 on %4").arg(row).arg(QLatin1String(kLines[i])).arg(contrast, 0, 'f', 2).arg(ground.name());
    }
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // The row's menu opened from the keyboard (the desktop's Shift+F10) wears the theme: its
  // ground on the same side of mid-grey as the list's, in every theme.
  void theRowMenuTakesTheTheme_data() { FitProbe::addThemeRows(); }
  void theRowMenuTakesTheTheme() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* captures = window->findChild<CaptureHistoryListView*>();
    QVERIFY(captures);
    QListView* list = captures->listView();
    QTRY_COMPARE(list->model()->rowCount(), 3);
    FitProbe::settle(250);
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(0, 0));
    FitProbe::settle(60);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("shift+F10")});
    QMenu* menu = captures->liveRow()->moreMenu();
    QTRY_COMPARE(QApplication::activePopupWidget(), menu);
    FitProbe::settle(120);
    const QImage shown = menu->grab().toImage();
    const QImage behind = list->viewport()->grab().toImage();
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty()) {
      shown.save(dir + QStringLiteral("/%1-recent-menu.png").arg(theme));
      window->grab().save(dir + QStringLiteral("/%1-recent-window.png").arg(theme));
    }
    RecentKeys::press(Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    const QColor ground = shown.pixelColor(shown.width() - 4, shown.height() / 2);
    // The list's own ground: the commonest colour of its viewport's right margin.
    QHash<QRgb, int> counts;
    for (int y = 0; y < behind.height(); ++y) ++counts[behind.pixel(behind.width() - 3, y)];
    const QRgb listGround = std::max_element(counts.cbegin(), counts.cend()).key();
    const bool menuDark = ground.lightness() < 128, listDark = QColor(listGround).lightness() < 128;
    QVERIFY2(menuDark == listDark, qPrintable(QStringLiteral("menu %1 on a list of %2").arg(ground.name(), QColor(listGround).name())));
  }

  // An alert asked for from Settings belongs to it: transient for its window and centred over it,
  // on its display, not on the display the pointer is on. Escape answers Cancel.
  void anAlertOpensOverTheWindowThatAskedForIt() {
    WidgetsAlertPresenter alerts;
    AlertPresenter::install(&alerts);
    auto restore = qScopeGuard([] { AlertPresenter::install(nullptr); });
    QVERIFY(QGuiApplication::screens().size() >= 2);
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect first = QGuiApplication::screens().first()->geometry();
    window->move(first.topLeft() + QPoint(60, 60));
    QTRY_VERIFY(first.contains(window->frameGeometry().center()));
    SessionTools::output(QStringLiteral("/usr/bin/xdotool"), {"mousemove", "2880", "540"});
    QTRY_VERIFY(!first.contains(QCursor::pos()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* clear = window->findChild<QAbstractButton*>(QStringLiteral("recentCapturesClearAll"));
    QVERIFY(clear);
    QTRY_VERIFY(clear->isVisible());
    clear->setFocus(Qt::TabFocusReason);
    RecentKeys::press(Qt::Key_Return);
    const auto shownBox = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
      return static_cast<QMessageBox*>(nullptr);
    };
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = shownBox()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    FitProbe::settle(300);
    const QString transient = SessionTools::output(
        QStringLiteral("/usr/bin/xprop"), {"-id", QString::number(box->winId()), "WM_TRANSIENT_FOR"});
    const QString own = QStringLiteral("0x%1").arg(window->winId(), 0, 16);
    QVERIFY2(transient.trimmed().endsWith(own), qPrintable(transient.trimmed() + QStringLiteral(", Settings is ") + own));
    const QHash<QString, int> boxFrame = SessionTools::windowGeometry(QString::number(box->winId()));
    const QHash<QString, int> settingsFrame = SessionTools::windowGeometry(QString::number(window->winId()));
    const QPoint centre(boxFrame.value("X") + boxFrame.value("WIDTH") / 2, boxFrame.value("Y") + boxFrame.value("HEIGHT") / 2);
    const QRect settings(settingsFrame.value("X"), settingsFrame.value("Y"), settingsFrame.value("WIDTH"),
                         settingsFrame.value("HEIGHT"));
    QVERIFY2(settings.contains(centre), qPrintable(QStringLiteral("the alert's centre (%1, %2) lies outside Settings (%3, %4 %5×%6)")
                                                       .arg(centre.x()).arg(centre.y())
                                                       .arg(settings.x()).arg(settings.y())
                                                       .arg(settings.width()).arg(settings.height())));
    RecentKeys::press(Qt::Key_Escape);
    QTRY_VERIFY(!shownBox());
    QTRY_COMPARE(LogManager::shared().events().size(), qsizetype(m_files.size()));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
  QStringList m_files;
};

QUILLORA_TEST_MAIN(RecentCapturesKeyboardSessionTest)
#include "test_recent_captures_keyboard_session.moc"
