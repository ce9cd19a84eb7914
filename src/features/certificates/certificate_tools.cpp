/*
 * Runs the certificate tools of the office: issuing one kind to a whole class, adding a template,
 * storing a letterhead image and saving a sample page as HTML. Plain functions at the top work out
 * labels, targets, request bodies, messages and markup from their arguments alone; the coroutines
 * below them show dialogs, call the server and feed the answers through those functions. Each
 * coroutine keeps its screen in a QPointer, because the widget can be destroyed while a co_await
 * is pending, and tests it before showing anything. Templates and the letterhead live in server
 * settings, while bulk issue posts to the certificate register.
 */
#include "features/certificates/certificate_tools.h"
#include "features/common/table_export.h"

#include "core/academic/certificates.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/records/options.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/certificates/certificate_register.h"
#include "features/common/field_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

// The order here is the order of both dialogs' type lists. Headings are built by walking this
// list, so heading and kind share an index.
QStringList certificateMenuKinds() {
  return {u"bonafide"_s, u"transfer"_s,    u"character"_s, u"study"_s,      u"conduct"_s,    u"migration"_s,
          u"provisional"_s, u"fee"_s,      u"attendance"_s, u"insurance"_s, u"experience"_s, u"salary"_s};
}

// Joins each section to its class name, so section A of a class named VIII gives "VIII · A". A
// section whose class is unknown keeps an empty class part, " · A". The labels are compared as
// text in bulkIssueTargets, so a change of separator or spacing here must be matched by the labels
// offered in the dialog.
QHash<QString, QString> sectionLabelsById(const std::vector<Json> &classes, const std::vector<Json> &sections) {
  QHash<QString, QString> names;
  for (const Json &c : classes) {
    const QString id = fieldText(c, "id");
    // A repeated class id keeps its first name; a plain insert would let the last one win.
    if (!names.contains(id)) names.insert(id, fieldText(c, "name"));
  }
  QHash<QString, QString> out;
  for (const Json &s : sections)
    out.insert(fieldText(s, "id"), names.value(fieldText(s, "class_id")) + u" · "_s + fieldText(s, "name"));
  return out;
}

// Collects the students who already hold a certificate among `rows`. The rows must already be of a
// single kind, since the kind is not looked at here. A row that is not issued, such as a mere
// request, does not keep its student from being given one.
QSet<QString> certificateHolders(const std::vector<Json> &rows) {
  QSet<QString> out;
  for (const Json &row : rows) {
    const QString id = fieldText(row, "student_id");
    if (!id.isEmpty() && certificateIssued(row)) out.insert(id);
  }
  return out;
}

// Splits the chosen class into students to issue to and a count of those who hold the kind
// already, keeping the students' order. Students with no section, or with one missing from
// `labels`, are in neither. With 30 students in "VIII · A" and 4 of them in `holders`, the result
// is 26 students and alreadyHeld 4.
BulkTargets bulkIssueTargets(const std::vector<StudentRecord> &students, const QHash<QString, QString> &labels,
                             const QString &chosen, const QSet<QString> &holders) {
  BulkTargets out;
  for (const StudentRecord &s : students) {
    if (!s.sectionId) continue;
    const auto it = labels.constFind(*s.sectionId);
    if (it == labels.constEnd() || *it != chosen) continue;
    if (holders.contains(s.id)) ++out.alreadyHeld;
    else out.students.push_back(s);
  }
  return out;
}

QString bulkIssueLine(int count, const QString &label, const QString &heading) {
  return QString::number(count) + u" student"_s + (count == 1 ? u""_s : u"s"_s) + u" in "_s + label +
         u" will each receive a "_s + heading + u"."_s;
}

