#include "camera_windows/views/camera_core_overlay_open_panel.h"

#include "camera/controller/camera_core_overlay_document_controller.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

void installCameraCoreOverlayOpenPanel() {
  CameraCoreOverlayDocumentController::installOpenPanel(
      [](int limit, const QString& prompt, const QString& message, const QStringList& contentTypes,
         std::function<void(std::optional<QStringList>)> done) {
        (void)limit;  // the controller keeps only as many as fit
        auto* dialog = new QFileDialog(QApplication::activeWindow(), message);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setLabelText(QFileDialog::Accept, prompt);
        dialog->setMimeTypeFilters(contentTypes);
        // One filter for every overlay type at once, chosen first.
        QStringList filters = dialog->nameFilters();
        QStringList patterns;
        for (const QString& filter : filters) {
          const int open = filter.indexOf(QLatin1Char('('));
          const int close = filter.lastIndexOf(QLatin1Char(')'));
          if (open >= 0 && close > open) patterns << filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '));
        }
        patterns.removeDuplicates();
        filters.prepend(QStringLiteral("Overlay documents (%1)").arg(patterns.join(QLatin1Char(' '))));
        dialog->setNameFilters(filters);
        dialog->selectNameFilter(filters.first());
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done, answered](int result) {
          if (*answered) return;
          *answered = true;
          if (result == QDialog::Accepted) done(dialog->selectedFiles());
          else done(std::nullopt);
        });
        dialog->open();
      });
}
