/*
 * Builds and runs the grading screen's dialogs as coroutines. For the three row forms, a public
 * function makes a shared struct of field pointers, a build function creates the widgets and fills
 * that struct, and the function then waits for the dialog to close. Once accepted, the field texts
 * are turned into a new JSON object; a cancelled or destroyed dialog gives nothing. The import
 * dialog follows the same course with raw text, while the report-card sample only shows a document
 * and gives nothing back. The dialog owns its widgets, so the field pointers may be read only
 * while it still exists.
 */
#include "features/grading/grading_dialogs.h"

#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/grading/grading_config.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::grading {

namespace {

// The parts of a form being put together. newForm sets dialog and box; error and ok stay null
// until finishForm has run, so a connection to f.error has to come after that call. The pointers
// own nothing, which is why a Form can be copied and returned freely.
struct Form {
  QDialog *dialog = nullptr;
  QVBoxLayout *box = nullptr;
  QLabel *error = nullptr;
  QPushButton *ok = nullptr;
};

// The dialog is a child of the window around `context` and is destroyed with it; without a context
// it has no parent and is freed only by the deleteLater of the function that opened it. Callers
// add their fields to box between newForm and finishForm, because the layout shows things in the
// order they are added.
Form newForm(QWidget *context, const QString &name, const QString &title, const QString &line) {
  Form f;
  f.dialog = new QDialog(context ? context->window() : nullptr);
  f.dialog->setObjectName(name);
  f.dialog->setWindowTitle(title);
  f.dialog->setAccessibleName(title);
  f.dialog->setMinimumWidth(320);
  f.box = new QVBoxLayout(f.dialog);
  f.box->setContentsMargins(20, 18, 20, 14);
  f.box->setSpacing(10);
  auto *head = plainLabel(title, f.dialog);
  head->setObjectName(u"dialogTitle"_s);
  head->setFont(kvFont(17, 700));
  f.box->addWidget(head);
  auto *sub = plainLabel(line, f.dialog);
  sub->setWordWrap(true);
  setTextColor(sub, Kv::secondary);
  f.box->addWidget(sub);
  return f;
}

// The buttons, with the red line above them; `check` gives the first problem or nothing.
void finishForm(Form &f, const QString &okLabel, std::function<std::optional<QString>()> check) {
  f.error = plainLabel({}, f.dialog);
  f.error->setObjectName(u"dialogError"_s);
  f.error->setWordWrap(true);
  setTextColor(f.error, Kv::danger);
  // A hidden widget takes no room in the layout, so the form shows no gap until a check fails.
  f.error->hide();
  f.box->addWidget(f.error);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, f.dialog);
  cancel->setObjectName(u"dialogCancel"_s);
  cancel->setProperty("kind", u"text"_s);
  f.ok = new QPushButton(okLabel, f.dialog);
  f.ok->setObjectName(u"dialogOk"_s);
  f.ok->setProperty("kind", u"filled"_s);
  // Enter in a line edit presses the default button, so the keyboard goes through the same check
  // as a click.
  f.ok->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(f.ok);
  f.box->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, f.dialog, &QDialog::reject);
  QDialog *dialog = f.dialog;
  QLabel *error = f.error;
  // The check runs at every press and reads the fields as they are at that moment. The lambda
  // copies the pointers instead of referring to `f`, which is a local of the build function and is
  // gone before the first click. With a problem the dialog stays open and keeps what was typed.
  QObject::connect(f.ok, &QPushButton::clicked, dialog, [dialog, error, check] {
    if (const std::optional<QString> problem = check()) {
      error->setText(*problem);
      error->show();
      return;
    }
    dialog->accept();
  });
}