// The register entry for one student. An empty admission number is left out rather than sent as an
// empty string. The status goes out as "issued", a value certificateIssued accepts, so such a row
// counts its student as a holder.
Json bulkCertificateBody(const StudentRecord &s, const QString &label, const QString &kind) {
  Json body{{"student_id", ss(s.id)}, {"student_name", ss(s.name())}};
  if (!s.admissionNo.isEmpty()) body["adm_no"] = ss(s.admissionNo);
  body["class_section"] = ss(label);
  body["cert_type"] = ss(kind);
  body["status"] = "issued";
  return body;
}

// 3 issued and 2 skipped gives "3 certificates issued · 2 students already had one"; with a
// failure the first part becomes "3 issued, then: " and the message, so the user still learns how
// many went through. Nothing is said of skipped students when there were none.
QString bulkIssueOutcome(int issued, int skipped, const std::optional<QString> &failure) {
  QString text = failure ? QString(QString::number(issued) + u" issued, then: "_s + *failure)
                         : QString(QString::number(issued) + u" certificate"_s + (issued == 1 ? u""_s : u"s"_s) + u" issued"_s);
  if (skipped > 0)
    text += u" · "_s + QString::number(skipped) + (skipped == 1 ? u" student already had one"_s : u" students already had one"_s);
  return text;
}

// Turns the dialog's entries into the stored form. The id and created_at come from the same `now`,
// and the id is only as distinct as its millisecond. Typed texts are trimmed, and a name of
// nothing but spaces becomes "Untitled"; picked values are stored as they are.
Json certificateTemplateItem(const TemplateEntries &e, const QDateTime &now) {
  const QString name = e.name.trimmed();
  return Json{{"id", ss(u"tpl-"_s + QString::number(now.toMSecsSinceEpoch()))},
              {"name", ss(name.isEmpty() ? u"Untitled"_s : name)},
              {"type", ss(e.type)},
              {"prefix", ss(e.prefix.trimmed())},
              {"title", ss(e.title.trimmed())},
              {"body", ss(e.body.trimmed())},
              {"signatory", ss(e.signatory.trimmed())},
              {"designation", ss(e.designation)},
              {"letterhead", ss(e.letterhead)},
              {"seal", ss(e.seal)},
              {"created_at", ss(now.toUTC().toString(Qt::ISODateWithMs))}};
}

// Appends the item and leaves the document's other keys and earlier items in place. A document
// that is not an object, or an "items" that is not an array, is replaced by an empty one first, so
// the append has an array to go to.
Json withTemplateItem(Json document, const Json &item) {
  if (!document.is_object()) document = Json::object();
  // `contains` has to come first: indexing a missing key of a non-const Json would add it as null.
  Json items = document.contains("items") && document["items"].is_array() ? document["items"] : Json::array();
  items.push_back(item);
  document["items"] = std::move(items);
  return document;
}

// Judges the type by the file name alone. "scan.JPG" gives image/jpeg and "scan.svg" gives
// nothing. A name with no usable extension, such as "scan", "scan." or ".webp", is taken as png.
std::optional<QString> letterheadMime(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  QString ext = dot > 0 && dot < fileName.size() - 1 ? fileName.mid(dot + 1).toLower() : u"png"_s;
  static const QStringList taken{u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s};
  if (!taken.contains(ext)) return std::nullopt;
  // The registered type is image/jpeg, so "jpg" cannot simply be put after "image/" like the
  // others.
  return ext == u"jpg" ? u"image/jpeg"_s : QString(u"image/"_s + ext);
}

// ---- the sample ------------------------------------------------------------------------------

QString sampleEscape(const QString &text) {
  QString out = text;
  // The ampersand must go first; done last, it would turn the "&lt;" just written into "&amp;lt;".
  // Quotes are left alone, so the result suits text between tags, not attribute values.
  out.replace(u"&"_s, u"&amp;"_s).replace(u"<"_s, u"&lt;"_s).replace(u">"_s, u"&gt;"_s);
  return out;
}

