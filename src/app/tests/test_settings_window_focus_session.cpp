// The settings window driven by the keyboard alone, in each of the seven interface themes: on
// every tab, Tab reaches the controls in the order a reader meets them, and each control it
// reaches shows that it has the focus: an outline around its rectangle that stands out at 3:1
// from how the same pixels look without the focus, and that leaves what the control shows (its
// text, its box, its mark) as it was.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "settings_window/guide_sections/recording_engine_guide_section.h"
#include "settings_window/window/settings_window_view.h"
#include "ui/controls/views/collapsible_professional_section.h"
#include "ui/theme/views/themed_focus_ring.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QHash>
#include <QSet>
#include <QScrollArea>
#include <QtTest>
#include <functional>
#include <memory>

namespace FocusTest {

QString describe(const QWidget* w) {
  QString text;
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
  if (text.isEmpty()) text = w->accessibleName();
  return QStringLiteral("%1 \"%2\" (%3)").arg(QString::fromLatin1(w->metaObject()->className()), text.left(40), w->objectName());
}

// The scrolled page `w` lies on, if any.
QWidget* pageOf(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* scroll = qobject_cast<const QScrollArea*>(p)) return scroll->widget();
  return nullptr;
}

// Along the middle half of each side of `rect`, the share of lines out of it that meet a pixel
// changed by 3:1 between the two pictures within `depth` pixels outside the edge: an outline,
// which may follow a rounded or round control away from the corners. A side at the picture's
// edge has no room for one and counts as drawn.
struct Outline {
  double top = 0, bottom = 0, left = 0, right = 0;
  double weakest() const { return std::min({top, bottom, left, right}); }
};

Outline outlineBetween(const QImage& focused, const QImage& unfocused, const QRect& rect, int depth = 8) {
  auto changed = [&](int x, int y) {
    if (!focused.rect().contains(x, y)) return false;
    return FitProbe::contrast(QColor(focused.pixel(x, y)), QColor(unfocused.pixel(x, y))) >= 3.0;
  };
  auto side = [&](bool horizontal, bool far) {
    const int length = horizontal ? rect.width() : rect.height();
    const int from = (horizontal ? rect.left() : rect.top()) + length / 4;
    const int to = (horizontal ? rect.right() : rect.bottom()) - length / 4;
    const int edge = horizontal ? (far ? rect.bottom() + 1 : rect.top() - 1) : (far ? rect.right() + 1 : rect.left() - 1);
    if (edge < 0 || edge >= (horizontal ? focused.height() : focused.width())) return 1.0;
    int hits = 0, total = 0;
    for (int along = from; along <= to; ++along, ++total) {
      for (int out = 0; out < depth; ++out) {
        const int across = far ? edge + out : edge - out;
        if (horizontal ? changed(along, across) : changed(across, along)) {
          ++hits;
          break;
        }
      }
    }
    return total > 0 ? double(hits) / total : 1.0;
  };
  return {side(true, false), side(true, true), side(false, false), side(false, true)};
}

// What the focus changes of the control's own ink: the pixels inside `rect` that stand out at 3:1
// from the control's commonest colour in the unfocused picture (its text, its box, its mark),
// counted where the focused picture shows another shade there (2:1 apart: a control's own
// focused tint behind its text changes its smoothed edges a little, a ring over it far more). The corners are left out (a rounded control
// shows its surroundings there, which the ring may follow), and a text field's caret may change
// one or two columns; anything more covers what the control shows.
struct InkChange {
  int ink = 0;
  int changed = 0;
  int columns = 0;
};

InkChange inkChangeBetween(const QImage& focused, const QImage& unfocused, const QRect& rect, double radius) {
  QHash<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[unfocused.pixel(x, y)];
  QRgb ground = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), ground = it.key();
  InkChange change;
  QSet<int> columns;
  // Outside the control's rounded body, by a pixel for the smoothing of its edge.
  const double r = std::min({radius + 1.5, rect.width() / 2.0, rect.height() / 2.0});
  auto inCorner = [&](int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    const double cx = std::clamp(px, rect.left() + r, rect.right() + 1 - r);
    const double cy = std::clamp(py, rect.top() + r, rect.bottom() + 1 - r);
    return std::hypot(px - cx, py - cy) > r - 2.5;
  };
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (inCorner(x, y)) continue;
      const QRgb plain = unfocused.pixel(x, y);
      if (FitProbe::contrast(QColor(plain), QColor(ground)) < 3.0) continue;
      ++change.ink;
      const QRgb shown = focused.pixel(x, y);
      if (FitProbe::contrast(QColor(plain), QColor(shown)) >= 2.0) {
        ++change.changed;
        columns.insert(x);
      }
    }
  }
  change.columns = int(columns.size());
  return change;
}

