/*
 * Builds the three sheets from loosely typed JSON, so reading goes through small helpers that turn
 * a missing or null value into empty text instead of failing. The explanation sheet is filled once
 * and then only shown. The notes sheet and the file list also run coroutines on themselves, and
 * each guards itself with a QPointer across the wait because the sheet may be deleted meanwhile.
 * In the file list, the constructor starts a load, which ends in rows or an error, and a
 * successful delete starts the load again.
 */
#include "features/smart_board/board_sheets.h"

#include "core/net/api_error.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/sheet_page.h"
#include "features/common/snack.h"
#include "features/ai_studio/studio_kit.h"
#include "features/common/kv_controls.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::smart_board {

namespace {

// Null gives empty text and a string comes back without quotes; anything else is shown as its JSON
// text, so 3 gives "3" and true gives "true".
QString textOf(const Json &v) {
  if (v.is_null()) return {};
  return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

// The contains check has to come before the index, because indexing a const JSON object with a
// missing key is undefined. Callers can therefore treat an empty result as "nothing there".
QString field(const Json &reply, const char *key) {
  return reply.is_object() && reply.contains(key) ? textOf(reply[key]) : QString();
}

// The label is made without a parent; the layout it is added to gives it one. Its text can be
// selected with the mouse for copying.
QLabel *wrapped(const QString &text, double size = 14, int weight = 400, Argb colour = Kv::ink) {
  QLabel *l = plainLine(text, nullptr, colour, size, weight);
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

// The sheet's content in a column that the sheet itself scrolls.
QVBoxLayout *scrollingColumn(BottomSheet *sheet) { return scrollingSheetPage(sheet->body(), {20, 12, 20, 20}, 10); }

} // namespace

// The type decides first, and the name is only a fallback. A row with no type named "Unit3.PDF"
// passes because the name is lowercased, while "photo.png" with no type does not.
bool boardOpenable(const Json &row) {
  const QString type = field(row, "file_type");
  if (type == u"application/pdf" || type.startsWith(u"image/")) return true;
  return field(row, "file_name").toLower().endsWith(u".pdf");
}

// A value that is not an array counts as no entries. A null inside the array still yields an
// entry, an empty text, so the count matches the array's.
QStringList replyList(const Json &reply, const char *key) {
  QStringList out;
  if (!reply.is_object() || !reply.contains(key) || !reply[key].is_array()) return out;
  for (const Json &v : reply[key]) out << textOf(v);
  return out;
}

ExplainSheet::ExplainSheet(QWidget *parent, const Json &reply) : BottomSheet(parent, 1.0) {
  setObjectName(u"explainSheet"_s);
  setAccessibleName(u"Explanation"_s);
  QVBoxLayout *column = scrollingColumn(this);
  const QString title = field(reply, "title");
  column->addWidget(wrapped(title.isEmpty() ? u"Selected region"_s : title, 18, 600));
  // Only a JSON true counts as unreadable; a missing key, the text "true" or the number 1 takes
  // the normal branch.
  if (reply.is_object() && reply.value("isUnreadable", Json()) == Json(true)) {
    column->addWidget(wrapped(u"The AI could not read that part of the board."_s));
  } else {
    if (const QString t = field(reply, "transcription"); !t.isEmpty()) {
      QLabel *l = wrapped(t, 12, 400, Kv::secondary);
      l->setObjectName(u"transcription"_s);
      l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      column->addWidget(l);
    }
    QLabel *explanation = wrapped(field(reply, "explanation"));
    explanation->setObjectName(u"explanation"_s);
    column->addWidget(explanation);
    // With no terms the whole chip block is left out, so no empty gap remains in the column.
    if (const QStringList terms = replyList(reply, "relatedTerms"); !terms.isEmpty()) {
      auto *host = new QWidget;
      auto *flow = new FlowLayout(host, 8);
      for (const QString &term : terms) {
        auto *chip = new KvChip(term, KvToneColors{opaque(0xE8EFFD), Kv::brand}, host);
        chip->setType(13, 500);
        flow->addWidget(chip);
      }
      column->addWidget(host);
    }
  }
  column->addStretch(1);
}

NotesSheet::NotesSheet(QWidget *parent, const Json &reply, Save onSave) : BottomSheet(parent, 1.0), onSave_(std::move(onSave)) {
  setObjectName(u"notesSheet"_s);
  setAccessibleName(u"Board notes"_s);
  QVBoxLayout *column = scrollingColumn(this);
  const QString title = field(reply, "title");
  column->addWidget(wrapped(title.isEmpty() ? u"Board notes"_s : title, 18, 600));
  column->addWidget(wrapped(field(reply, "summary")));
  // The order here is the order on the sheet, and a section without entries loses its heading too.
  const std::pair<const char *, QString> sections[] = {{"keyPoints", u"Key points"_s},
                                                       {"topics", u"Topics"_s},
                                                       {"formulas", u"Formulas"_s},
                                                       {"followUpQuestions", u"Follow-up questions"_s}};
  for (const auto &[key, heading] : sections) {
    const QStringList entries = replyList(reply, key);
    if (entries.isEmpty()) continue;
    column->addWidget(wrapped(heading, 15, 700));
    for (const QString &e : entries) column->addWidget(wrapped(u"•  "_s + e));
  }
  share_ = new QCheckBox(u"Share with the class"_s);
  share_->setObjectName(u"shareNotes"_s);
  saveButton_ = new QPushButton(u"Save to My Notes"_s);
  saveButton_->setObjectName(u"saveNotes"_s);
  saveButton_->setDefault(true);
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle. Failures must be handled inside save(), as nobody awaits it here.
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(share_);
  column->addWidget(saveButton_);
  column->addStretch(1);
}

QCoro::Task<void> NotesSheet::save() {
  QPointer self(this);
  // Both controls stay disabled while the save runs, so a second click cannot send the notes twice
  // and the share flag cannot change under a running save.
  share_->setEnabled(false);
  saveButton_->setEnabled(false);
  // The parent is remembered now because the success message is shown there, after this sheet has
  // closed. It has its own guard since it may go away separately.
  QWidget *host = parentWidget();
  QPointer<QWidget> hostGuard(host);
  std::exception_ptr failure;
  QString said;
  try {
    auto onSave_Call = onSave_(share_->isChecked());
    said = co_await std::move(onSave_Call);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // After a failure the sheet stays open with its controls enabled again, so the same notes can be
  // saved without asking the AI anew.
  if (failure) {
    share_->setEnabled(true);
    saveButton_->setEnabled(true);
    showSnack(this, ai_studio::studioError(failure));
    co_return;
  }
  accept();
  if (hostGuard) showSnack(hostGuard, said);
}

FileListSheet::FileListSheet(QWidget *parent, FileListArgs args) : BottomSheet(parent, 0.7), args_(std::move(args)) {
  setObjectName(u"fileList"_s);
  setAccessibleName(args_.title);
  list_ = scrollingColumn(this);
  reload();
}

// Each run rebuilds the column from nothing: heading and progress bar first, then either the error
// or the rows. It serves the first load, Retry and the refresh after a delete.
QCoro::Task<void> FileListSheet::reload() {
  clearLayout(list_);
  list_->addWidget(wrapped(args_.title, 18, 600));
  auto *wait = new QProgressBar;
  wait->setObjectName(u"filesLoading"_s);
  // A range of 0 to 0 makes Qt show a busy bar with no percentage, as the length of the load is
  // unknown.
  wait->setRange(0, 0);
  wait->setTextVisible(false);
  wait->setAccessibleName(u"Loading"_s);
  auto *box = new QWidget;
  box->setFixedHeight(200);
  auto *boxRow = new QVBoxLayout(box);
  boxRow->addStretch(1);
  boxRow->addWidget(wait);
  boxRow->addStretch(1);
  list_->addWidget(box);
  QPointer self(this);
  std::vector<Json> rows;
  std::exception_ptr failure;
  try {
    auto loading = args_.load();
    rows = co_await std::move(loading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    clearLayout(list_);
    list_->addWidget(wrapped(args_.title, 18, 600));
    // The fallback sentence stands unless the failure is an ApiError with a message that is not
    // blank; any other exception keeps the fallback.
    QString why = args_.failureFallback;
    try {
      std::rethrow_exception(failure);
    } catch (const ApiError &e) {
      if (!e.message.trimmed().isEmpty()) why = e.message;
    } catch (...) {
    }
    QLabel *l = wrapped(why);
    l->setObjectName(u"filesError"_s);
    list_->addWidget(l);
    if (args_.retry) {
      auto *retry = new QPushButton(u"Retry"_s);
      retry->setObjectName(u"filesRetry"_s);
      connect(retry, &QPushButton::clicked, this, [this] { reload(); });
      list_->addWidget(retry);
      retry->setFocus();
    }
    list_->addStretch(1);
    co_return;
  }
  showRows(rows);
}

// The row is taken by value so that it outlives the button's click handler while the delete is
// awaited. On failure the list stays as it was; on success it is loaded again instead of dropping
// one row locally.
QCoro::Task<void> FileListSheet::remove(Json row) {
  QPointer self(this);
  try {
    auto deleting = args_.onDelete(row);
    co_await std::move(deleting);
  } catch (...) {
    if (self) showSnack(this, ai_studio::studioError(std::current_exception()));
    co_return;
  }
  if (self) reload();
}

void FileListSheet::showRows(const std::vector<Json> &rows) {
  clearLayout(list_);
  list_->addWidget(wrapped(args_.title, 18, 600));
  if (rows.empty()) {
    QLabel *l = wrapped(args_.emptyText, 14, 400, Kv::secondary);
    l->setObjectName(u"filesEmpty"_s);
    list_->addWidget(l);
  }
  for (const Json &row : rows) {
    // The first non-empty of title, file name and the caller's placeholder wins. A row with only
    // the file name "algebra.pdf" shows that name on both lines of its button.
    QString title = field(row, "title");
    if (title.isEmpty()) title = field(row, "file_name");
    if (title.isEmpty()) title = args_.untitled;
    const bool pdf = field(row, "file_type") == u"application/pdf";
    auto *line = new QWidget;
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    auto *b = new QPushButton;
    b->setObjectName(u"fileRow"_s);
    b->setIcon(kvKeyIcon(pdf ? u"file-text"_s : u"image"_s, kvColor(Kv::ink)));
    b->setIconSize({24, 24});
    // plain text: the button never reads markup
    b->setText(title + u"\n"_s + field(row, "file_name"));
    b->setAccessibleName(title);
    b->setStyleSheet(u"QPushButton { text-align: left; padding: 8px 12px; }"_s);
    // The handlers need their own copy, since the rows belong to reload() and are gone by the time
    // a button is clicked.
    const Json kept = row;
    connect(b, &QPushButton::clicked, this, [this, kept] {
      // The choice must be stored before accept(), because handlers of the accepted signal read
      // chosen().
      chosen_ = kept;
      accept();
    });
    lineRow->addWidget(b, 1);
    if (args_.onDelete) {
      auto *del = new QPushButton(u"Delete"_s);
      del->setObjectName(u"fileDelete"_s);
      del->setAccessibleName(u"Delete "_s + title);
      connect(del, &QPushButton::clicked, this, [this, kept] { remove(kept); });
      lineRow->addWidget(del);
    }
    list_->addWidget(line);
  }
  list_->addStretch(1);
}

} // namespace kavrel::smart_board