// "Bonafide (New)" becomes "bonafide-new-" and then "bonafide-new-sample.html". A run of other
// characters gives a single dash, so removing one at each end is enough.
QString certificateSampleFileName(const Json &row) {
  static const QRegularExpression others(u"[^a-z0-9]+"_s);
  QString name = fieldText(row, "name");
  if (name.isEmpty()) name = u"certificate"_s;
  name = name.toLower().replace(others, u"-"_s);
  if (name.startsWith(u'-')) name.remove(0, 1);
  if (name.endsWith(u'-')) name.chop(1);
  return name + u"-sample.html"_s;
}

namespace {

// "Green Valley School" gives "GVS". Words that start with a digit or a sign are passed over, and
// a name that leaves no letters gives "S", so the sample admission number always has a prefix.
QString initialsOf(const QString &school) {
  QString out;
  for (const QString &word : school.split(u' ', Qt::SkipEmptyParts))
    if (word[0].isLetter()) out += word[0].toUpper();
  return out.isEmpty() ? u"S"_s : out;
}

// Fills the template's placeholders with sample values and returns HTML. It walks the matches
// once, copying the text between them, so a value put in is not searched for placeholders again.
// "{class}, {house}" gives "Class VIII, {house}".
QString sampleBody(const QString &body, const QString &school) {
  const QHash<QString, QString> values{{u"student_name"_s, u"Ananya Sharma"_s},
                                       {u"father_name"_s, u"Mr. Rajesh Sharma"_s},
                                       {u"mother_name"_s, u"Mrs. Kavita Sharma"_s},
                                       {u"class"_s, u"Class VIII"_s},
                                       {u"section"_s, u"A"_s},
                                       {u"admission_no"_s, initialsOf(school) + u"/2023/0876"_s},
                                       {u"roll_no"_s, u"18"_s},
                                       {u"session"_s, u"2025-2026"_s},
                                       {u"issue_date"_s, u"15 May 2025"_s},
                                       {u"dob"_s, u"12 Jul 2011"_s}};
  // Only lower-case letters and underscores make a placeholder; "{Class}" or "{roll2}" stays in
  // the text as typed.
  static const QRegularExpression placeholder(u"\\{([a-z_]+)\\}"_s);
  QString out;
  qsizetype at = 0;
  for (auto it = placeholder.globalMatch(body); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += body.mid(at, m.capturedStart() - at);
    // An unknown name falls back to the whole match, braces included, so a misspelt placeholder
    // shows up in the sample instead of vanishing.
    out += values.value(m.captured(1), m.captured(0));
    at = m.capturedEnd();
  }
  // The text after the last placeholder, or the whole body when there was none.
  out += body.mid(at);
  // Escaping comes after the filling, so that the template's text and the values are both covered,
  // and before the line breaks, whose tags would otherwise be escaped and shown as text.
  return sampleEscape(out).replace(u"\n"_s, u"<br/>"_s);
}

// One signatory's column in the footer. An empty field and the word "None" both mean no such
// signatory and give an empty string, so the footer closes up without a gap.
QString signatureBlock(const Json &row, const char *key, bool signature, const QString &school) {
  QString name = fieldText(row, key);
  if (name.isEmpty()) name = u"None"_s;
  if (name == u"None") return {};
  const QString mark = signature ? u"<div style=\"color:#94a3b8;font:italic 18px Georgia,serif\">signature</div>"_s
                                 : u"<div style=\"height:24px\"></div>"_s;
  return u"<div style=\"text-align:center;min-width:8rem\">"_s + mark +
         u"<div style=\"border-top:1px solid #94a3b8;padding-top:4px\"><div style=\"font-size:12px;font-weight:600\">"_s +
         sampleEscape(name) + u"</div><div style=\"font-size:10px;color:#64748b\">"_s + sampleEscape(school) +
         u"</div></div></div>"_s;
}

// Read with fromLatin1, so keep this text plain ASCII: a character stored as several UTF-8 bytes
// would come out as several wrong ones. The print rule at the end drops the page background and
// the hint, leaving just the certificate on paper.
const char *sampleStyle =
    "*{box-sizing:border-box}"
    "body{margin:0;padding:32px;background:#f1f5f9;font-family:Arial,Helvetica,sans-serif;color:#334155}"
    ".sheet{max-width:820px;margin:0 auto;background:#fff;padding:8px}"
    ".frame{border:2px solid #b08d57;padding:6px}"
    ".inner{border:1px solid #b08d57;padding:40px}"
    ".title{font:bold 26px Georgia,serif;text-transform:uppercase;letter-spacing:.08em;text-align:center;color:#0f172a;"
    "margin:0}"
    ".subtitle{font:600 13px Georgia,serif;text-transform:uppercase;letter-spacing:.2em;text-align:center;color:#b08d57;"
    "margin:6px 0 0}"
    ".rule{display:flex;justify-content:center;align-items:center;gap:8px;color:#b08d57;margin-top:8px}"
    ".rule .line{display:inline-block;height:1px;width:64px;background:#b08d57}"
    ".body{margin-top:28px;text-align:center;font:15px Georgia,serif;line-height:2}"
    ".footer{margin-top:48px;display:flex;flex-wrap:wrap;align-items:flex-end;justify-content:space-between;gap:24px}"
    ".meta{font-size:12px;color:#64748b}"
    ".sigs{display:flex;align-items:flex-end;gap:40px}"
    ".hint{max-width:820px;margin:16px auto 0;font-size:12px;color:#94a3b8}"
    "@media print{body{background:#fff;padding:0}.hint{display:none}}";

} // namespace