// Whether `b`, reached by Tab right after `a`, comes before it for a reader of the page: higher
// up in the same column, or to its left on the same line.
bool readsBefore(const QRect& b, const QRect& a) {
  const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
  if (sameLine) return b.right() <= a.left();
  const bool above = b.bottom() <= a.top();
  const bool sameColumn = b.left() < a.right() && a.left() < b.right();
  return above && (sameColumn || b.right() <= a.left());
}

QString grabPrefix(const QString& theme, const QString& what) {
  const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
  if (dir.isEmpty()) return {};
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + theme + QLatin1Char('-') + what;
}

}  // namespace FocusTest

class SettingsWindowFocusSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    m_hooks.prepareRecordingOutputAccess();
    // The pointer stays off the window: a hovered control would change between the pictures.
    QCursor::setPos(3800, 1060);
  }
  void cleanupTestCase() {
    if (QWidget* window = MenuBarManager::shared().settingsWindow()) window->close();
    FitProbe::settle(200);
    m_home.reset();
  }

  void tabReachesEveryControlInReadingOrderAndShowsItsFocus_data() {
    FitProbe::addThemeRows();
  }
  void tabReachesEveryControlInReadingOrderAndShowsItsFocus() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    MenuBarManager::shared().openSettingsWindow(SettingsTab::screenshots);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QStringList problems;

    for (const auto& [tab, name] : FitProbe::windowTabs()) {
      MenuBarManager::shared().openSettingsWindow(tab);
      FitProbe::settle(250);
      if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
      QList<QWidget*> reached;
      QWidget* previousOnPage = nullptr;
      int pageStops = 0;
      for (int press = 0; press < 120; ++press) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        FitProbe::settle(40);
        QWidget* w = QApplication::focusWidget();
        if (!w || w->window() != window) {
          problems << QStringLiteral("%1 tab: Tab press %2 left the window").arg(name).arg(press);
          break;
        }
        if (reached.contains(w)) break;  // round the whole window once
        reached << w;

        QWidget* page = FocusTest::pageOf(w);
        if (page) {
          ++pageStops;
          const QRect here(w->mapTo(page, QPoint(0, 0)), w->size());
          if (previousOnPage && FocusTest::pageOf(previousOnPage) == page) {
            const QRect before(previousOnPage->mapTo(page, QPoint(0, 0)), previousOnPage->size());
            if (FocusTest::readsBefore(here, before))
              problems << QStringLiteral("%1 tab: Tab goes back from %2 to %3")
                              .arg(name, FocusTest::describe(previousOnPage), FocusTest::describe(w));
          }
          previousOnPage = w;
        }

        const QRect visible = FitProbe::visibleRect(w, window);
        const QRect full(w->mapTo(window, QPoint(0, 0)), w->size());
        if (visible != full || full.width() < 8 || full.height() < 8) {
          if (visible.isEmpty()) problems << QStringLiteral("%1 tab: %2 has the focus out of sight").arg(name, FocusTest::describe(w));
          continue;
        }
        const QImage focusedPicture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        w->clearFocus();
        FitProbe::settle(40);
        const QImage unfocusedPicture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        w->setFocus(Qt::TabFocusReason);
        FitProbe::settle(20);
        const FocusTest::Outline outline = FocusTest::outlineBetween(focusedPicture, unfocusedPicture, full);
        const QVariant asked = w->property(ThemedFocusRing::kRadiusProperty);
        const double radius = !asked.isValid() ? 6.0 : asked.toDouble() < 0 ? std::min(full.width(), full.height()) / 2.0
                                                                           : asked.toDouble();
        const FocusTest::InkChange ink = FocusTest::inkChangeBetween(focusedPicture, unfocusedPicture, full, radius);
        if (ink.columns > 2)
          problems << QStringLiteral("%1 tab: the focus changes %2 of %3 pixels of what %4 shows, in %5 columns")
                          .arg(name)
                          .arg(ink.changed)
                          .arg(ink.ink)
                          .arg(FocusTest::describe(w))
                          .arg(ink.columns);
        if (const QString prefix = FocusTest::grabPrefix(theme, name); !prefix.isEmpty() && ink.columns > 2) {
          focusedPicture.copy(full.adjusted(-10, -10, 10, 10)).save(prefix + QStringLiteral("-%1-ink-focused.png").arg(reached.size()));
          unfocusedPicture.copy(full.adjusted(-10, -10, 10, 10)).save(prefix + QStringLiteral("-%1-ink-plain.png").arg(reached.size()));
        }
        // A few whole windows per tab to look at.
        if (const QString prefix = FocusTest::grabPrefix(theme, name); !prefix.isEmpty() && reached.size() % 6 == 3)
          focusedPicture.save(prefix + QStringLiteral("-window-%1.png").arg(reached.size()));
        if (outline.weakest() < 0.9) {
          problems << QStringLiteral("%1 tab: %2 shows no focus outline (3:1 along %3% of the top, %4% of the "
                                     "bottom, %5% of the left, %6% of the right side)")
                          .arg(name, FocusTest::describe(w))
                          .arg(int(outline.top * 100))
                          .arg(int(outline.bottom * 100))
                          .arg(int(outline.left * 100))
                          .arg(int(outline.right * 100));
          const QString prefix = FocusTest::grabPrefix(theme, name);
          if (!prefix.isEmpty()) {
            focusedPicture.copy(full.adjusted(-10, -10, 10, 10)).save(prefix + QStringLiteral("-%1-focused.png").arg(reached.size()));
            unfocusedPicture.copy(full.adjusted(-10, -10, 10, 10)).save(prefix + QStringLiteral("-%1-plain.png").arg(reached.size()));
          }
        }
      }
      if (pageStops == 0) problems << QStringLiteral("%1 tab: Tab never reaches the page").arg(name);
    }

    for (const QString& problem : std::as_const(problems)) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + QStringLiteral(" problems:\n") +
                                            problems.join(QLatin1Char('\n'))));
  }

  // Ctrl+Tab and Ctrl+Page Down step to the next tab, Ctrl+Shift+Tab and Ctrl+Page Up back,
  // round the ends, from wherever the focus is in the window (typed by xdotool, as a user would).
  void ctrlTabAndCtrlPageKeysSwitchTabs() {
    MenuBarManager::shared().openSettingsWindow(SettingsTab::screenshots);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* view = window->findChild<SettingsWindowView*>();
    QVERIFY(view);
    QCOMPARE(view->selectedTab(), SettingsTab::screenshots);
    auto type = [](const char* keys) {
      QProcess xdotool;
      xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
      QVERIFY(xdotool.waitForFinished(10000));
      QCOMPARE(xdotool.exitCode(), 0);
    };
    type("ctrl+Tab");
    QTRY_COMPARE(view->selectedTab(), SettingsTab::recording);
    type("ctrl+Next");
    QTRY_COMPARE(view->selectedTab(), SettingsTab::saveLocation);
    type("ctrl+shift+Tab");
    QTRY_COMPARE(view->selectedTab(), SettingsTab::recording);
    type("ctrl+Prior");
    QTRY_COMPARE(view->selectedTab(), SettingsTab::screenshots);
    type("ctrl+Prior");  // round the start to the last tab
    QTRY_VERIFY(view->selectedTab() != SettingsTab::screenshots);
    type("ctrl+Tab");
    QTRY_COMPARE(view->selectedTab(), SettingsTab::screenshots);
  }


  // A row that shows or hides a section opens and closes from the keyboard as from a click:
  // Tab to it, then Return, or Space (typed by xdotool into the window).
  void disclosureRowsOpenFromTheKeyboard_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("keys");
    const struct {
      SettingsTab tab;
      const char* header;
    } rows[] = {{SettingsTab::notifications, "quilloraToolsSection"}, {SettingsTab::recording, "RecordingEngineGuideHeader"}};
    for (const auto& row : rows)
      for (const char* keys : {"Return", "space", "KP_Enter"})
        QTest::addRow("%s %s", row.header, keys) << int(row.tab) << QString::fromLatin1(row.header) << QString::fromLatin1(keys);
  }
  void disclosureRowsOpenFromTheKeyboard() {
    QFETCH(int, tab);
    QFETCH(QString, header);
    QFETCH(QString, keys);
    MenuBarManager::shared().openSettingsWindow(SettingsTab(tab));
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    FitProbe::settle(250);
    QAbstractButton* row = nullptr;
    std::function<bool()> expanded;
    if (auto* section = window->findChild<CollapsibleProfessionalSection*>(header)) {
      row = section->headerButton();
      expanded = [section] { return section->isExpanded(); };
    } else if (auto* guide = window->findChild<RecordingEngineGuideSection*>()) {
      row = guide->findChild<QAbstractButton*>(header);
      expanded = [guide] { return guide->isExpanded(); };
    }
    QVERIFY2(row && row->isVisible(), qPrintable(header));
    auto type = [](const QString& key) {
      QProcess xdotool;
      xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
      return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    };
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    for (int press = 0; press < 150 && QApplication::focusWidget() != row; ++press) {
      QVERIFY(type(QStringLiteral("Tab")));
      FitProbe::settle(30);
    }
    QVERIFY2(QApplication::focusWidget() == row, "Tab never reaches the row");
    const bool before = expanded();
    QVERIFY(type(keys));
    QTRY_VERIFY2(expanded() != before, qPrintable(QStringLiteral("%1 leaves the row %2").arg(keys, before ? "open" : "closed")));
    FitProbe::settle(CollapsibleProfessionalSection::kFadeMs + 100);
    QVERIFY(type(keys));
    QTRY_VERIFY2(expanded() == before, qPrintable(QStringLiteral("a second %1 leaves the row %2").arg(keys, before ? "closed" : "open")));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(row));
  }
 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(SettingsWindowFocusSessionTest)
#include "test_settings_window_focus_session.moc"
