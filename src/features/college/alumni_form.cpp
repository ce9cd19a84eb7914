/*
 * Turns an alumnus record from the service into an editable draft and back into a save body, and
 * builds the form and sheets that work on it. AlumnusFields writes each edit straight into a draft
 * it does not own, so whoever creates it must keep that draft alive while the fields can still be
 * edited. AlumnusEditSheet owns its draft and puts it on submit. WriteToAlumniSheet posts a
 * message and keeps the reply, from which MessageSentSheet words who was reached. Both submits
 * report failure by throwing an ApiError that carries a sentence for the user.
 */
#include "features/college/alumni_form.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/college/form_text.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/wrap_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

namespace {

// The ids are what the draft holds and the save body sends; the labels are only shown. An unknown
// occupation has no entry: the draft holds nullopt for it, and rebuild() adds a choice with an
// empty id to stand for it.
const Choice kOccupations[] = {
    {u"employed"_s, u"Employed"_s},
    {u"higher_studies"_s, u"Higher studies"_s},
    {u"business"_s, u"Own business"_s},
    {u"other"_s, u"Other"_s},
};

// Finds a key's slot in kAlumnusTexts, whose order is also the order of texts[]: "city" gives 2. A
// key outside the table gives 0, the email's slot, so a new field must be in the table before its
// key is used.
int textIndex(const char *key) {
  for (int i = 0; i < 6; ++i)
    if (qstrcmp(kAlumnusTexts[i], key) == 0) return i;
  return 0;
}

} // namespace

// Only a JSON true counts as consent; null or the text "true" leaves it off. An occupation that
// reads as null becomes nullopt, which the form shows as "Not known".
AlumnusDraft AlumnusDraft::of(const Json &record) {
  AlumnusDraft d;
  for (int i = 0; i < 6; ++i) d.texts[i] = str(at(record, kAlumnusTexts[i]));
  d.occupation = strOrNull(at(record, "occupation"));
  d.consent = at(record, "consent") == Json(true);
  return d;
}

QString &AlumnusDraft::text(const char *key) { return texts[textIndex(key)]; }

Json AlumnusDraft::toJson() const {
  Json out = Json::object();
  for (int i = 0; i < 6; ++i) {
    // Trimming happens only on the way out; the draft keeps what was typed. " Pune " is sent as
    // "Pune", and a field of blanks as null instead of an empty text.
    const QString t = texts[i].trimmed();
    out[kAlumnusTexts[i]] = t.isEmpty() ? Json() : Json(ss(t));
  }
  out["occupation"] = occupation ? Json(ss(*occupation)) : Json();
  out["consent"] = consent;
  return out;
}

// Gives an empty string for an id outside the table, the empty id included.
QString occupationLabel(const QString &id) {
  for (const Choice &c : kOccupations)
    if (c.id == id) return c.label;
  return {};
}