// Builds the whole sample page from a template row, with a fixed date and made-up student details.
// The language appears only in the hint below the sheet; it does not translate anything.
QString certificateSampleHtml(const Json &row, const QString &schoolName) {
  const Json opts = row.is_object() && row.contains("opts") && row["opts"].is_object() ? row["opts"] : Json::object();
  // Only a JSON true switches an option on. A missing key, or the string "true", leaves it off.
  auto flag = [&opts](const char *key) { return opts.value(key, Json(false)) == Json(true); };
  QString name = fieldText(row, "name");
  if (name.isEmpty()) name = u"Certificate"_s;
  static const QRegularExpression finalWord(u"\\s*certificate$"_s, QRegularExpression::CaseInsensitiveOption);
  QString subject = name;
  // The markup adds " Certificate" itself, so a name that ends with the word loses it here, in any
  // case: "Transfer certificate" becomes "Transfer" and is shown as "Transfer Certificate".
  subject.remove(finalWord);
  QString language = fieldText(row, "language");
  if (language.isEmpty()) language = u"English"_s;
  // For the heading only. sampleBody and signatureBlock escape for themselves and must get the raw
  // schoolName, or "&" would reach the page as "&amp;amp;".
  const QString school = sampleEscape(schoolName);
  QString meta = u"<div>Issue Date: 15 May 2025</div>"_s;
  // The row's code is the prefix of the sample number: code "BON" gives "BON/2025/0156".
  if (flag("serial"))
    meta += u"<div style=\"margin-top:4px\">Certificate No.: "_s + sampleEscape(fieldText(row, "code")) + u"/2025/0156</div>"_s;
  const bool signature = flag("signature");
  return u"<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>"_s +
         sampleEscape(name) + u" — Sample</title><style>"_s + QString::fromLatin1(sampleStyle) +
         u"</style></head><body><div class=\"sheet\"><div class=\"frame\"><div class=\"inner\"><h1 class=\"title\">"_s +
         school + u"</h1><p class=\"subtitle\">"_s + sampleEscape(subject) +
         u" Certificate</p><div class=\"rule\"><span class=\"line\"></span><span>&#10022;</span><span class=\"line\"></span>"
         u"</div><p class=\"body\">"_s +
         sampleBody(fieldText(row, "body"), schoolName) + u"</p><div class=\"footer\"><div class=\"meta\">"_s + meta +
         u"</div><div class=\"sigs\">"_s + signatureBlock(row, "signatory", signature, schoolName) +
         signatureBlock(row, "coSignatory", signature, schoolName) +
         u"</div></div></div></div></div><p class=\"hint\">Sample certificate • "_s + sampleEscape(language) +
         u". Open Print (Ctrl/Cmd + P) and choose &ldquo;Save as PDF&rdquo; to export.</p></body></html>"_s;
}