// One dense line; digits only, or digits and "." for a decimal.
QLineEdit *field(QDialog *d, const QString &name, const QString &text, const QString &hint, bool digits, bool decimal) {
  auto *edit = new QLineEdit(text, d);
  edit->setObjectName(name);
  edit->setPlaceholderText(hint);
  // `digits` wins when both flags are set. Both patterns also match the empty text, so a figure
  // can be cleared, and neither lets a minus sign be typed.
  if (digits || decimal) {
    const QString pattern = digits ? u"[0-9]*"_s : u"[0-9.]*"_s;
    // A line edit does not take ownership of its validator; the parent given here is what frees
    // it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  }
  return edit;
}

QWidget *labelled(const QString &label, QWidget *child) { return new FieldLabel(label, child); }

// Equal stretch gives both widgets the same share of the width. The row has no owner until the
// caller passes it to addLayout.
QHBoxLayout *pair(QWidget *a, QWidget *b) {
  auto *row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(a, 1);
  row->addWidget(b, 1);
  return row;
}

QComboBox *choice(QDialog *d, const QString &name, QStringList options, const QString &current) {
  auto *box = new QComboBox(d);
  box->setObjectName(name);
  // A stored value outside the fixed list is added as a last entry. Without this a row with the
  // category "Oral" would open on "Written", and saving it would change the category unnoticed.
  if (!current.isEmpty() && !options.contains(current)) options << current;
  box->addItems(options);
  // With an empty `current` nothing matches, and the box stays on its first entry.
  box->setCurrentText(current);
  return box;
}

// No row means the form is adding, so the field starts empty; with a row it starts from the stored
// value. initialNum does the same for figures, handing fmtNum a JSON null when the key is missing.
QString initial(const std::optional<Json> &row, const char *key) { return row ? fieldText(*row, key) : QString(); }
QString initialNum(const std::optional<Json> &row, const char *key) {
  return row ? fmtNum(row->value(key, Json())) : QString();
}

// Pointers to the fields of one open dialog. The struct is shared by the waiting coroutine and the
// check behind the OK button and may outlive the dialog, but the widgets it points to do not.
struct GradeFields {
  QLineEdit *grade, *gpa, *from, *to, *remark;
};

Form buildGrade(QWidget *context, const std::optional<Json> &row, std::shared_ptr<GradeFields> out) {
  Form f = newForm(context, u"gradeDialog"_s, row ? u"Edit Grade"_s : u"Add Grade"_s, u"Map a percentage band to a grade."_s);
  QDialog *d = f.dialog;
  out->grade = field(d, u"grade"_s, initial(row, "grade"), u"e.g. A+"_s, false, false);
  out->gpa = field(d, u"gpa"_s, initialNum(row, "gpa"), {}, false, true);
  out->from = field(d, u"from"_s, initialNum(row, "from"), {}, true, false);
  out->to = field(d, u"to"_s, initialNum(row, "to"), {}, true, false);
  out->remark = field(d, u"remark"_s, initial(row, "remark"), u"e.g. Outstanding"_s, false, false);
  f.box->addLayout(pair(labelled(u"Grade *"_s, out->grade), labelled(u"GPA"_s, out->gpa)));
  f.box->addLayout(pair(labelled(u"From %"_s, out->from), labelled(u"To %"_s, out->to)));
  f.box->addWidget(labelled(u"Remark"_s, out->remark));
  // `g` is just a short way to the struct; the captured `out` is what keeps the struct alive for
  // as long as the button's connection exists.
  GradeFields *g = out.get();
  finishForm(f, row ? u"Save"_s : u"Add Grade"_s, [g, out]() -> std::optional<QString> {
    if (g->grade->text().trimmed().isEmpty()) return u"Grade label is required."_s;
    // The fields hold text, so both are parsed before they are compared; as text, "100" would sort
    // before "90". Equal ends pass: 80 to 80 is a band of one mark, while 80 to 79 is refused.
    if (gNum(Json(ss(g->from->text()))) > gNum(Json(ss(g->to->text())))) return u"'From %' cannot exceed 'To %'."_s;
    return std::nullopt;
  });
  // textEdited fires for the user's typing and not for a text set by code, so the message goes as
  // soon as the user starts to correct the label.
  QObject::connect(out->grade, &QLineEdit::textEdited, f.error, &QWidget::hide);
  return f;
}

struct AssessmentFields {
  QLineEdit *name, *weightage, *maxMarks;
  QComboBox *category;
};

// Built like the grade form. The name is the one thing its check asks for; the two figures are
// held to digits by their validators.
Form buildAssessment(QWidget *context, const std::optional<Json> &row, std::shared_ptr<AssessmentFields> out) {
  Form f = newForm(context, u"assessmentDialog"_s, row ? u"Edit Assessment Type"_s : u"Add Assessment Type"_s,
                   u"Define how it contributes to the result."_s);
  QDialog *d = f.dialog;
  out->name = field(d, u"assessmentName"_s, initial(row, "name"), u"e.g. Project"_s, false, false);
  // A new type starts as "Written". An edited row shows its own category, or the first entry when
  // it has none.
  out->category = choice(d, u"category"_s, {u"Written"_s, u"Exam"_s, u"Internal"_s, u"Practical"_s},
                         row ? fieldText(*row, "category") : u"Written"_s);
  out->weightage = field(d, u"weightage"_s, initialNum(row, "weightage"), {}, true, false);
  out->maxMarks = field(d, u"maxMarks"_s, initialNum(row, "maxMarks"), {}, true, false);
  f.box->addWidget(labelled(u"Assessment Name *"_s, out->name));
  f.box->addWidget(labelled(u"Category"_s, out->category));
  f.box->addLayout(pair(labelled(u"Weightage %"_s, out->weightage), labelled(u"Max Marks"_s, out->maxMarks)));
  AssessmentFields *a = out.get();
  finishForm(f, row ? u"Save"_s : u"Add"_s, [a, out]() -> std::optional<QString> {
    if (a->name->text().trimmed().isEmpty()) return u"Assessment name is required."_s;
    return std::nullopt;
  });
  QObject::connect(out->name, &QLineEdit::textEdited, f.error, &QWidget::hide);
  return f;
}

struct RuleFields {
  QLineEdit *group, *passing, *pattern, *promotion;
  QComboBox *format;
};

Form buildRule(QWidget *context, const std::optional<Json> &row, std::shared_ptr<RuleFields> out) {
  Form f = newForm(context, u"ruleDialog"_s, row ? u"Edit Grading Rule"_s : u"Map Grading to Class"_s,
                   row ? u"Grading, pattern and promotion for a class group."_s
                       : u"Attach a grading, assessment, and promotion rule to a class group."_s);
  QDialog *d = f.dialog;
  out->group = field(d, u"group"_s, initial(row, "group"), u"e.g. Grade 6\u201310"_s, false, false);
  // The default for a new rule is the second entry, "Marks + Grade", whereas an edited row with no
  // format falls to the first one, "Grade-based".
  out->format = choice(d, u"format"_s, {u"Grade-based"_s, u"Marks + Grade"_s, u"Marks + GPA"_s},
                       row ? fieldText(*row, "format") : u"Marks + Grade"_s);
  // A new rule is offered 33, the same figure ruleDialog puts in when the field comes back as
  // zero.
  out->passing = field(d, u"passing"_s, row ? initialNum(row, "passing") : u"33"_s, {}, true, false);
  out->pattern = field(d, u"pattern"_s, initial(row, "pattern"), u"e.g. Standard"_s, false, false);
  out->promotion = field(d, u"promotionRule"_s, initial(row, "promotion"), u"e.g. Subject-wise passing"_s, false, false);
  f.box->addWidget(labelled(u"Class Group *"_s, out->group));
  f.box->addWidget(labelled(u"Result Format"_s, out->format));
  f.box->addWidget(labelled(u"Passing %"_s, out->passing));
  f.box->addWidget(labelled(u"Assessment Pattern"_s, out->pattern));
  f.box->addWidget(labelled(u"Promotion Rule"_s, out->promotion));
  RuleFields *r = out.get();
  finishForm(f, row ? u"Save"_s : u"Map to Class"_s, [r, out]() -> std::optional<QString> {
    if (r->group->text().trimmed().isEmpty()) return u"Class group is required."_s;
    return std::nullopt;
  });
  QObject::connect(out->group, &QLineEdit::textEdited, f.error, &QWidget::hide);
  return f;
}

// Turns the typed text into a JSON number, so "33" is returned as 33 and "9.5" as 9.5, and never
// as a string.
Json numberOfField(const QLineEdit *e) { return gNumValue(Json(ss(e->text()))); }

// A text of spaces alone counts as empty and gives the fallback; any other text comes back
// trimmed.
QString orElse(const QString &text, const QString &fallback) {
  const QString t = text.trimmed();
  return t.isEmpty() ? fallback : t;
}

} // namespace

