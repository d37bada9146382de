#include "capture_targets/views/application_chooser.h"

#include "capture_targets/installed_application_index.h"
#include "platform/capture/x11_window_list.h"
#include "platform/desktop/running_applications.h"
#include "ui/windows/views/window_stays_on_top.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QSet>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int kChooserBundleIDRole = Qt::UserRole + 1;

}  // namespace

ApplicationChooser::ApplicationChooser(const QString& title, const QString& message, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ApplicationChooser"));
  setWindowTitle(title);
  resize(460, 520);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);
  m_message = new QLabel(message, this);
  m_message->setTextFormat(Qt::PlainText);
  m_message->setWordWrap(true);
  column->addWidget(m_message);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("applicationChooserSearch"));
  m_search->setPlaceholderText(tr("Search applications"));
  m_search->setClearButtonEnabled(true);
  column->addWidget(m_search);
  m_search->installEventFilter(this);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("applicationChooserList"));
  m_list->setIconSize(QSize(24, 24));
  m_list->setUniformItemSizes(true);
  column->addWidget(m_list, 1);
  m_state = new QLabel(this);
  m_state->setTextFormat(Qt::PlainText);
  m_state->setAlignment(Qt::AlignCenter);
  column->addWidget(m_state);
  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  column->addWidget(m_buttons);

  connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
    if (selectedBundleID()) accept();
  });
  connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
  // A click makes the row current before it selects it: OK follows the selection, which comes last.
  connect(m_list, &QListWidget::currentItemChanged, this, [this] { updateOkButton(); });
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { updateOkButton(); });
  connect(m_list, &QListWidget::itemActivated, this, [this] {
    if (selectedBundleID()) accept();
  });
  rebuild();
}

ApplicationChooser* ApplicationChooser::present(QWidget* parent, const QString& title, const QString& message,
                                                Completion done) {
  auto* chooser = new ApplicationChooser(title, message, parent ? parent->window() : nullptr);
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  if (parent) chooser->setWindowModality(Qt::WindowModal);
  auto completion = std::make_shared<Completion>(std::move(done));
  connect(chooser, &QDialog::finished, chooser, [chooser, completion](int result) {
    if (!*completion) return;
    const Completion call = std::exchange(*completion, Completion());
    call(result == QDialog::Accepted ? chooser->selectedBundleID() : std::nullopt);
  });
  chooser->loadCandidates();
  keepAbovePinnedWindows(chooser);
  chooser->open();
  chooser->m_search->setFocus(Qt::OtherFocusReason);
  return chooser;
}

QList<ApplicationChooser::Candidate> ApplicationChooser::installedCandidates(const QList<DesktopEntry>& entries) {
  QList<Candidate> apps;
  for (const DesktopEntry& entry : entries) {
    if (entry.type != QLatin1String("Application") || entry.noDisplay || entry.id.isEmpty()) continue;
    const QString name = entry.displayName();
    apps << Candidate{entry.id, name.isEmpty() ? entry.id : name, entry.icon};
  }
  return apps;
}

QList<ApplicationChooser::Candidate> ApplicationChooser::readCandidates() {
  InstalledApplicationIndex::shared().refresh();
  QList<Candidate> apps;
  QSet<QString> seen;
  for (const RunningApplication& app : X11WindowList::read().applications) {
    const QString id = app.bundleIdentifier.value_or(QString());
    if (id.isEmpty() || id == RunningApplications::kOwnBundleIdentifier || seen.contains(id)) continue;
    if (app.activationPolicy != RunningApplication::ActivationPolicy::regular) continue;
    seen.insert(id);
    apps << Candidate{id, app.localizedName.isEmpty() ? id : app.localizedName, app.iconName};
  }
  for (const Candidate& installed : installedCandidates(InstalledApplicationIndex::shared().entries())) {
    if (seen.contains(installed.bundleID)) continue;
    seen.insert(installed.bundleID);
    apps << installed;
  }
  // The one order of application lists (names only: no icon is made here).
  std::stable_sort(apps.begin(), apps.end(), [](const Candidate& a, const Candidate& b) {
    return AppInfo::isOrderedBefore(AppInfo{a.bundleID, a.name, QIcon()}, AppInfo{b.bundleID, b.name, QIcon()});
  });
  return apps;
}

QList<AppInfo> ApplicationChooser::withIcons(const QList<Candidate>& candidates) {
  QList<AppInfo> apps;
  apps.reserve(candidates.size());
  for (const Candidate& candidate : candidates)
    apps << AppInfo{candidate.bundleID, candidate.name, AppInfo::iconNamed(candidate.iconName)};
  return apps;
}

void ApplicationChooser::loadCandidates() {
  m_loading = true;
  rebuild();
  QPointer<ApplicationChooser> self(this);
  QThreadPool::globalInstance()->start([self] {
    const QList<Candidate> candidates = readCandidates();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, candidates] {
          if (!self) return;
          self->m_loading = false;
          self->setCandidates(withIcons(candidates));
          emit self->candidatesLoaded();
        },
        Qt::QueuedConnection);
  });
}

void ApplicationChooser::setCandidates(const QList<AppInfo>& candidates) {
  m_candidates = candidates;
  rebuild();
}

void ApplicationChooser::rebuild() {
  const std::optional<QString> selected = selectedBundleID();
  m_list->clear();
  const QString query = m_search->text().trimmed();
  for (const AppInfo& app : m_candidates) {
    if (!query.isEmpty() && !app.name.contains(query, Qt::CaseInsensitive) &&
        !app.bundleID.contains(query, Qt::CaseInsensitive))
      continue;
    auto* item = new QListWidgetItem(app.icon, app.name, m_list);
    item->setData(kChooserBundleIDRole, app.bundleID);
    item->setToolTip(app.bundleID);
    if (selected == app.bundleID) m_list->setCurrentItem(item);
  }
  if (m_loading && m_candidates.isEmpty()) m_state->setText(tr("Looking for applications…"));
  else if (m_list->count() == 0) m_state->setText(m_candidates.isEmpty() ? tr("No applications found.") : tr("No applications match your search."));
  else m_state->clear();
  m_state->setVisible(!m_state->text().isEmpty());
  updateOkButton();
}

QStringList ApplicationChooser::shownBundleIDs() const {
  QStringList ids;
  for (int row = 0; row < m_list->count(); ++row) ids << m_list->item(row)->data(kChooserBundleIDRole).toString();
  return ids;
}

std::optional<QString> ApplicationChooser::selectedBundleID() const {
  const QListWidgetItem* item = m_list->currentItem();
  if (!item || !item->isSelected()) return std::nullopt;
  const QString id = item->data(kChooserBundleIDRole).toString();
  if (id.isEmpty()) return std::nullopt;
  return id;
}

bool ApplicationChooser::selectBundleID(const QString& bundleID) {
  for (int row = 0; row < m_list->count(); ++row) {
    if (m_list->item(row)->data(kChooserBundleIDRole).toString() != bundleID) continue;
    m_list->setCurrentRow(row);
    return true;
  }
  return false;
}

bool ApplicationChooser::eventFilter(QObject* watched, QEvent* event) {
  // Down from the search goes on into what it found, as in any search over a list.
  if (watched == m_search && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
      !(static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) && m_list->count() > 0) {
    m_list->setFocus(Qt::TabFocusReason);
    m_list->setCurrentRow(0);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ApplicationChooser::updateOkButton() { m_buttons->button(QDialogButtonBox::Ok)->setEnabled(selectedBundleID().has_value()); }