// ---- the dialogs -----------------------------------------------------------------------------

namespace {

// Only an ApiError's own message is passed on to the user; any other exception gives the caller's
// wording. The exception must be caught by reference, since a copy sliced to std::exception would
// fail the cast.
QString errorText(const std::exception &e, const QString &otherwise) {
  if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  return otherwise;
}

// The dialog belongs to the window of `context`, so it can be destroyed with that window while a
// tool is waiting on it. Callers therefore hold it in a QPointer, and delete it themselves once it
// is answered.
QDialog *toolDialog(QWidget *context, const QString &name, const QString &title) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(name);
  dialog->setWindowTitle(title);
  dialog->setAccessibleName(title);
  return dialog;
}

// Shows the labels and keeps the value of the same index as item data; a label without a value
// stands for itself. Read currentData for the value and currentText for what the user saw.
QComboBox *dropDown(QWidget *parent, const QString &name, const QStringList &labels, const QStringList &values) {
  auto *box = new QComboBox(parent);
  box->setObjectName(name);
  for (int i = 0; i < labels.size(); ++i) box->addItem(labels[i], values.value(i, labels[i]));
  return box;
}

// Cancel and the dialog's own button, which closes it accepted.
QHBoxLayout *buttonRow(QDialog *dialog, const QString &confirm, const QString &confirmName) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setObjectName(u"toolCancel"_s);
  // Otherwise Cancel would become the default button when it gets the focus, and Enter would
  // cancel instead of confirming.
  cancel->setAutoDefault(false);
  auto *ok = new QPushButton(confirm, dialog);
  ok->setObjectName(confirmName);
  ok->setProperty("kind", u"filled"_s);
  ok->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(ok);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return row;
}

} // namespace