// The row is taken by value because the coroutine goes on after the caller's own copy may be gone.
// The result holds the five form keys only: whatever else the edited row carries is not copied, so
// the caller has to merge the result into that row.
QCoro::Task<std::optional<Json>> gradeDialog(QWidget *context, std::optional<Json> row) {
  auto fields = std::make_shared<GradeFields>();
  // The window that owns the dialog can be closed during the wait and take the dialog with it. The
  // QPointer then turns null, whereas a bare pointer would dangle.
  QPointer<QDialog> dialog = buildGrade(context, row, fields).dialog;
  const int result = co_await openAndWait(dialog);
  std::optional<Json> out;
  // The null test has to come first, since the field pointers are dead once the dialog is. An
  // empty remark is returned as a dash, so the stored row always has some text to show.
  if (dialog && result == QDialog::Accepted)
    out = Json{{"grade", ss(fields->grade->text().trimmed())},
               {"from", numberOfField(fields->from)},
               {"to", numberOfField(fields->to)},
               {"gpa", numberOfField(fields->gpa)},
               {"remark", ss(orElse(fields->remark->text(), u"\u2014"_s))}};
  // Closing a dialog only hides it, so it is freed here. deleteLater waits for the event loop,
  // which lets a signal handler of the dialog that is still running finish first.
  if (dialog) dialog->deleteLater();
  co_return out;
}

