#pragma once
// The CSV import dialog of a document-list tab: paste rows, load a .csv or .txt file or the
// sample, see how many lines are ready, confirm. It returns the text; the list parses it.
#include "core/records/doc_list.h"

#include <QDialog>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kavrel::records {

// The file's non-blank lines joined with line feeds, a first header line left out.
QString docCsvFileText(const QString &fileText, const std::function<bool(const QString &)> &isHeader);
// "No rows yet", "1 row ready to import", "3 rows ready to import".
int docCsvReadyLines(const QString &text);

// Writes the text's rows: the sentence of what went wrong, or nothing when the dialog may close.
using DocCsvImportAction = std::function<QCoro::Task<std::optional<QString>>(QString text)>;

class DocCsvImportDialog : public QDialog {
  Q_OBJECT
public:
  // With an action, "Import" runs it and the dialog stays open, text kept, until it succeeds.
  DocCsvImportDialog(DocCsvImport config, QWidget *parent, DocCsvImportAction action = {});
  QPlainTextEdit *edit() const { return edit_; }
  QPushButton *importButton() const { return import_; }
  QLabel *readyLabel() const { return ready_; }
  QLabel *problemLabel() const { return problem_; }
  QCoro::Task<void> chooseFile();
  void loadSample();

private:
  void recount();
  QCoro::Task<void> runImport();
  DocCsvImport config_;
  DocCsvImportAction action_;
  QLabel *problem_;
  bool running_ = false;
  QPlainTextEdit *edit_;
  QLabel *ready_;
  QPushButton *import_;
};

QCoro::Task<std::optional<QString>> showDocCsvImport(QWidget *context, DocCsvImport config, DocCsvImportAction action = {});

} // namespace kavrel::records