// Issues one kind to every student of a class who does not hold it yet. The holders are read only
// after the dialog is accepted, because the query needs the chosen kind. Requests go out one after
// another and stop at the first failure.
QCoro::Task<void> bulkIssueCertificates(QWidget *context, KavrelApi &api, Json) {
  QPointer<QWidget> screen(context);
  // QCoro tasks start when they are called, so the three reads run side by side; awaiting each
  // call in turn would add up their waiting times.
  QCoro::Task<std::vector<StudentRecord>> studentsRead = api.erp.allStudents();
  QCoro::Task<std::vector<Json>> classesRead = api.erp.classes();
  QCoro::Task<std::vector<Json>> sectionsRead = api.erp.sections();
  std::vector<StudentRecord> students;
  std::vector<Json> classes, sections;
  try {
    students = co_await std::move(studentsRead);
    classes = co_await std::move(classesRead);
    sections = co_await std::move(sectionsRead);
  } catch (const std::exception &) {
    co_return; // the tool ends before its dialog, as the register shows nothing for it
  }
  if (!screen) co_return;
  // The dialog offers `choices` while the students are matched through `labels`, so both must
  // spell a section in exactly the same way or a chosen class would find no students.
  const QStringList choices = classSectionLabels(classes, sections);
  const QHash<QString, QString> labels = sectionLabelsById(classes, sections);

  QPointer<QDialog> dialog = toolDialog(screen, u"bulkIssueDialog"_s, u"Bulk Issue Certificates"_s);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  box->addWidget(plainLine(u"Bulk Issue Certificates"_s, dialog, Kv::ink, 17, 700));
  box->addWidget(plainLine(u"Issue the same certificate to every student in a class."_s, dialog, Kv::secondary, 13, 400));
  auto *klass = dropDown(dialog, u"bulkClass"_s, choices, choices);
  klass->setPlaceholderText(u"Select a class"_s);
  // No class is preselected, so accepting without a choice leads to the "Select a class." message
  // rather than to issuing for whichever class is first.
  klass->setCurrentIndex(-1);
  box->addWidget(new FieldLabel(u"Class"_s, klass, dialog));
  QStringList headings;
  for (const QString &k : certificateMenuKinds()) headings << certificateHeading(k);
  auto *kind = dropDown(dialog, u"bulkKind"_s, headings, certificateMenuKinds());
  box->addWidget(new FieldLabel(u"Certificate Type"_s, kind, dialog));
  auto *count = plainLine(QString(), dialog, Kv::accent, 13, 600);
  count->setObjectName(u"bulkCount"_s);
  count->hide();
  box->addWidget(count);
  box->addLayout(buttonRow(dialog, u"Issue"_s, u"bulkIssue"_s));
  QDialog *shown = dialog;
  auto follow = [shown, klass, kind, count, students, labels] {
    if (klass->currentIndex() < 0) return count->hide();
    const QString label = klass->currentText();
    // The holders are not known yet, so an empty set is passed and the line counts the whole
    // class. If it says 30 and 4 hold the certificate already, 26 are issued.
    const int n = int(bulkIssueTargets(students, labels, label, {}).students.size());
    count->setText(bulkIssueLine(n, label, certificateHeading(kind->currentData().toString())));
    count->show();
    shown->adjustSize(); // the wrapped line needs its height
  };
  // The dialog is the connection's context object, so `follow`, which holds bare pointers to the
  // dialog's widgets, is not called once the dialog is gone.
  QObject::connect(klass, &QComboBox::currentIndexChanged, dialog, follow);
  QObject::connect(kind, &QComboBox::currentIndexChanged, dialog, follow);
  // At most 400 wide, but 32 less than a narrow window: a window of 360 gives 328.
  dialog->setMinimumWidth(std::min(400, screen->window()->width() - 32));
  dialog->adjustSize();
  klass->setFocus();
  const int answer = co_await openAndWait(dialog);
  // The choices are read before the dialog is let go. `dialog` is tested first because klass and
  // kind are its children and are destroyed with it.
  const QString chosen = dialog && klass->currentIndex() >= 0 ? klass->currentText() : QString();
  const QString certType = dialog ? kind->currentData().toString() : QString();
  if (dialog) dialog->deleteLater();
  if (!screen || answer != QDialog::Accepted) co_return;
  if (chosen.isEmpty()) {
    showSnack(screen, u"Select a class."_s);
    co_return;
  }
  // Who holds this kind already: issuing to them again would give a second certificate.
  QSet<QString> holders;
  try {
    // The percent-encoded kind is pure ASCII, so fromLatin1 loses nothing.
    const QString path = u"/api/erp/certificates?cert_type="_s + QString::fromLatin1(QUrl::toPercentEncoding(certType));
    ErpApi fresh(api.client.fresh());
    const std::vector<Json> held = co_await fresh.allPages(path);
    holders = certificateHolders(held);
  } catch (const std::exception &e) {
    // Nothing has been issued at this point. Going on without the list would treat every student
    // as having no certificate.
    if (screen) showSnack(screen, u"Could not check who already holds this certificate: "_s + errorText(e, u"the register could not be read."_s));
    co_return;
  }
  if (!screen) co_return;
  // The same selection as in the dialog's count, now with the real holders taken out.
  const BulkTargets targets = bulkIssueTargets(students, labels, chosen, holders);
  if (targets.students.empty()) {
    // An empty list has two causes: with alreadyHeld above 0 all matched students hold the
    // certificate, with 0 no student matched the class.
    showSnack(screen, targets.alreadyHeld > 0
                          ? QString(u"Every student in that class already has a "_s + certificateHeading(certType) + u"."_s)
                          : u"No students found in that class."_s);
    co_return;
  }
  QObject run; // one submission: a lost reply retried in this run keeps its key
  int issued = 0;
  std::optional<QString> failure;
  // The loop does not look at the screen: closing it midway drops the final message but the
  // remaining certificates are still issued.
  for (const StudentRecord &s : targets.students) {
    try {
      const Json body = bulkCertificateBody(s, chosen, certType);
      co_await onceParts(&run, api.client).post(u"/api/erp/certificates"_s, body);
      ++issued;
    } catch (const std::exception &e) {
      failure = errorText(e, u"Bulk issue failed"_s);
      // Certificates already issued stay issued. Running the tool again reads the holders anew, so
      // it can carry on with the students who are left.
      break;
    }
  }
  if (!failure) onceDone(&run);
  if (screen) showSnackFor(screen, bulkIssueOutcome(issued, targets.alreadyHeld, failure), 6000);
}