// Runs like gradeDialog, but without fallback texts: the name has passed the check, and the
// category comes from a list that is never empty.
QCoro::Task<std::optional<Json>> assessmentDialog(QWidget *context, std::optional<Json> row) {
  auto fields = std::make_shared<AssessmentFields>();
  QPointer<QDialog> dialog = buildAssessment(context, row, fields).dialog;
  const int result = co_await openAndWait(dialog);
  std::optional<Json> out;
  if (dialog && result == QDialog::Accepted)
    out = Json{{"name", ss(fields->name->text().trimmed())},
               {"category", ss(fields->category->currentText())},
               {"weightage", numberOfField(fields->weightage)},
               {"maxMarks", numberOfField(fields->maxMarks)}};
  if (dialog) dialog->deleteLater();
  co_return out;
}

QCoro::Task<std::optional<Json>> ruleDialog(QWidget *context, std::optional<Json> row) {
  auto fields = std::make_shared<RuleFields>();
  QPointer<QDialog> dialog = buildRule(context, row, fields).dialog;
  const int result = co_await openAndWait(dialog);
  std::optional<Json> out;
  if (dialog && result == QDialog::Accepted) {
    Json passing = numberOfField(fields->passing);
    // A pass mark of zero is replaced, so both "0" and a figure that reads as zero are returned as
    // 33.
    if (gNum(passing) == 0) passing = 33;
    out = Json{{"group", ss(fields->group->text().trimmed())},
               {"format", ss(fields->format->currentText())},
               {"passing", passing},
               {"pattern", ss(orElse(fields->pattern->text(), u"Standard"_s))},
               {"promotion", ss(orElse(fields->promotion->text(), u"Subject-wise passing"_s))}};
  }
  if (dialog) dialog->deleteLater();
  co_return out;
}

