#pragma once

#include "archiver/engine/archive_format.h"

#include <QWidget>

class ArchiverCreateItemListView;
class ArchiverFormatPicker;
class ArchiverPasswordField;
class ArchiverStore;
class ArchiverSegmentedPicker;
class QCheckBox;
class QLineEdit;
class ToolsLabel;
class ToolsSymbolView;

// The first create step: the staged items, the archive's name, format, compression and the
// password protection, each written to the session or through the store as it is edited.
class ArchiverCreateOptionsStepView : public QWidget {
  Q_OBJECT
 public:
  explicit ArchiverCreateOptionsStepView(ArchiverStore& store, QWidget* parent = nullptr);

  // "1 staged item", "2 staged items", "0 staged items".
  static QString stagedItemsSummary(int count);
  static QString compressionDescription(ArchiveCompressionLevel level);
  // The status line under the two password fields: its text (empty: none shown).
  static QString passwordStatusText(const QString& password, const QString& confirmation);

  QString shownPasswordStatus() const;
  bool showsPasswordSection() const;
  bool showsMethodBlock() const;
  bool showsItemList() const;
  QLineEdit* nameField() const { return m_name; }
  QCheckBox* encryptToggle() const { return m_encrypt; }
  ArchiverPasswordField* passwordField() const { return m_password; }
  ArchiverPasswordField* confirmationField() const { return m_confirm; }
  ArchiverFormatPicker* formatPicker() const { return m_formats; }

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
  ArchiverStore& m_store;
  ToolsLabel* m_summary;
  QWidget* m_listFrame;
  ArchiverCreateItemListView* m_list;
  QLineEdit* m_name;
  ArchiverFormatPicker* m_formats;
  ArchiverSegmentedPicker* m_levels;
  ToolsLabel* m_levelDescription;
  QWidget* m_passwordSection;
  QCheckBox* m_encrypt;
  QWidget* m_encryptedBlock;
  QWidget* m_methodBlock;
  ArchiverSegmentedPicker* m_methods;
  ToolsLabel* m_methodDescription;
  ArchiverPasswordField* m_password;
  ArchiverPasswordField* m_confirm;
  QWidget* m_status;
  ToolsSymbolView* m_statusSymbol;
  ToolsLabel* m_statusText;
};
