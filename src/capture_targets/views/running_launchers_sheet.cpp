#include "capture_targets/views/running_launchers_sheet.h"

#include "capture_targets/views/application_chooser.h"
#include "guide_windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "settings/store/game_client_list.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* launcherSecondaryLabel(const QString& text, QWidget* parent, int pixelSize = 12) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  // The role, not the colour of the moment: a copy made before the sheet had its theme (or
  // before a switch) keeps an unthemed grey that reads at 3.8:1.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// One application: icon, name over identifier, and a green check when it is registered.
class RunningLauncherRow final : public QPushButton {
 public:
  RunningLauncherRow(const LauncherPickers::RunningLauncher& launcher, bool added, QWidget* parent)
      : QPushButton(parent), m_launcher(launcher), m_added(added) {
    setFlat(true);
    setObjectName(QStringLiteral("runningLauncherRow"));
    setProperty("bundleID", launcher.info.bundleID);
    setAccessibleName(launcher.info.name);
    setMinimumHeight(28 + 16);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) p.fillRect(rect(), palette().color(QPalette::Highlight).lighter(170));
    int x = 12;
    if (!m_launcher.info.icon.isNull()) {
      m_launcher.info.icon.paint(&p, QRect(x, (height() - 28) / 2, 28, 28));
      x += 28 + 12;
    }
    QFont name = font();
    p.setFont(name);
    p.setPen(palette().color(QPalette::WindowText));
    const int right = width() - 12 - (m_added ? 28 : 0);
    p.drawText(QRect(x, 8, right - x, height() / 2 - 8), Qt::AlignLeft | Qt::AlignBottom, m_launcher.info.name);
    QFont caption = font();
    caption.setPixelSize(11);
    p.setFont(caption);
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(QRect(x, height() / 2 + 2, right - x, height() / 2 - 10), Qt::AlignLeft | Qt::AlignTop,
               m_launcher.info.bundleID);
    if (m_added) {
      const QRectF badge(width() - 12 - 18, (height() - 18) / 2.0, 18, 18);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(52, 199, 89));
      p.drawEllipse(badge);
      p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF{QPointF(badge.left() + 5, badge.center().y()), QPointF(badge.left() + 8, badge.bottom() - 5),
                               QPointF(badge.right() - 4.5, badge.top() + 5)});
    }
  }

 private:
  LauncherPickers::RunningLauncher m_launcher;
  bool m_added;
};

}  // namespace

RunningLaunchersSheet::RunningLaunchersSheet(AppSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("RunningLaunchersSheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(16);
  auto* intro = launcherSecondaryLabel(tr("Select the app that starts your game (launcher or patcher)."), this, 13);
  intro->setWordWrap(true);
  column->addWidget(intro);

  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(8);
  searchRow->addWidget(launcherSecondaryLabel(QStringLiteral("⌕"), this, 16));
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("runningLaunchersSearch"));
  m_search->setPlaceholderText(tr("Search apps"));
  searchRow->addWidget(m_search, 1);
  m_clearSearch = new QToolButton(this);
  m_clearSearch->setText(QStringLiteral("✕"));
  m_clearSearch->setAutoRaise(true);
  m_clearSearch->setToolTip(tr("Clear search"));
  m_clearSearch->setAccessibleName(tr("Clear search"));
  m_clearSearch->hide();
  searchRow->addWidget(m_clearSearch);
  m_hideSystem = new QCheckBox(tr("Hide system apps"), this);
  m_hideSystem->setChecked(true);
  searchRow->addWidget(m_hideSystem);
  column->addLayout(searchRow);

  m_stack = new QStackedWidget(this);
  m_message = launcherSecondaryLabel(QString(), m_stack, 13);
  m_message->setAlignment(Qt::AlignCenter);
  m_message->setWordWrap(true);
  auto* listPage = new QWidget(m_stack);
  auto* listColumn = new QVBoxLayout(listPage);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(8);
  m_count = launcherSecondaryLabel(QString(), listPage, 11);
  m_count->setObjectName(QStringLiteral("runningLaunchersCount"));
  listColumn->addWidget(m_count);
  auto* scroll = new QScrollArea(listPage);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_rows = new QWidget(scroll);
  m_rowsLayout = new QVBoxLayout(m_rows);
  m_rowsLayout->setContentsMargins(0, 0, 0, 0);
  m_rowsLayout->setSpacing(0);
  scroll->setWidget(m_rows);
  listColumn->addWidget(scroll, 1);
  m_stack->addWidget(m_message);
  m_stack->addWidget(listPage);
  column->addWidget(m_stack, 1);

  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_clearSearch->setVisible(!text.isEmpty());
    reload();
  });
  connect(m_clearSearch, &QToolButton::clicked, m_search, &QLineEdit::clear);
  connect(m_hideSystem, &QCheckBox::toggled, this, [this] { reload(); });
  rebuild();
}

void RunningLaunchersSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_search->setFocus(Qt::OtherFocusReason);
  reload();
}

void RunningLaunchersSheet::reload() {
  // The filter answers at once over the last list; the fresh list follows from a worker.
  rebuild();
  const quint64 generation = ++m_loadGeneration;
  QPointer<RunningLaunchersSheet> self(this);
  QThreadPool::globalInstance()->start([self, generation] {
    const QList<LauncherPickers::RunningLauncher> launchers = LauncherPickers::readRunningLaunchers();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, generation, launchers] {
          if (self && self->m_loadGeneration == generation) self->setRunningLaunchers(launchers);
        },
        Qt::QueuedConnection);
  });
}

void RunningLaunchersSheet::setRunningLaunchers(const QList<LauncherPickers::RunningLauncher>& launchers) {
  m_running = launchers;
  rebuild();
}

QList<LauncherPickers::RunningLauncher> RunningLaunchersSheet::filteredApps() const {
  return LauncherPickers::filteredLaunchers(m_running, m_search->text(), m_hideSystem->isChecked());
}

QString RunningLaunchersSheet::stateText() const {
  return m_stack->currentIndex() == 0 ? m_message->text() : m_count->text();
}

void RunningLaunchersSheet::rebuild() {
  while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QList<LauncherPickers::RunningLauncher> filtered = filteredApps();
  if (m_running.isEmpty()) {
    m_message->setText(tr("No suitable running applications found."));
    m_stack->setCurrentIndex(0);
    return;
  }
  if (filtered.isEmpty()) {
    m_message->setText(QStringLiteral("No apps match your search. Try another term or turn off “Hide system apps”."));
    m_stack->setCurrentIndex(0);
    return;
  }
  m_count->setText(QString::number(filtered.size()) + (filtered.size() == 1 ? QStringLiteral(" app") : QStringLiteral(" apps")));
  for (const LauncherPickers::RunningLauncher& launcher : filtered) {
    auto* row = new RunningLauncherRow(launcher, LauncherPickers::isAlreadyAdded(m_settings, launcher.info.bundleID), m_rows);
    const QString id = launcher.info.bundleID;
    connect(row, &QPushButton::clicked, this, [this, id] { choose(id); });
    m_rowsLayout->addWidget(row);
    auto* divider = new QFrame(m_rows);
    divider->setFrameShape(QFrame::HLine);
    m_rowsLayout->addWidget(divider);
  }
  m_rowsLayout->addStretch(1);
  m_stack->setCurrentIndex(1);
}

void RunningLaunchersSheet::choose(const QString& bundleID) {
  addUserRecognizedGameLauncher(m_settings, bundleID);
  // The window goes whether or not the launcher was new.
  GuideWindowController::dismiss(GuideWindowID::runningLaunchers);
}

namespace LauncherPickers {

void presentLauncherOpenPanel(AppSettings& settings) {
  QPointer<AppSettings> target(&settings);
  ApplicationChooser::present(nullptr, QObject::tr("Select Game Launcher"),
                              QObject::tr("Choose the app that starts your game"),
                              [target](const std::optional<QString>& bundleID) {
                                // The chooser offers applications only; cancelling adds nothing.
                                if (target && bundleID && !bundleID->trimmed().isEmpty())
                                  addUserRecognizedGameLauncher(*target, *bundleID);
                              });
}

}  // namespace LauncherPickers
