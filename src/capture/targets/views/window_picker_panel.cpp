#include "capture/targets/views/window_picker_panel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

WindowPickerPanelPresenter::~WindowPickerPanelPresenter() { close(); }

std::optional<quint32> WindowPickerPanelPresenter::windowID() const {
  if (!m_dialog || !m_dialog->isVisible()) return std::nullopt;
  return quint32(m_dialog->winId());
}

void WindowPickerPanelPresenter::present(const QList<PickableWindow>& windows, bool multiple, int maxCount, Done done) {
  close();
  auto* dialog = new QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(multiple ? QObject::tr("Choose Windows") : QObject::tr("Choose a Window"));
  auto* layout = new QVBoxLayout(dialog);
  auto* hint = new QLabel(multiple ? QObject::tr("Pick up to %1 windows to capture.").arg(maxCount)
                                   : QObject::tr("Pick the window to capture."),
                          dialog);
  layout->addWidget(hint);
  auto* list = new QListWidget(dialog);
  list->setObjectName(QStringLiteral("windowPickerList"));
  for (const PickableWindow& w : windows) {
    const QString text = w.ownerName.isEmpty() ? w.title : QStringLiteral("%1 — %2").arg(w.ownerName, w.title);
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, w.windowID);
    if (multiple) item->setCheckState(Qt::Unchecked);
  }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QObject::tr("Capture"));
  layout->addWidget(buttons);

  auto reported = std::make_shared<bool>(false);
  auto report = [done, reported](std::optional<QList<quint32>> ids) {
    if (*reported) return;
    *reported = true;
    done(std::move(ids));
  };
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
    QList<quint32> ids;
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      const bool chosen = multiple ? item->checkState() == Qt::Checked : item->isSelected();
      if (chosen && ids.size() < maxCount) ids.append(item->data(Qt::UserRole).toUInt());
    }
    // The picker leaves the screen before the choice is reported, so that it is never captured.
    QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
    dialog->close();
    report(ids.isEmpty() ? std::nullopt : std::optional<QList<quint32>>(ids));
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [=] { dialog->close(); });
  QObject::connect(dialog, &QDialog::finished, dialog, [=] { report(std::nullopt); });
  m_dialog = dialog;
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void WindowPickerPanelPresenter::close() {
  if (!m_dialog) return;
  QDialog* dialog = m_dialog;
  m_dialog = nullptr;
  // Closed by the controller: the controller reports, the panel must not.
  QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
  dialog->close();
}
