#include "markup/views/recent_capture_preview_markup.h"

#include "capture/screenshot/screenshot_flow_support.h"
#include "history_windows/recent_capture_preview_content.h"
#include "markup/markup_image_export.h"
#include "markup/views/screenshot_markup_editor_view.h"
#include "notifications/notification_helper.h"

#include <QFileInfo>

namespace RecentCapturePreviewMarkup {

namespace {

QString editedScreenshotNotSavedBody(const QString& path, int errorNumber) {
  return QStringLiteral("The edited screenshot %1 was not saved: %2.")
      .arg(QFileInfo(path).fileName(), ScreenshotFlow::writeFailureReason(errorNumber));
}

}  // namespace

void install() {
  RecentCaptureScreenshotEditing editing;
  editing.makeEditor = [](const RecentCaptureScreenshotEditing::EditorHost& host, QWidget* parent) -> QWidget* {
    ScreenshotMarkupEditorView::Host editorHost;
    editorHost.canSaveInPlace = host.canSaveInPlace;
    editorHost.onSave = host.onSave;
    editorHost.onSaveCopy = host.onSaveCopy;
    editorHost.onCancel = host.onCancel;
    return new ScreenshotMarkupEditorView(host.image, host.accent, std::move(editorHost), parent);
  };
  editing.knowsImageType = [](const QString& extension) { return imageTypeForExtension(extension).has_value(); };
  editing.editedCopyPath = [](const QString& path) { return editedCopyURL(path); };
  editing.writeImage = [](const QImage& image, const QString& path, bool inPlace,
                          const QString& original, int* errorNumber) -> std::optional<QString> {
    QString written;
    if (!writeImage(image, path, inPlace ? ImageWriteTarget::inPlace : ImageWriteTarget::newCopy, &written,
                    errorNumber, original))
      return std::nullopt;
    return written;
  };
  editing.reportWriteFailure = [](const QString& path, int errorNumber) {
    NotificationHelper::shared().showNotification(QStringLiteral("Edited Screenshot Not Saved"),
                                                  editedScreenshotNotSavedBody(path, errorNumber), true);
  };
  editing.reportFileGone = [](const QString& path) {
    NotificationHelper::shared().showNotification(
        QStringLiteral("Edited Screenshot Not Saved"),
        QStringLiteral("The edited screenshot %1 was not saved: it was moved to the Trash or is no longer there.")
            .arg(QFileInfo(path).fileName()),
        true);
  };
  editing.writeFailureReason = [](int errorNumber) { return ScreenshotFlow::writeFailureReason(errorNumber); };
  editing.inPlaceLosses = [](const QImage& image, const QString& path) { return inPlaceSaveLosses(image, path); };
  RecentCaptureScreenshotEditing::install(std::move(editing));
}

}  // namespace RecentCapturePreviewMarkup