// Asks for a template's fields and adds it to the one settings document that holds the templates.
// Saving therefore means reading that document, appending the item and writing the whole back.
QCoro::Task<void> createCertificateTemplate(QWidget *context, KavrelApi &api, Json) {
  QPointer<QWidget> screen(context);
  QPointer<QDialog> dialog = toolDialog(context, u"createTemplateDialog"_s, u"Create Template"_s);
  auto *outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(20, 18, 20, 14);
  outer->addWidget(plainLine(u"Create Template"_s, dialog, Kv::ink, 17, 700));
  auto *scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Has no parent yet; setWidget below hands it to the scroll area, which then owns it and its
  // fields.
  auto *inner = new QWidget;
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  auto text = [inner, box](const QString &name, const QString &caption, const QString &initial) {
    auto *field = new QLineEdit(initial, inner);
    field->setObjectName(name);
    box->addWidget(new FieldLabel(caption, field, inner));
    return field;
  };
  auto pick = [inner, box](const QString &name, const QString &caption, const QStringList &labels) {
    auto *combo = dropDown(inner, name, labels, labels);
    box->addWidget(new FieldLabel(caption, combo, inner));
    return combo;
  };
  QStringList headings;
  for (const QString &k : certificateMenuKinds()) headings << certificateHeading(k);
  QLineEdit *name = text(u"templateName"_s, u"Template Name *"_s, {});
  // Stored as the heading the user sees, since the entries take currentText; bulk issue sends the
  // kind from currentData instead.
  QComboBox *type = pick(u"templateType"_s, u"Certificate Type"_s, headings);
  QLineEdit *prefix = text(u"templatePrefix"_s, u"Certificate No. Prefix"_s, {});
  QLineEdit *title = text(u"templateTitle"_s, u"Certificate Heading"_s, u"BONAFIDE CERTIFICATE"_s);
  auto *body = new QPlainTextEdit(inner);
  body->setObjectName(u"templateBody"_s);
  // Tab moves on to the next field instead of typing a tab into the body.
  body->setTabChangesFocus(true);
  body->setFixedHeight(QFontMetrics(body->font()).lineSpacing() * 3 + 16);
  box->addWidget(new FieldLabel(u"Body text"_s, body, inner));
  QLineEdit *signatory = text(u"templateSignatory"_s, u"Signatory Name"_s, {});
  QComboBox *designation = pick(u"templateDesignation"_s, u"Signatory Designation"_s,
                                {u"Principal"_s, u"Vice Principal"_s, u"Headmaster"_s, u"Administrator"_s});
  QComboBox *letterhead = pick(u"templateLetterhead"_s, u"Use School Letterhead"_s, {u"Yes"_s, u"No"_s});
  QComboBox *seal = pick(u"templateSeal"_s, u"Include Official Seal"_s, {u"Yes"_s, u"No"_s});
  scroll->setWidget(inner);
  scroll->setMinimumWidth(std::min(420, context ? context->window()->width() - 40 : 420));
  outer->addWidget(scroll, 1);
  outer->addLayout(buttonRow(dialog, u"Create Template"_s, u"createTemplate"_s));
  name->setFocus();
  const int answer = co_await openAndWait(dialog);
  // If the dialog is gone, its fields are gone too, so this must come before they are read.
  if (!dialog) co_return;
  // The values go in by position and are all strings, so a swapped pair would still compile; keep
  // them in the order of TemplateEntries.
  const TemplateEntries entries{name->text(),      type->currentText(),        prefix->text(),
                                title->text(),     body->toPlainText(),        signatory->text(),
                                designation->currentText(), letterhead->currentText(), seal->currentText()};
  dialog->deleteLater();
  if (!screen || answer != QDialog::Accepted) co_return;
  const Json item = certificateTemplateItem(entries, Clock::now());
  QString failure;
  try {
    ErpApi fresh(api.client.fresh());
    // No stored setting is not an error: the first template starts from an empty object, and
    // withTemplateItem adds the list.
    const std::optional<Json> stored = co_await fresh.setting(u"certificate_templates"_s);
    // a failed read stops here: writing the whole document without it would wipe the others
    Json document = stored ? stored->value("value", Json::object()) : Json::object();
    // A screen closed during the read ends the tool before anything is written.
    if (!screen) co_return;
    QObject write;
    ErpApi writes(once(&write, api.client));
    co_await writes.putSetting(u"certificate_templates"_s, withTemplateItem(std::move(document), item));
  } catch (const std::exception &e) {
    failure = errorText(e, u"Could not save the template"_s);
  }
  if (!screen) co_return;
  // The name comes from the item, not from the field, so a blank one is reported as "Untitled",
  // the name it was stored under.
  showSnack(screen, failure.isEmpty() ? u"Template \""_s + fieldText(item, "name") + u"\" created"_s : failure);
}

