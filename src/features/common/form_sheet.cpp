/*
 * Builds a sheet with a scrolling column of fields and drives one submit from the check to the
 * close. Each field is kept as a key and a reader function, so values() can build its JSON object
 * without knowing the kinds of control. submitForm() lets firstProblem() and the length check
 * refuse the values, then awaits the subclass's submit(). A failure is shown and leaves the sheet
 * open; success ends the write keys, emits submitted() and accepts. busy_ spans the send and
 * problem_ holds the sentence last set.
 */
#include "features/common/form_sheet.h"

#include "core/forms/form_problem.h"
#include "core/net/api_error.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/length_limit.h"
#include "features/common/once_writes.h"
#include "features/common/sheet_page.h"
#include "features/common/snack.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

FormSheet::FormSheet(const QString &title, const QString &submitLabel, QWidget *parent)
    : BottomSheet(parent) {
  setObjectName(u"formSheet"_s);
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(sheetMargins(12, 16));
  box->setSpacing(12);
  auto *heading = new QLabel(title, body());
  heading->setObjectName(u"sheetTitle"_s);
  heading->setTextFormat(Qt::PlainText);
  // a long title ("Add a branch to …") breaks onto a second line in a narrow window
  heading->setWordWrap(true);
  applyHead(heading, Kv::head(17));
  box->addWidget(heading);

  // only the fields scroll: the title, the sentence of a problem and the buttons stay in view
  auto *scroll = new QScrollArea(body());
  scroll->setObjectName(u"sheetFields"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // the fields are laid out at the sheet's width, never wider: the sheet scrolls down only
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *inner = new QWidget(scroll);
  // Ignored lets the scroll area narrow the column to its viewport whatever width the fields ask
  // for. With the horizontal bar off, a wider column would have its right side out of reach.
  inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  fieldBox_ = new QVBoxLayout(inner);
  fieldBox_->setContentsMargins(0, 0, 0, 0);
  fieldBox_->setSpacing(12);
  fieldBox_->addStretch(1);
  scroll->setWidget(inner);
  box->addWidget(scroll, 1);
  fieldScroll_ = scroll;
  // The signal covers the whole application, so only widgets inside the field column are
  // remembered. Moving on to the submit button therefore leaves lastField_ as it was.
  connect(qApp, &QApplication::focusChanged, this, [this, inner](QWidget *, QWidget *now) {
    if (now && inner->isAncestorOf(now)) lastField_ = now;
  });

  problemLabel_ = new QLabel(body());
  problemLabel_->setObjectName(u"problem"_s);
  problemLabel_->setWordWrap(true);
  problemLabel_->setTextFormat(Qt::PlainText);
  problemLabel_->setFont(kvFont(13, 600));
  setTextColor(problemLabel_, Kv::danger);
  problemLabel_->hide();
  box->addWidget(problemLabel_);

  auto *actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, body());
  cancel->setObjectName(u"cancel"_s);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel);
  submit_ = new QPushButton(submitLabel, body());
  submit_->setObjectName(u"submit"_s);
  submit_->setProperty("kind", u"filled"_s);
  submit_->setDefault(true);
  connect(submit_, &QPushButton::clicked, this, [this] { submitForm(); });
  actions->addWidget(submit_);
  box->addLayout(actions);
}

QLineEdit *FormSheet::addTextField(const QString &key, const QString &caption, const QString &initial) {
  auto *edit = new QLineEdit(initial);
  edit->setObjectName(key);
  addField(key, new FieldLabel(caption, edit), [edit] { return Json(ss(edit->text().trimmed())); });
  return edit;
}

// The reader runs anew at each values() call, so what it captures must live as long as the sheet.
// If two fields share a key, the later one's value replaces the earlier one's.
void FormSheet::addField(const QString &key, QWidget *field, std::function<Json()> read) {
  fields_.append({key, std::move(read)});
  addWidget(field);
}

// The stretch from the constructor must stay last: with it alone count() is 1, so the first widget
// goes to index 0, the next to 1, and the order added is the order shown.
void FormSheet::addWidget(QWidget *w) { fieldBox_->insertWidget(fieldBox_->count() - 1, w); }

Json FormSheet::values() const {
  Json out = Json::object();
  for (const Field &f : fields_)
    out[ss(f.key)] = f.read ? f.read() : Json();
  return out;
}

ApiClient &FormSheet::sheetWrites(ApiClient &client) { return onceParts(this, client); }

std::optional<QString> FormSheet::firstProblem(const Json &) const { return std::nullopt; }

QString FormSheet::failureText(const QString &message) const { return u"Could not save: "_s + message; }

void FormSheet::setProblem(std::optional<QString> problem) {
  problem_ = std::move(problem);
  problemLabel_->setText(problem_.value_or(QString()));
  problemLabel_->setVisible(problem_ && !problem_->isEmpty());
  // A hidden sentence takes no room, and if no field has had the focus, or that field is gone,
  // there is nothing to keep in view.
  if (!problemLabel_->isVisible() || !lastField_) return;
  // the sentence takes room from the fields: the one last typed in, caption and box, stays in
  // view beside it rather than slipping under it
  body()->layout()->activate();
  // The focused control may sit deep inside a field, so this climbs to the direct child of the
  // scrolled column.
  QWidget *field = lastField_;
  while (field->parentWidget() && field->parentWidget() != fieldScroll_->widget()) field = field->parentWidget();
  fieldScroll_->ensureWidgetVisible(field, 0, 0);
}

QCoro::Task<void> FormSheet::submitForm() {
  // A second press while the first send is under way must not send again.
  if (busy_) co_return;
  Json data = values();
  std::optional<QString> problem = firstProblem(data);
  // text past a field's limit is refused with its sentence, never cut
  if (!problem) problem = firstLengthProblem(this);
  // Also called when there is no problem, which clears the sentence left by the previous try.
  setProblem(problem);
  // Tests whether a problem is present, not its text, so an empty sentence stops here too.
  if (problem_) co_return;
  busy_ = true;
  submit_->setEnabled(false);
  // The sheet may be deleted while the send is awaited. From there on no member may be touched
  // until the guard has been tested, and the outcome is kept in locals.
  QPointer<FormSheet> self(this);
  std::optional<QString> failure;
  bool sentence = false;
  try {
    co_await submit(data);
  } catch (const FormProblem &p) {
    // This message is already a full sentence and is shown as it stands; the other failures go
    // through failureText().
    failure = p.message;
    sentence = true;
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  busy_ = false;
  submit_->setEnabled(true);
  if (failure) {
    const QString text = sentence ? *failure : failureText(*failure);
    if (failureInSheet_) setProblem(text);
    else showSnack(this, text);
    // Leaves before onceDone(), so a retry goes out under the same write keys.
    co_return;
  }
  // The keys end only after a successful send. submitted() goes out before accept(), so its
  // listeners run while the sheet is still open.
  onceDone(this);
  Q_EMIT submitted();
  accept();
}

} // namespace kavrel
