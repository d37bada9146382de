#include "settings_window/tabs/recording/views/app_core_game_clients_manager.h"

#include "colour_vision/colour_vision_mapping.h"
#include "capture_targets/launcher_pickers.h"
#include "capture_targets/views/running_launchers_sheet.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "guide_windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/recording/game_client_rows.h"
#include "ui/theme/theme_symbol.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace game_clients_detail {

// A white symbol in a 32 × 32 circle of an adjusted colour.
class CircleSymbolButton : public QPushButton {
 public:
  CircleSymbolButton(QString symbol, double pointSize, QColor fill, const QString& help, QWidget* parent = nullptr)
      : QPushButton(parent), m_symbol(std::move(symbol)), m_pointSize(pointSize), m_fill(std::move(fill)) {
    setFixedSize(32, 32);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(help);
    setAccessibleName(help);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(QRectF(rect()));
    ThemeSymbol::paint(p, QRectF(rect()).adjusted(7, 7, -7, -7), m_symbol, m_pointSize, Qt::white);
  }

 private:
  QString m_symbol;
  double m_pointSize;
  QColor m_fill;
};

class ControllerSymbol : public QWidget {
 public:
  explicit ControllerSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(32, 32); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ThemeSymbol::paint(p, QRectF(rect()), QStringLiteral("gamecontroller"), 20, palette().color(QPalette::PlaceholderText));
  }
};

}  // namespace game_clients_detail

using namespace game_clients_detail;

GameClientEntryRowView::GameClientEntryRowView(const UserRecognizedGameClientEntry& entry, std::function<void()> onRemove,
                                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("GameClientEntryRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 8, 0, 8);
  row->setSpacing(12);
  QIcon icon;
  if (entry.bundleID && !entry.bundleID->isEmpty()) icon = LauncherPickers::appInfo(*entry.bundleID).icon;
  m_hasIcon = !icon.isNull();
  if (m_hasIcon) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("GameClientIcon"));
    image->setFixedSize(32, 32);
    image->setPixmap(icon.pixmap(32, 32));
    image->setScaledContents(true);
    row->addWidget(image);
  } else {
    row->addWidget(new ControllerSymbol(this));
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  m_name = new SettingsText(entry.displayName(), SettingsTextStyle::body, QFont::Normal, SettingsText::Tone::primary, this);
  m_name->setObjectName(QStringLiteral("GameClientName"));
  m_detail = new SettingsText(GameClientRows::detailLine(entry), SettingsTextStyle::caption, QFont::Normal,
                              SettingsText::Tone::secondary, this);
  m_detail->setObjectName(QStringLiteral("GameClientDetail"));
  m_detail->setWordWrap(true);
  m_detail->setMaximumHeight(m_detail->fontMetrics().lineSpacing() * 2 + 2);
  texts->addWidget(m_name);
  texts->addWidget(m_detail);
  row->addLayout(texts, 1);
  m_remove = new QPushButton(this);
  m_remove->setObjectName(QStringLiteral("GameClientRemove"));
  m_remove->setFlat(true);
  m_remove->setToolTip(tr("Remove"));
  m_remove->setAccessibleName(tr("Remove"));
  m_remove->setText(QStringLiteral("🗑"));
  m_remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }")
                              .arg(colorblindAdjustedColor(SystemColors::red()).name()));
  connect(m_remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] {
    if (onRemove) onRemove();
  });
  row->addWidget(m_remove);
}

QString GameClientEntryRowView::nameText() const { return m_name->text(); }
QString GameClientEntryRowView::detailText() const { return m_detail->text(); }

AppCoreGameClientsManager::AppCoreGameClientsManager(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("AppCoreGameClientsManager"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* intro = new SettingsText(tr("Add your game launcher first, then pick the game window if the launcher and game "
                                    "are separate apps. Titles Quillora already knows need no setup here."),
                                 SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, this);
  intro->setWordWrap(true);
  intro->setContentsMargins(0, -8, 0, 0);
  column->addWidget(intro);
  auto* note = new SettingsText(tr("While recording a window, your desktop may show that the window is being shared; "
                                   "see the window picker for fullscreen tips."),
                                SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary, this);
  note->setWordWrap(true);
  column->addWidget(note);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  AppSettings* s = &settings;
  m_addApplication = new CircleSymbolButton(QStringLiteral("plus"), 16, colorblindAdjustedColor(SystemColors::green()),
                                            tr("Add launcher from Applications"), this);
  m_addApplication->setObjectName(QStringLiteral("GameClientsAddFromApplications"));
  connect(m_addApplication, &QPushButton::clicked, this, [s] { LauncherPickers::presentLauncherOpenPanel(*s); });
  m_addRunning = new CircleSymbolButton(QStringLiteral("app.badge"), 14, colorblindAdjustedColor(SystemColors::blue()),
                                        tr("Add launcher from running apps"), this);
  m_addRunning->setObjectName(QStringLiteral("GameClientsAddFromRunningApps"));
  connect(m_addRunning, &QPushButton::clicked, this, [] { GuideWindowController::show(GuideWindowID::runningLaunchers); });
  m_pickWindow = new CircleSymbolButton(QStringLiteral("macwindow"), 14, colorblindAdjustedColor(SystemColors::orange()),
                                        tr("Pick game window"), this);
  m_pickWindow->setObjectName(QStringLiteral("GameClientsPickGameWindow"));
  connect(m_pickWindow, &QPushButton::clicked, this,
          [] { WindowManagerOverlayController::shared().presentGameClientRegistrationPicker([](bool) {}); });
  buttons->addWidget(m_addApplication);
  buttons->addWidget(m_addRunning);
  buttons->addWidget(m_pickWindow);
  column->addLayout(buttons);

  m_listBox = new QWidget(this);
  m_list = new QVBoxLayout(m_listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(0);
  column->addWidget(m_listBox);
  m_empty = new SettingsText(tr("No recognized game apps yet."), SettingsTextStyle::subheadline, QFont::Normal,
                             SettingsText::Tone::secondary, this);
  m_empty->setObjectName(QStringLiteral("GameClientsEmpty"));
  m_empty->setContentsMargins(0, 8, 0, 8);
  column->addWidget(m_empty);

  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    // Later: the trash button that removed an entry has returned before its row goes.
    if (id == SettingId::userRecognizedGameClients) QTimer::singleShot(0, this, [this] { rebuild(); });
  });
  rebuild();
}

int AppCoreGameClientsManager::dividerCount() const {
  int count = 0;
  for (const QFrame* line : m_listBox->findChildren<QFrame*>(QStringLiteral("GameClientDivider"), Qt::FindDirectChildrenOnly))
    if (!line->isHidden()) ++count;
  return count;
}

void AppCoreGameClientsManager::rebuild() {
  while (QLayoutItem* item = m_list->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  m_rows.clear();
  const QList<UserRecognizedGameClientEntry> entries = GameClientRows::sorted(userRecognizedGameClients(m_settings));
  AppSettings* s = &m_settings;
  for (const UserRecognizedGameClientEntry& entry : entries) {
    const QString id = entry.id;
    auto* row = new GameClientEntryRowView(entry, [s, id] { removeUserRecognizedGameClient(*s, id); }, m_listBox);
    m_list->addWidget(row);
    m_rows << row;
    if (id != entries.last().id) {
      auto* line = new QFrame(m_listBox);
      line->setObjectName(QStringLiteral("GameClientDivider"));
      line->setFrameShape(QFrame::HLine);
      m_list->addWidget(line);
    }
  }
  m_listBox->setVisible(!entries.isEmpty());
  m_empty->setVisible(entries.isEmpty());
}
