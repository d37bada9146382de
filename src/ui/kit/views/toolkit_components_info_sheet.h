#pragma once

#include "ui/windows/toolkit_host_capability.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

// The read-only reference page of the floating toolkit's controls and the built-in tools: the
// content of the toolkit components guide window. No state, no actions; the toolkit tools section
// lists the magnifier and the screen reader only where the build offers them.
class ToolkitComponentsInfoSheet : public QWidget {
  Q_OBJECT
 public:
  struct Item {
    QString id;
    QString symbolName;
    QString title;
    QString description;
  };
  struct SectionSpec {
    QString id;
    QString title;
    QString symbolName;
    QString summary;
    QList<Item> items;
  };

  explicit ToolkitComponentsInfoSheet(QSet<ToolkitHostCapability> capabilities = ToolkitHostCapabilities::available(),
                                      QWidget* parent = nullptr);

  // Capture, selectors, utility, and the toolkit tools when that section holds any item.
  static QList<SectionSpec> sections(const QSet<ToolkitHostCapability>& capabilities);
  // Media Studio always; Magnifier with magnifierHostUI; Text to Speech with screenReaderHostUI.
  static QList<Item> toolkitToolItems(const QSet<ToolkitHostCapability>& capabilities);
};
