// The settings window driven by the keyboard alone, in each of the seven interface themes: on
// every tab, Tab reaches the controls in the order a reader meets them, and each control it
// reaches shows that it has the focus: an outline inside its rectangle that stands out at 3:1
// from how the same pixels look without the focus.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "settings_window/window/settings_window_view.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QDir>
#include <QScrollArea>
#include <QtTest>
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

// Along the middle half of each side of `rect`, the share of lines across it that meet a pixel
// changed by 3:1 between the two pictures within `depth` pixels of the edge: an outline, which
// may follow a rounded or round control away from the corners.
struct Outline {
  double top = 0, bottom = 0, left = 0, right = 0;
  double weakest() const { return std::min({top, bottom, left, right}); }
};

Outline outlineBetween(const QImage& focused, const QImage& unfocused, const QRect& rect, int depth = 8) {
  auto changed = [&](int x, int y) {
    return FitProbe::contrast(QColor(focused.pixel(x, y)), QColor(unfocused.pixel(x, y))) >= 3.0;
  };
  auto side = [&](bool horizontal, bool far) {
    const int length = horizontal ? rect.width() : rect.height();
    const int from = (horizontal ? rect.left() : rect.top()) + length / 4;
    const int to = (horizontal ? rect.right() : rect.bottom()) - length / 4;
    const int reach = std::min(depth, (horizontal ? rect.height() : rect.width()) / 2);
    int hits = 0, total = 0;
    for (int along = from; along <= to; ++along, ++total) {
      for (int in = 0; in < reach; ++in) {
        const int across = horizontal ? (far ? rect.bottom() - in : rect.top() + in) : (far ? rect.right() - in : rect.left() + in);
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
            focusedPicture.copy(full.adjusted(-6, -6, 6, 6)).save(prefix + QStringLiteral("-%1-focused.png").arg(reached.size()));
            unfocusedPicture.copy(full.adjusted(-6, -6, 6, 6)).save(prefix + QStringLiteral("-%1-plain.png").arg(reached.size()));
          }
        }
      }
      if (pageStops == 0) problems << QStringLiteral("%1 tab: Tab never reaches the page").arg(name);
    }

    for (const QString& problem : std::as_const(problems)) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + QStringLiteral(" problems:\n") +
                                            problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(SettingsWindowFocusSessionTest)
#include "test_settings_window_focus_session.moc"