namespace {

// What the import dialog and the file choice share. The two widgets belong to the dialog; fileName
// is set only once a file has been read into the text box.
struct ImportState {
  QPlainTextEdit *text = nullptr;
  QPushButton *choose = nullptr;
  QString fileName;
};

// Started by the button and awaited by nobody, so it takes its arguments by value: they live in
// the coroutine's own frame while the file picker is open.
QCoro::Task<void> chooseImportFile(QPointer<QDialog> dialog, std::shared_ptr<ImportState> state) {
  const QStringList extensions{u"csv"_s, u"txt"_s};
  constexpr qint64 most = 1024 * 1024; // grade bands are a few lines
  auto picking = pickFile(PickType::custom, extensions, most);
  const std::optional<PickedFile> picked = co_await std::move(picking);
  // The import dialog may have been closed while the picker was open. state->text and
  // state->choose would then point to deleted widgets, so this test comes before any use of them.
  if (!dialog || !picked) co_return;
  // A file over the limit of 1024 * 1024 = 1048576 bytes is reported, and the text already in the
  // box stays as it was.
  if (picked->skippedSize) {
    showSnack(dialog, u"That file is over 1 MB."_s);
    co_return;
  }
  // Replaces whatever was typed. Bytes that are not valid UTF-8 turn into replacement characters
  // instead of failing. The user can still edit the text afterwards, and the file name is kept
  // when that happens.
  state->text->setPlainText(QString::fromUtf8(picked->bytes));
  state->fileName = picked->name;
  state->choose->setText(picked->name);
}

QDialog *buildImport(QWidget *context, std::shared_ptr<ImportState> state) {
  Form f = newForm(context, u"importDialog"_s, u"Import grade bands"_s,
                   u"One band per line \u2014 Grade, From %, To %, GPA, Remark."_s);
  state->text = new QPlainTextEdit(f.dialog);
  state->text->setObjectName(u"importText"_s);
  state->text->setAccessibleName(u"Grade bands"_s);
  state->text->setPlaceholderText(u"Grade,From,To,GPA,Remark\nA+,90,100,10,Outstanding"_s);
  // Tab moves on to the next control instead of putting a tab character into the bands.
  state->text->setTabChangesFocus(true);
  // Heights follow the font: with a line spacing of 16 the box is at least 6 * 16 + 12 = 108 high
  // and at most 204, and longer text scrolls inside it.
  const int line = QFontMetrics(state->text->font()).lineSpacing();
  state->text->setMinimumHeight(line * 6 + 12);
  state->text->setMaximumHeight(line * 12 + 12);
  f.box->addWidget(state->text);
  state->choose = new QPushButton(u"Choose a CSV file"_s, f.dialog);
  state->choose->setObjectName(u"chooseFile"_s);
  state->choose->setProperty("kind", u"outlined"_s);
  f.box->addWidget(state->choose, 0, Qt::AlignLeft);
  QPointer<QDialog> dialog = f.dialog;
  // The lambda holds a QPointer to the dialog, because the coroutine it starts can outlast the
  // dialog.
  QObject::connect(state->choose, &QPushButton::clicked, f.dialog, [dialog, state] { chooseImportFile(dialog, state); });
  // The check never objects, so any text is accepted here, even an empty one; reading the bands is
  // left to the caller.
  finishForm(f, u"Import"_s, [] { return std::optional<QString>(); });
  return f.dialog;
}

// Hands back the widget it was given, so the call can sit inside addWidget. Anything other than a
// label passes through unchanged.
QWidget *centred(QWidget *w) {
  if (auto *l = qobject_cast<QLabel *>(w)) {
    l->setAlignment(Qt::AlignHCenter);
    l->setWordWrap(true);
  }
  return w;
}

QDialog *buildPreview(QWidget *context, const Json &doc, const QString &school) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"reportPreview"_s);
  dialog->setWindowTitle(u"Report Card Preview"_s);
  dialog->setAccessibleName(u"Report Card Preview"_s);
  // Keeps a margin of 24 inside the window, within 300 to 520: a window 400 wide gives 376, one of
  // 800 gives 520, and one of 310 gives 300. Without a context it is 520.
  const int width = context && context->window() ? std::min(520, std::max(300, context->window()->width() - 24)) : 520;
  dialog->setFixedWidth(width);
  auto *outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(20, 18, 20, 14);
  auto *head = plainLabel(u"Report Card Preview"_s, dialog);
  head->setFont(kvFont(17, 700));
  outer->addWidget(head);
  auto *scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *body = new QWidget;
  auto *box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  auto *intro = plainLabel(u"Sample layout reflecting your current display settings for "_s + school + u"."_s, body);
  intro->setWordWrap(true);
  intro->setObjectName(u"previewIntro"_s);
  box->addWidget(intro);

  auto *card = new QFrame(body);
  card->setObjectName(u"previewCard"_s);
  card->setFrameShape(QFrame::StyledPanel);
  // The selector limits the border to the card itself. A bare rule would pass down to the labels
  // inside and frame each of them.
  card->setStyleSheet(u"#previewCard { border: 1px solid %1; border-radius: 10px; background: white; }"_s.arg(kvCss(Kv::rim)));
  auto *inner = new QVBoxLayout(card);
  inner->setContentsMargins(14, 14, 14, 14);
  auto *name = plainLabel(school, card);
  name->setObjectName(u"previewSchool"_s);
  name->setFont(kvFont(16, 700));
  inner->addWidget(centred(name));
  inner->addWidget(centred(plainLabel(u"Progress Report Card \u00b7 Term I"_s, card)));
  inner->addWidget(centred(plainLabel(u"Aarav Mehta \u00b7 Class 8-A \u00b7 Roll No. 12"_s, card)));
  auto *rule = new QFrame(card);
  rule->setFrameShape(QFrame::HLine);
  inner->addWidget(rule);
  // A document without a report section is read as one with every switch off, so the sample still
  // opens, with no detail lines under the table.
  const Json report = doc.is_object() && doc.contains("report") ? doc["report"] : Json::object();
  auto *table = new KvTable(previewColumns(report), previewRows(doc), u"No data available in table"_s, card);
  table->setObjectName(u"previewTable"_s);
  inner->addWidget(table);
  // Each sample line is tied to the report switch whose label stands before it. The label is also
  // the key looked up in the report section, so it has to match the stored one letter for letter.
  const std::pair<const char16_t *, const char16_t *> details[] = {
      {u"Show rank", u"Class Rank: 3 / 42"},
      {u"Show teacher remarks", u"Teacher: A diligent and curious learner."},
      {u"Show principal remarks", u"Principal: Keep up the excellent work."},
      {u"Show attendance", u"Attendance: 94%"},
      {u"Show subject-wise performance", u"Strongest: Mathematics \u00b7 Focus: Social Studies"},
      {u"Show promotion status", u"Promotion: Promoted to next class"}};
  for (const auto &[key, text] : details)
    if (switchOn(report, QString::fromUtf16(key))) {
      auto *l = plainLabel(QString::fromUtf16(text), card);
      l->setObjectName(u"previewDetail"_s);
      l->setWordWrap(true);
      inner->addWidget(l);
    }
  box->addWidget(card);
  auto *foot = plainLabel(u"Columns and details shown here follow the Report Card Display Settings. Assessment weightage in use: "_s +
                              previewWeightageLine(doc) + u"."_s,
                          body);
  foot->setObjectName(u"previewFoot"_s);
  foot->setWordWrap(true);
  setTextColor(foot, Kv::secondary);
  box->addWidget(foot);
  box->addStretch(1);
  // The scroll area takes ownership of the body, which was made without a parent. This comes after
  // the body's layout is filled, as Qt asks for a widget that is to be resized with the area.
  scroll->setWidget(body);
  scroll->setMinimumHeight(360);
  outer->addWidget(scroll, 1);
  auto *close = new QPushButton(u"Close"_s, dialog);
  close->setObjectName(u"previewClose"_s);
  close->setProperty("kind", u"filled"_s);
  close->setDefault(true);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  outer->addWidget(close, 0, Qt::AlignRight);
  return dialog;
}

} // namespace

QCoro::Task<std::optional<ImportText>> importDialog(QWidget *context) {
  auto state = std::make_shared<ImportState>();
  QPointer<QDialog> dialog = buildImport(context, state);
  const int result = co_await openAndWait(dialog);
  std::optional<ImportText> out;
  // The text is read from the box and not from the file, so edits made after choosing a file are
  // included.
  if (dialog && result == QDialog::Accepted) out = ImportText{state->text->toPlainText(), state->fileName};
  if (dialog) dialog->deleteLater();
  co_return out;
}

// Closing is the only outcome, so the dialog's result is dropped. `doc` is a copy, and the sample
// does not follow later edits on the screen.
QCoro::Task<void> reportPreviewDialog(QWidget *context, Json doc, QString schoolName) {
  QPointer<QDialog> dialog = buildPreview(context, doc, schoolName);
  co_await openAndWait(dialog);
  if (dialog) dialog->deleteLater();
}

} // namespace kavrel::grading
