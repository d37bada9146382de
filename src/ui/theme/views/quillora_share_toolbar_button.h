#pragma once

#include "ui/theme/views/themed_buttons.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <optional>

#include <QMenu>

// The sharing choices for capture files, shown as a menu under the button that asked (X11 has no
// system share picker): copy the files, copy their paths, open them in their default
// applications, and send them by email where xdg-email is installed. Only files that still exist
// when the menu opens are offered; with none left nothing is shown.
namespace QuilloraSharePickerPresenter {
QMenu* present(const QList<QUrl>& fileURLs, QWidget* anchor);
// Where xdg-email lives, when it does.
QString emailTool();
}  // namespace QuilloraSharePickerPresenter

// The "Share…" button of a preview: enabled while its file exists, named for screen readers
// after the file. Each press shows the picker once.
class QuilloraShareToolbarButton : public GlassyButton {
  Q_OBJECT
 public:
  explicit QuilloraShareToolbarButton(const std::optional<QUrl>& fileURL = {},
                                      const std::optional<QString>& accessibilityName = {}, QWidget* parent = nullptr);
  void setFileURL(const std::optional<QUrl>& fileURL);
  void setAccessibilityName(const std::optional<QString>& name);

  // Empty without a file or when it no longer exists; tested afresh each time.
  QList<QUrl> shareableFileURLs() const;
  bool presentSharePicker() const { return m_presentSharePicker; }
  QMenu* sharePicker() const { return m_picker; }

 protected:
  bool event(QEvent* event) override;

 private:
  void refreshEnabled();
  void requestPicker();

  std::optional<QUrl> m_fileURL;
  bool m_presentSharePicker = false;
  QPointer<QMenu> m_picker;
};