AlumnusFields::AlumnusFields(AlumnusDraft *draft, std::function<void()> changed, bool self, QWidget *parent)
    : QWidget(parent), draft_(draft), changed_(std::move(changed)), self_(self) {
  setObjectName(u"alumnusFields"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(10);
  rebuild();
}

// Null when the field is not on the form now, as organisation and designation depend on the
// occupation. rebuild() replaces the fields, so a pointer from here must not be kept across a
// change of occupation.
FormText *AlumnusFields::field(const char *key) const {
  for (const auto &[k, f] : fields_)
    if (k == QLatin1String(key)) return f;
  return nullptr;
}

// The empty id becomes nullopt and so is saved as null. The draft is set before rebuild(), which
// decides from it which fields to show, and `changed` runs last, when the new fields are in place.
void AlumnusFields::chooseOccupation(const QString &id) {
  draft_->occupation = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  rebuild();
  if (changed_) changed_();
}

void AlumnusFields::rebuild() {
  // The focused widget is about to be cleared away, so its object name is kept and the new widget
  // of that name gets the focus at the end. Without this, choosing an occupation would lose the
  // user's place in the form.
  QWidget *focused = focusWidget();
  const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
  clearLayout(box_);
  fields_.clear();
  QPointer<AlumnusFields> self(this);
  std::vector<Choice> choices{{QString(), u"Not known"_s}};
  for (const Choice &c : kOccupations) choices.push_back(c);
  picker_ = new KvPicker({.label = u"Now"_s,
                          .value = draft_->occupation.value_or(QString()),
                          .choices = choices,
                          .onChanged =
                              [self](QString id) {
                                if (self) self->chooseOccupation(id);
                              },
                          .labelAbove = true});
  picker_->setObjectName(u"occupationPicker"_s);
  box_->addWidget(picker_);
  const auto text = [&](const char *key, const QString &label, int max, const QString &hint = {}) {
    auto *f = new FormText({.label = label, .text = draft_->text(key), .hint = hint, .maxLength = max});
    f->field()->setObjectName(u"alumnus_"_s + QString::fromLatin1(key));
    AlumnusDraft *d = draft_;
    // Texts reach the draft as they are typed, which lets a rebuild refill the fields without
    // loss. The lambda keeps the bare `key` pointer; that holds because the calls below pass
    // string literals.
    connect(f, &FormText::changed, this, [d, f, key] { d->text(key) = f->text(); });
    fields_.emplace_back(QString::fromLatin1(key), f);
    box_->addWidget(f);
  };
  text("city", u"City"_s, 120, u"Bengaluru"_s);
  const QString occ = draft_->occupation.value_or(QString());
  // Organisation and designation are hidden for "Not known" and "Other", but their texts stay in
  // the draft: going from "Employed" to "Other" and back shows them again, and toJson() sends them
  // either way.
  if (draft_->occupation && occ != u"other") {
    text("organisation", occ == u"higher_studies" ? u"Institution"_s : occ == u"business" ? u"Business"_s : u"Organisation"_s, 200);
    text("designation", occ == u"higher_studies" ? u"Course"_s : u"Designation"_s, 160);
  }
  text("email", u"Email"_s, 160);
  text("phone", u"Phone"_s, 30);
  text("linkedin", u"LinkedIn"_s, 240, u"https://www.linkedin.com/in/your-name"_s);
  consent_ = new WrapCheck(self_ ? u"The college may contact me about alumni events, mentoring and placements"_s
                                 : u"Agrees to be contacted by the college"_s);
  consent_->setObjectName(u"alumnusConsent"_s);
  consent_->setFont(kvFont(13.5));
  consent_->setChecked(draft_->consent);
  // Connected after setChecked(), so filling the box from the draft does not count as a change.
  connect(consent_, &QCheckBox::toggled, this, [self](bool on) {
    if (!self) return;
    self->draft_->consent = on;
    if (self->changed_) self->changed_();
  });
  box_->addWidget(consent_);
  if (!focusName.isEmpty())
    if (auto *w = findChild<QWidget *>(focusName)) w->setFocus();
}

// The base reads the name before `row` is moved into row_, and draft_ is built from row_, so row_
// must stay declared before draft_.
AlumnusEditSheet::AlumnusEditSheet(Json row, QWidget *parent)
    : CollegeSheet(str(at(row, "name")), u"Save"_s, parent), row_(std::move(row)), draft_(AlumnusDraft::of(row_)) {
  setObjectName(u"alumnusEditSheet"_s);
  setFailureInSheet(true);
  QString intro = str(at(row_, "programme")) + u" · "_s + str(at(row_, "batch"));
  if (at(row_, "updated_by_self") == Json(true)) intro += u" · last updated by the graduate"_s;
  addWidget(plainLine(intro, body()));
  fields_ = new AlumnusFields(&draft_, {}, false);
  addWidget(fields_);
}

QCoro::Task<void> AlumnusEditSheet::submit(Json) {
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not save"_s);
  std::exception_ptr failure;
  try {
    const QString path = u"/api/erp/college/alumni/records/"_s + encodeComponent(str(at(row_, "student_id")));
    const Json body = draft_.toJson();
    co_await sheetWrites(*base).put(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  // The sentence is built from the caught exception alone, without touching the sheet, so this may
  // run before the check that the sheet still exists.
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not save"_s));
  if (!self) co_return;
  finishWith(QString(str(at(row_, "name")) + u": record saved"_s));
}

// The second sentence appears only when somebody was missed: in_app 1 with unreachable 0 gives "1
// alumnus got it in the app.", and unreachable 3 adds "3 have no email and no login."
QString sentSentence(const Json &reply) {
  const qint64 n = wholeOf(at(reply, "in_app")), u = wholeOf(at(reply, "unreachable"));
  QString s = QString::number(n) + (n == 1 ? u" alumnus"_s : u" alumni"_s) + u" got it in the app."_s;
  if (u >= 1) s += u" "_s + QString::number(u) + (u == 1 ? u" has"_s : u" have"_s) + u" no email and no login."_s;
  return s;
}

// An empty result also tells MessageSentSheet to leave out the addresses and their copy button.
QString byEmailLine(const Json &reply) {
  const std::vector<Json> rows = rowsOf(at(reply, "by_email"));
  if (rows.empty()) return {};
  if (rows.size() == 1) return u"One cannot sign in; send it by email:"_s;
  return u"These "_s + QString::number(rows.size()) + u" cannot sign in; send it to them by email:"_s;
}

QString byEmailAddresses(const Json &reply) {
  QStringList out;
  for (const Json &r : rowsOf(at(reply, "by_email"))) out << str(at(r, "email"));
  return out.join(u", "_s);
}

WriteToAlumniSheet::WriteToAlumniSheet(std::vector<Json> batches, QWidget *parent) : CollegeSheet(u"Write to alumni"_s, u"Send"_s, parent) {
  setObjectName(u"writeToAlumniSheet"_s);
  setFailureInSheet(true);
  addWidget(plainLine(u"Only to those who agreed to be contacted."_s, body()));
  // The empty id matches batchId_ as it starts, so a sheet sent with the picker untouched goes to
  // every batch.
  std::vector<Choice> choices{{QString(), u"Every batch"_s}};
  for (const Json &b : batches) choices.push_back({str(at(b, "id")), str(at(b, "name"))});
  QPointer<WriteToAlumniSheet> self(this);
  auto *to = new KvPicker({.label = u"To"_s,
                           .value = QString(),
                           .choices = choices,
                           .onChanged =
                               [self](QString id) {
                                 if (self) self->chooseBatch(id);
                               },
                           .labelAbove = true});
  to->setObjectName(u"alumniBatch"_s);
  addWidget(to);
  title_ = new FormText({.label = u"Title"_s, .text = {}, .hint = u"Alumni meet 2026"_s, .maxLength = 160});
  title_->field()->setObjectName(u"alumniTitle"_s);
  addWidget(title_);
  message_ = new FormText({.label = u"Message"_s, .text = {}, .lines = 4, .maxLength = 2000});
  message_->field()->setObjectName(u"alumniMessage"_s);
  addWidget(message_);
  connect(title_, &FormText::changed, this, [this] { recheck(); });
  connect(message_, &FormText::changed, this, [this] { recheck(); });
  recheck();
}

// Lengths are counted after trimming: a title of " Hi " counts 2 and keeps the button off. The
// constructor calls this last, so the empty form opens with sending disabled.
void WriteToAlumniSheet::recheck() {
  const bool ok = title_->text().trimmed().size() >= 3 && message_->text().trimmed().size() >= 5;
  submitButton()->setEnabled(ok && !busy());
}

Json WriteToAlumniSheet::sendBody() const {
  return Json{{"title", ss(title_->text().trimmed())},
              {"body", ss(message_->text().trimmed())},
              {"batch_id", batchId_.isEmpty() ? Json() : Json(ss(batchId_))}};
}

QCoro::Task<void> WriteToAlumniSheet::submit(Json) {
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not send"_s);
  submitButton()->setText(u"Sending…"_s);
  QPointer<WriteToAlumniSheet> self(this);
  std::exception_ptr failure;
  Json reply;
  try {
    const QString path = u"/api/erp/college/alumni/message"_s;
    const Json body = sendBody();
    reply = co_await sheetWrites(*base).post(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  // Checked before the button is touched, since the sheet can be destroyed while the post is under
  // way. The label is then put back on success and failure alike, before the throw.
  if (!self) co_return;
  submitButton()->setText(u"Send"_s);
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not send"_s));
  reply_ = mapOf(reply);
}

MessageSentSheet::MessageSentSheet(Json reply, QWidget *parent) : BottomSheet(parent) {
  setObjectName(u"messageSentSheet"_s);
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(20, 12, 20, 16);
  box->setSpacing(12);
  auto *heading = new QLabel(u"Message sent"_s, body());
  heading->setObjectName(u"sheetTitle"_s);
  applyHead(heading, Kv::head(17));
  box->addWidget(heading);
  QLabel *sentence = plainLine(sentSentence(reply), body(), Kv::ink, 13.5);
  sentence->setObjectName(u"sentSentence"_s);
  box->addWidget(sentence);
  if (const QString line = byEmailLine(reply); !line.isEmpty()) {
    box->addWidget(plainLine(line, body()));
    const QString addresses = byEmailAddresses(reply);
    auto *copyText = new KvCopyText(addresses, u"Email addresses"_s, body());
    copyText->setObjectName(u"emailAddresses"_s);
    copyText->setFont(kvFont(12.5));
    copyText->setWordWrap(true);
    box->addWidget(copyText);
    auto *copy = new QPushButton(kvKeyIcon(u"copy"_s, kvColor(Kv::brand)), u"Copy"_s, body());
    copy->setObjectName(u"copyAddresses"_s);
    copy->setProperty("kind", u"text"_s);
    copy->setAccessibleName(u"Copy the email addresses"_s);
    QPointer<MessageSentSheet> self(this);
    // The addresses are captured by value, so the copy does not depend on the sheet; only the
    // snack needs it.
    connect(copy, &QPushButton::clicked, this, [self, addresses] {
      QGuiApplication::clipboard()->setText(addresses);
      if (self) showSnack(self, u"Email addresses copied"_s);
    });
    box->addWidget(copy, 0, Qt::AlignLeft);
  }
  box->addStretch(1);
  auto *done = new QPushButton(kvKeyIcon(u"check"_s, kvColor(Kv::white)), u"Done"_s, body());
  done->setObjectName(u"done"_s);
  done->setProperty("kind", u"filled"_s);
  done->setDefault(true);
  const QString closing = u"Sent in the app to "_s + QString::number(wholeOf(at(reply, "in_app")));
  connect(done, &QPushButton::clicked, this, [this, closing] { finishWith(closing); });
  box->addWidget(done);
}

} // namespace kavrel::college_extras