// Stores a picked image as a data URL within the setting itself, so no separate file is uploaded.
QCoro::Task<void> uploadCertificateLetterhead(QWidget *context, KavrelApi &api, Json) {
  QPointer<QWidget> screen(context);
  // 2 MiB, counted on the file itself. Base64 makes it a third longer, so a file of 2,097,152
  // bytes is sent as 2,796,204 characters.
  constexpr qint64 most = 2 * 1048576;
  const std::optional<PickedFile> file =
      co_await pickFileOrTell(context, PickType::images, most, [](const PickedFile &f) { return fileOverLimit(f, most); });
  if (!file || !screen) co_return;
  const std::optional<QString> mime = letterheadMime(file->name);
  if (!mime) {
    showSnack(screen, u"Letterhead must be an image (PNG/JPG)."_s);
    co_return;
  }
  // Written without reading the setting first: the value holds a single letterhead, so a new one
  // takes the place of the old.
  const Json value{{"image", ss(u"data:"_s + *mime + u";base64,"_s + QString::fromLatin1(file->bytes.toBase64()))},
                   {"name", ss(file->name)}};
  QString failure;
  try {
    QObject write;
    ErpApi writes(once(&write, api.client));
    co_await writes.putSetting(u"certificate_letterhead"_s, value);
  } catch (const std::exception &e) {
    failure = errorText(e, u"Could not save the letterhead"_s);
  }
  if (screen) showSnack(screen, failure.isEmpty() ? u"Letterhead saved"_s : failure);
}

// The page is built here from the row, so the server is not asked and the api argument goes
// unused.
QCoro::Task<void> downloadCertificateSample(QWidget *context, KavrelApi &, Json row) {
  QPointer<QWidget> screen(context);
  // Uses `context` directly, which is fine only because no co_await has happened yet.
  const QString html = certificateSampleHtml(row, schoolNameOf(context));
  try {
    // The bytes must be UTF-8, as the page's own charset tag says; the title's dash and the hint's
    // bullet would be garbled otherwise.
    const SavedFile saved = co_await saveFile(certificateSampleFileName(row), html.toUtf8(), u"text/html;charset=utf-8"_s);
    if (screen) tellSaved(screen, saved, u"Sample certificate downloaded"_s);
  } catch (const std::exception &e) {
    if (screen) showSnack(screen, QString::fromUtf8(e.what()));
  }
}

} // namespace kavrel
