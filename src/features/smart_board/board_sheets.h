#pragma once
// The smart board's sheets: what the AI read in a marked region, the notes it made of a page
// (with saving them for the class), and the teacher's notes the board can open.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"

#include <functional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::smart_board {

// A note row the board can open: a PDF or a picture.
bool boardOpenable(const Json &row);
// Entries of a reply's list as texts; missing gives none.
QStringList replyList(const Json &reply, const char *key);

class ExplainSheet : public BottomSheet {
  Q_OBJECT
public:
  ExplainSheet(QWidget *parent, const Json &reply);
};

class NotesSheet : public BottomSheet {
  Q_OBJECT
public:
  // Saves with the share flag and gives the sentence to show; throws on failure.
  using Save = std::function<QCoro::Task<QString>(bool share)>;
  NotesSheet(QWidget *parent, const Json &reply, Save onSave);

private:
  QCoro::Task<void> save();
  Save onSave_;
  QCheckBox *share_;
  QPushButton *saveButton_;
};

// A list of files to open on a board: a progress line while it loads, its failure (with Retry
// where asked), its empty sentence, or one row per file; choosing a row closes the sheet.
struct FileListArgs {
  QString title;
  QString emptyText;
  std::function<QCoro::Task<std::vector<Json>>()> load;
  // Deletes a row; none: no delete buttons.
  std::function<QCoro::Task<void>(Json row)> onDelete = {};
  QString failureFallback = QStringLiteral("Couldn't load the list.");
  bool retry = false;
  QString untitled = QStringLiteral("File");
};

class FileListSheet : public BottomSheet {
  Q_OBJECT
public:
  FileListSheet(QWidget *parent, FileListArgs args);
  // The chosen row, once closed with one.
  const Json &chosen() const { return chosen_; }

private:
  QCoro::Task<void> reload();
  QCoro::Task<void> remove(Json row);
  void showRows(const std::vector<Json> &rows);
  FileListArgs args_;
  QVBoxLayout *list_;
  Json chosen_;
};

} // namespace kavrel::smart_board
