/*
 * Shows, prints, checks and withdraws certificates from the JSON records the server sends. One set
 * of functions turns a record into its date, year, wording, verdict and file name; the preview,
 * the PDF page and the dialogs all draw on these, so the same record reads alike on screen and on
 * paper. Staff actions are coroutines that build a dialog or sheet, wait for it to close and then
 * delete it. Family and personal views instead fetch a finished HTML document from the server and
 * show, save or print it. Widgets are held through QPointer, because they may be destroyed while a
 * request is under way.
 */
#include "features/certificates/certificate_register.h"

#include "features/certificates/certificates_kit.h"
#include "features/common/length_limit.h"
#include "core/academic/certificates.h"
#include "core/api/kavrel_api.h"
#include "core/api/paging.h"
#include "core/forms/service_calls.h"
#include "core/net/api_error.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/rupee_text.h"
#include "features/common/bottom_sheet.h"
#include "features/common/html_preview.h"
#include "features/common/kv_app_bar.h"
#include "features/common/page_wait.h"
#include "features/common/platform_glue.h"
#include "features/common/table_export.h"
#include "features/common/kv_theme.h"
#include "features/common/once_text_dialog.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_print.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Stands in for any empty field that is printed or shown, so a missing certificate number reads
// "Ref No: —" instead of ending in a bare colon.
QString orDash(const QString &s) { return s.isEmpty() ? u"—"_s : s; }

QString kindHeading(const Json &record) { return certificateHeading(fieldText(record, "cert_type")); }

// A listed kind's heading, else the kind as the server sent it.
QString headingOrRaw(const QString &kind) {
  for (const CertKind &k : certificateKinds())
    if (k.key == kind) return k.heading;
  return kind;
}

// Lets revokeCertificateMessage tell a kind that has a heading from one that does not, where
// headingOrRaw would put the server's raw key into the sentence.
bool listedKind(const QString &kind) {
  for (const CertKind &k : certificateKinds())
    if (k.key == kind) return true;
  return false;
}

// The issue date wins; a certificate not yet issued shows the day it was requested. With neither,
// certificateDate gets a null and answers with a dash.
QString recordDate(const Json &record) {
  const QString issued = fieldText(record, "issued_date");
  return certificateDate(issued.isEmpty() ? record.value("request_date", Json()) : Json(ss(issued)));
}

// Names the print job after the certificate number, or after the kind's heading while there is no
// number yet.
QString jobName(const Json &record) {
  const QString no = fieldText(record, "certificate_no");
  return no.isEmpty() ? kindHeading(record) : no;
}

// The seal at the left and the signatory's block at the right, on one bottom edge.
class SealAndSignature final : public PdfElement {
public:
  explicit SealAndSignature(QString signatory) : signatory_(std::move(signatory)) {}
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    // The signature block is 160 wide at most and gives way on a narrow page: a width of 500
    // leaves it at 160, a width of 300 cuts it to 150.
    const double block = std::min(160.0, width / 2);
    const PdfBlock name = pdfBlock(ctx, *pdfParagraph({PdfSpan{signatory_, 11, true}}, {Qt::AlignHCenter}), block);
    const PdfBlock role =
        pdfBlock(ctx, *pdfParagraph({PdfSpan{u"Principal"_s, 9, false, false, pdfGrey}}, {Qt::AlignHCenter}), block);
    const QFont seal = ctx.font(8);
    // The signature needs 1 for its rule, 5 for the gap below it and the two text heights; the
    // element is at least as tall as the 80-unit seal. With a name of 14 and a role of 11,
    // signHeight is 31 and the height stays 80. A name that wraps onto many lines can push it past
    // 80.
    const double signHeight = 1 + 5 + name.height + role.height, height = std::max(80.0, signHeight);
    // Captured by value: painting uses copies of the laid-out blocks and measures, not this
    // object, so the atom may be painted after layout() has returned and its locals are gone.
    PdfAtom atom{height, [=](QPainter &p, QPointF at) {
                   p.save();
                   QPen dashed(QColor(0x9E, 0x9E, 0x9E), 1);
                   dashed.setDashPattern({3, 3});
                   p.setPen(dashed);
                   // Both parts are measured up from the bottom edge. In the 80-high case with a
                   // signHeight of 31, the circle starts at 0 and the signature's rule at 49, and
                   // both end at 80.
                   const QRectF circle(at.x(), at.y() + height - 80, 80, 80);
                   p.drawEllipse(circle);
                   p.setFont(seal);
                   p.setPen(pdfGrey);
                   p.drawText(circle, Qt::AlignCenter, u"School Seal"_s);
                   const double left = at.x() + width - block, top = at.y() + height - signHeight;
                   p.setPen(QPen(Qt::black, 1));
                   // Half a unit down centres the 1-unit pen within the first unit of the block,
                   // which signHeight set aside for the rule.
                   p.drawLine(QPointF(left, top + 0.5), QPointF(left + block, top + 0.5));
                   p.restore();
                   // The name starts 6 below the block's top, past the rule and its gap. The
                   // painter is restored first, so the dashed pen and the seal's font do not carry
                   // over into the text blocks.
                   name.paint(p, QPointF(left, top + 6));
                   role.paint(p, QPointF(left, top + 6 + name.height));
                 }};
    return {atom};
  }
  // Smallest and preferred width are the same fixed figure, so a long signatory's name does not
  // widen the element; it wraps inside its block instead.
  PdfWidths widths(const PdfContext &) const override { return {250, 250}; }

private:
  QString signatory_;
};

// "Ref No" at the left and "Date" at the right of one line.
class RefLine final : public PdfElement {
public:
  RefLine(QString left, QString right)
      : left_(pdfParagraph({PdfSpan{std::move(left), 10}})),
        right_(pdfParagraph({PdfSpan{std::move(right), 10}}, {Qt::AlignRight})) {}
  // Each side is laid out in half the width and the taller one sets the height, so a long
  // reference number wraps within its half instead of running into the date.
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    const double half = width / 2;
    const PdfBlock l = pdfBlock(ctx, *left_, half), r = pdfBlock(ctx, *right_, half);
    // The blocks are captured by value, as the atom is painted after this call has ended.
    return {PdfAtom{std::max(l.height, r.height), [l, r, half](QPainter &p, QPointF at) {
                      l.paint(p, at);
                      r.paint(p, at + QPointF(half, 0));
                    }}};
  }
  PdfWidths widths(const PdfContext &ctx) const override {
    return {std::max(left_->widths(ctx).min, right_->widths(ctx).min), left_->widths(ctx).max + right_->widths(ctx).max};
  }

private:
  PdfElementPtr left_, right_;
};

PdfElementPtr refLine(const Json &record) {
  return std::make_shared<RefLine>(u"Ref No: "_s + orDash(fieldText(record, "certificate_no")),
                                   u"Date: "_s + recordDate(record));
}

QLabel *line(const QString &text, QWidget *parent, Argb color, double size, int weight) {
  return plainLine(text, parent, color, size, weight);
}

} // namespace

namespace {
// The date part of a date or timestamp field, as written.
std::optional<QDate> dayOf(const Json &record, const char *key) {
  // Ten characters are the whole of yyyy-MM-dd, so "2025-03-31T23:30:00Z" gives 31 March with no
  // shift to local time. A late-evening stamp therefore stays on the day it was written for.
  return parseIsoDate(fieldText(record, key).trimmed().left(10));
}
} // namespace

// The day that picks the academic year: issue date, then request date, then today. An unreadable
// date counts as missing and falls through to the next, so there is always a day to work with.
QDate certificateDay(const Json &record) {
  if (const auto issued = dayOf(record, "issued_date")) return *issued;
  if (const auto requested = dayOf(record, "request_date")) return *requested;
  return Clock::today();
}

// Takes the first listed year whose span holds the day, both ends included, and prefers its name
// to its code. A year with a missing or unreadable end is passed over, and so is one with neither
// name nor code, which leaves a later match free to answer.
QString certificateYearLabel(const std::vector<Json> &years, const QDate &day) {
  for (const Json &y : years) {
    if (!y.is_object()) continue;
    const std::optional<QDate> from = dayOf(y, "start_date"), to = dayOf(y, "end_date");
    if (!from || !to || day < *from || day > *to) continue;
    const QString name = fieldText(y, "name").trimmed();
    if (!name.isEmpty()) return name;
    const QString code = fieldText(y, "code").trimmed();
    if (!code.isEmpty()) return code;
  }
  // With no listed year the April-to-March year is worked out: 10 February 2025 is before April,
  // so start is 2024 and the label "2024–25". The remainder and the padding keep the second part
  // at two digits, so 1999 gives "1999–00".
  const int start = day.month() >= 4 ? day.year() : day.year() - 1;
  return QString::number(start) + u"–"_s + QString::number((start + 1) % 100).rightJustified(2, u'0');
}

// Accepts a plain date or a full timestamp and answers with a dash for null, short or unreadable
// values, so that callers can print the result as it comes.
QString certificateDate(const Json &value) {
  const QString text = value.is_null() ? QString() : textOf(value).trimmed();
  if (text.size() < 10) return u"—"_s;
  const std::optional<QDate> d = parseIsoDate(text.left(10));
  // Anything longer than ten characters must parse as a whole timestamp. Without this, "2025-04-01
  // garbage" would pass on the strength of its first ten characters.
  if (!d || (text.size() > 10 && !parseIsoDateTime(text))) return u"—"_s;
  return certDay(text.left(10));
}

// "Class " and the class, said once: a class_section that already reads "Class 12 - A" keeps its
// own word rather than reading "Class Class 12 - A".
namespace {
QString classOnce(const QString &classSection) {
  // The word must be followed by a space or the end of the text, in any letter case: "12 - A"
  // becomes "Class 12 - A", "class 12 - A" is kept, and "Classic" still gets the prefix. Static,
  // so the pattern is compiled once.
  static const QRegularExpression named(u"^class(\\s|$)"_s, QRegularExpression::CaseInsensitiveOption);
  return named.match(classSection.trimmed()).hasMatch() ? classSection.trimmed() : u"Class "_s + classSection;
}
} // namespace

// Picks the wording by cert_type. The year appears in the study, fee and closing texts but not in
// the transfer or character ones. Empty admission number and class turn into dashes, while an
// empty student name leaves a gap in the sentence.
QString certificateBody(const Json &record, const QString &year) {
  const QString n = fieldText(record, "student_name"), a = orDash(fieldText(record, "adm_no")),
                c = classOnce(orDash(fieldText(record, "class_section"))), kind = fieldText(record, "cert_type");
  // what the register found still due when it was issued; nothing due reads as no dues
  const double due = fieldNumber(record, "due_amount").value_or(0);
  // The empty string is the signal for nothing owed: an amount of 1500 fills it and switches the
  // transfer and fee wordings to pending dues, while 0, a negative or a missing amount leaves it
  // empty.
  const QString dues = due > 0 ? inrExact(due) : QString();
  if (kind == u"transfer")
    return u"This is to certify that "_s + n + u", bearing Admission No. "_s + a + u", was a bonafide student of "_s +
           c +
           u" of this school. This Transfer Certificate is granted on request. The student's conduct during their stay "
           u"in the school was satisfactory and "_s +
           (dues.isEmpty() ? u"no dues are pending."_s : u"dues of "_s + dues + u" are pending."_s);
  if (kind == u"character")
    return u"This is to certify that "_s + n + u", Admission No. "_s + a + u", of "_s + c +
           u", has been a student of this school and bears a good moral character. We wish the student success in all "
           u"future endeavours."_s;
  if (kind == u"study")
    return u"This is to certify that "_s + n + u", Admission No. "_s + a + u", is a bonafide student studying in "_s +
           c + u" of this school during the academic year "_s + year +
           u". This certificate is issued for study purposes on request."_s;
  // Has to come before the plain fee branch, which matches the same kind and would otherwise
  // certify that everything is paid while an amount is still owed.
  if (kind == u"fee" && !dues.isEmpty())
    return u"This is to certify that "_s + n + u", Admission No. "_s + a + u", of "_s + c +
           u", has fee dues of "_s + dues + u" pending against the student for the academic year "_s + year + u"."_s;
  if (kind == u"fee")
    return u"This is to certify that "_s + n + u", Admission No. "_s + a + u", of "_s + c +
           u", has paid all the prescribed school fees for the academic year "_s + year +
           u". No fee dues are pending against the student."_s;
  // The bonafide wording is also the fallback, so a kind that none of the branches above names
  // still gets a complete sentence.
  return u"This is to certify that "_s + n + u", bearing Admission No. "_s + a + u", is a bonafide student of "_s + c +
         u" of this school during the academic year "_s + year + u". The particulars above are as per the school records."_s;
}

// Builds the printed page from the record alone plus the school's name and the year. It shares
// refLine's date rule and certificateBody with the preview's text; a change to the layout here has
// to be made in buildPreview as well, as that one is put together from widgets.
PdfSection registerCertificatePage(const Json &record, const QString &schoolName, const QString &year) {
  // Trimmed first, so an approver made up of spaces also falls back to "Principal" as the
  // signatory.
  const QString approved = fieldText(record, "approved_by").trimmed();
  return {pdfParagraph({PdfSpan{schoolName, 20, true}}, {Qt::AlignHCenter}),
          pdfSpace(10),
          pdfRule(3, Qt::black),
          pdfSpace(12),
          refLine(record),
          pdfSpace(26),
          pdfParagraph({PdfSpan{kindHeading(record).toUpper(), 16, true}}, {Qt::AlignHCenter}),
          pdfSpace(22),
          pdfParagraph({PdfSpan{certificateBody(record, year), 12}}, {Qt::AlignJustify, 7}),
          pdfSpace(70),
          std::make_shared<SealAndSignature>(approved.isEmpty() ? u"Principal"_s : approved)};
}

// One sentence run for pasting into a message. The admission number's bracket is dropped when the
// field is empty, but a missing certificate number is shown as a dash.
QString certificateShareText(const Json &record, const QString &schoolName) {
  const QString adm = fieldText(record, "adm_no");
  return kindHeading(record) + u" for "_s + fieldText(record, "student_name") +
         (adm.isEmpty() ? QString() : u" (Adm "_s + adm + u")"_s) + u". Certificate No: "_s +
         orDash(fieldText(record, "certificate_no")) + u". Issued by "_s + schoolName + u"."_s;
}

QString certificateShareSubject(const Json &record) {
  return kindHeading(record) + u" — "_s + fieldText(record, "student_name");
}

// Each run of other characters becomes one hyphen, so "TC/2025/001" turns into "TC-2025-001" and
// the number's slashes cannot be taken for folders. QString::replace changes the string in place,
// hence the local copies.
QString certificateFileName(const Json &record) {
  static const QRegularExpression others(u"[^A-Za-z0-9]+"_s);
  QString heading = kindHeading(record), number = fieldText(record, "certificate_no");
  return heading.replace(others, u"-"_s) + u"-"_s + number.replace(others, u"-"_s) + u".html"_s;
}

// Families see softer words for two statuses; others are shown with a capital first letter, so
// "issued" reads "Issued". An empty status gives an empty string, not a dash.
QString familyCertificateStatus(const Json &record) {
  const QString s = fieldText(record, "status");
  if (s == u"pending") return u"Requested"_s;
  if (s == u"rejected") return u"Not approved"_s;
  if (s.isEmpty()) return {};
  return s.left(1).toUpper() + s.mid(1);
}

// A verified certificate counts as issued too. This looks at the status alone, so
// certificateVerdict has to rule out a revoked record before it asks.
bool certificateIssued(const Json &record) {
  const QString s = fieldText(record, "status");
  return s == u"issued" || s == u"verified";
}

// Compares the whole number, ignoring case, because the server's search also returns partial
// matches: a search for "BON/1" may bring back "BON/10". The row is returned as a copy, so it
// outlives a temporary list passed in.
std::optional<Json> matchCertificateNo(const std::vector<Json> &rows, const QString &number) {
  const QString wanted = number.trimmed().toLower();
  for (const Json &row : rows)
    if (fieldText(row, "certificate_no").toLower() == wanted) return row;
  return std::nullopt;
}

CertificateVerdict certificateVerdict(const std::optional<Json> &match) {
  if (!match) return {u"✗ Not found — no certificate with that number was issued by this school."_s, false};
  const Json &row = *match;
  const QString status = fieldText(row, "status");
  const QString facts = u"\nStudent: "_s + orDash(fieldText(row, "student_name")) + u"\nType: "_s +
                        headingOrRaw(fieldText(row, "cert_type")) + u"\nIssued: "_s +
                        orDash(fieldText(row, "issued_date")) + u"\nStatus: "_s + orDash(status);
  // Any one of three marks is enough. The test comes before the issued one, so a record whose
  // status still reads "issued" but which carries a revoked_at is reported as withdrawn, not as
  // valid.
  const bool withdrawn = status == u"revoked" || row.value("revoked", Json(false)) == Json(true) ||
                         !fieldText(row, "revoked_at").isEmpty();
  if (withdrawn) return {u"✗ Revoked — this certificate was withdrawn by the school and is no longer valid"_s + facts, false};
  if (certificateIssued(row)) return {u"✓ Valid — issued by this school"_s + facts, true};
  if (status == u"pending")
    return {u"✗ Not valid — this certificate was requested but has not been issued"_s + facts, false};
  if (status == u"rejected") return {u"✗ Not valid — this certificate was not approved"_s + facts, false};
  // The last resort for an empty or unfamiliar status: a record that exists is still not called
  // valid unless its status says it was issued.
  return {u"✗ Not valid — this certificate is not recorded as issued"_s + facts, false};
}

QString revokeCertificateMessage(const Json &record) {
  const QString kind = fieldText(record, "cert_type");
  return fieldText(record, "student_name") + u"'s "_s + (listedKind(kind) ? certificateHeading(kind) : u"certificate"_s) +
         u" ("_s + orDash(fieldText(record, "certificate_no")) +
         u") will be marked Revoked. It stays in the register, the student and their parents no longer see it, and its "
         u"QR code says it was revoked."_s;
}

// Spaces at the ends do not count, so "  ab  " is refused and "abc" is accepted. The button's
// state, the click handler and the recovery after a failed request all use this one rule.
bool revokeReasonOk(const QString &reason) { return reason.trimmed().size() >= 3; }

// One line for each kind with a count above zero. A summary that is not an object, or whose types
// are not a list, gives no lines, which buildSummary words as "No certificates yet."
QStringList certificateSummaryLines(const Json &summary) {
  QStringList out;
  const Json types = summary.is_object() ? summary.value("types", Json::array()) : Json::array();
  if (!types.is_array()) return out;
  for (const Json &t : types) {
    if (!t.is_object()) continue;
    const double value = fieldNumber(t, "value").value_or(0);
    // Written as a negated test so that a value that is not a number is skipped along with zero
    // and negatives.
    if (!(value > 0)) continue;
    // The count is printed from the JSON value itself, not from the double used for the test, so
    // it reads the way the server sent it.
    out << headingOrRaw(fieldText(t, "cert_type")) + u": "_s + textOf(t.value("value", Json(0)));
  }
  return out;
}

// ---- the preview -----------------------------------------------------------------------------

namespace {

// Builds the sheet without opening it; viewCertificate opens it and deletes it. The page sits in a
// column of its own, with the two buttons added to the outer column below it.
BottomSheet *buildPreview(QWidget *context, const Json &record, const QString &school, const QString &year) {
  auto *sheet = new BottomSheet(context ? context->window() : nullptr, 0.8, true);
  sheet->setObjectName(u"registerCertificatePreview"_s);
  sheet->setAccessibleName(u"Certificate Preview"_s);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(20, 12, 20, 16);
  col->setSpacing(8);
  const QString heading = kindHeading(record);
  col->addWidget(line(u"Certificate Preview"_s, nullptr, Kv::ink, 16, 700));
  col->addWidget(line(fieldText(record, "student_name") + u" · "_s + heading, nullptr, Kv::muted, 13, 400));
  QVBoxLayout *body = certificatePage(col, 10);
  auto *schoolLine = line(school, nullptr, Kv::ink, 19, 800);
  schoolLine->setAlignment(Qt::AlignHCenter);
  body->addWidget(schoolLine);
  auto *rule = new QFrame;
  rule->setFixedHeight(3);
  rule->setStyleSheet(u"background: #212121;"_s);
  body->addWidget(rule);
  auto *ref = new QHBoxLayout;
  ref->addWidget(line(u"Ref No: "_s + orDash(fieldText(record, "certificate_no")), nullptr, Kv::ink, 12, 400), 1);
  auto *date = line(u"Date: "_s + recordDate(record), nullptr, Kv::ink, 12, 400);
  date->setAlignment(Qt::AlignRight);
  ref->addWidget(date, 1);
  body->addLayout(ref);
  auto *title = line(heading.toUpper(), nullptr, Kv::ink, 15, 700);
  title->setObjectName(u"certificateTitle"_s);
  title->setAlignment(Qt::AlignHCenter);
  QFont f = title->font();
  f.setUnderline(true);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  title->setFont(f);
  body->addWidget(title);
  auto *text = line(certificateBody(record, year), nullptr, Kv::ink, 13, 400);
  text->setObjectName(u"certificateBody"_s);
  text->setAlignment(Qt::AlignJustify);
  body->addWidget(text);
  body->addStretch(1);
  auto *buttons = new QHBoxLayout;
  auto *share = new QPushButton(u"Share"_s);
  share->setObjectName(u"shareCertificate"_s);
  share->setProperty("kind", u"outlined"_s);
  auto *print = new QPushButton(u"Print / Save as PDF"_s);
  print->setObjectName(u"printCertificate"_s);
  print->setProperty("kind", u"filled"_s);
  buttons->addWidget(share, 1);
  buttons->addWidget(print, 1);
  col->addLayout(buttons);
  QPointer<QWidget> screen(context);
  // Record and school are copied into the handler because this function has returned by the time
  // of the click. Naming the sheet as receiver ends the connection when the sheet is destroyed.
  QObject::connect(share, &QPushButton::clicked, sheet, [sheet, record, school] {
    showOnceText(sheet, certificateShareSubject(record), certificateShareText(record, school), u"Close"_s);
  });
  // The PDF page is made on the click, from the same record, school and year as the preview, so
  // the wording on paper matches what was just read.
  QObject::connect(print, &QPushButton::clicked, sheet, [sheet, record, school, year] {
    std::vector<PdfSection> pages{registerCertificatePage(record, school, year)};
    printPages(sheet, sessionClientOf(sheet), jobName(record), std::move(pages));
  });
  return sheet;
}

} // namespace

QCoro::Task<void> viewCertificate(QWidget *context, KavrelApi &api, Json record) {
  QPointer<QWidget> screen(context);
  // Read before the first co_await, while the context is sure to be there; afterwards the user may
  // have left the screen.
  const QString school = schoolNameOf(context);
  std::vector<Json> years;
  try {
    years = co_await forms::academicYears(api.client);
  } catch (const std::exception &) {
    // the wording falls back to the April-to-March year the certificate's day falls in
  }
  // The years may arrive after the screen has closed, and then there is nothing to open the sheet
  // over.
  if (!screen) co_return;
  const QString year = certificateYearLabel(years, certificateDay(record));
  // A QPointer because the sheet may already be destroyed when the wait ends, for instance along
  // with its parent window; deleteLater would then be called on a dangling pointer.
  QPointer<QDialog> sheet = buildPreview(screen, record, school, year);
  co_await openAndWait(sheet);
  if (sheet) sheet->deleteLater();
}

// ---- verification ----------------------------------------------------------------------------

namespace {

// Looks the number up and writes the verdict into the dialog. It is started without being awaited,
// so it takes its arguments by value and turns failures into a message itself. The serial says
// which text the answer belongs to.
QCoro::Task<void> runVerify(QPointer<QDialog> dialog, ApiClient *client, QString number, int serial) {
  std::optional<Json> match;
  bool reached = true;
  try {
    // Certificate numbers hold slashes and might hold an "&", which would cut the query short;
    // encoding keeps the whole number in q.
    const QString search = u"/api/erp/certificates?q="_s + QString::fromLatin1(QUrl::toPercentEncoding(number));
    ApiClient &reader = client->fresh();
    const Json reply = co_await reader.get(search + u"&limit=10"_s);
    // The first ten matches usually settle it; the longer read below runs only when none of them
    // is the number and the server says there are more.
    match = matchCertificateNo(ApiClient::items(reply), number);
    // the search matches parts of numbers too: "not found" only once every match has been read
    const std::optional<PageMeta> meta = ApiClient::meta(reply);
    if (!match && meta && meta->hasNext) {
      const PagedList every{limitOffsetAfter(search)};
      match = matchCertificateNo(co_await readWholeList(reader, every), number);
    }
  } catch (const std::exception &) {
    // a search that did not answer says nothing of the number: never "not found"
    reached = false;
  }
  // Editing the field or starting another check raises the serial. If check 1 is under way and the
  // text changes, the serial becomes 2 and reply 1 is dropped here, so a verdict cannot appear
  // under a number it was not about.
  if (!dialog || dialog->property("serial").toInt() != serial) co_return;
  auto *verify = dialog->findChild<QPushButton *>(u"verifyButton"_s);
  auto *result = dialog->findChild<QLabel *>(u"verifyResult"_s);
  // The button was disabled for the length of the request and is given back on both outcomes, with
  // "Try again" telling an unanswered search from an answered one.
  verify->setText(reached ? u"Verify"_s : u"Try again"_s);
  verify->setEnabled(true);
  if (!reached) {
    result->setText(u"⚠ Could not check this number — the school's records could not be reached. Try again."_s);
    setTextColor(result, Kv::warnText);
  } else {
    const CertificateVerdict verdict = certificateVerdict(match);
    result->setText(verdict.text);
    setTextColor(result, verdict.valid ? Kv::okText : Kv::danger);
  }
  result->show();
}

// Builds the dialog with its state kept in the "serial" property, which the text handler, the run
// lambda and runVerify share. The object names of the button and the result line must stay as they
// are, since runVerify finds them by name.
QDialog *buildVerify(QWidget *context, ApiClient *client) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"verifyCertificateDialog"_s);
  dialog->setWindowTitle(u"Verify Certificate"_s);
  dialog->setAccessibleName(u"Verify Certificate"_s);
  dialog->setProperty("serial", 0);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  auto *title = line(u"Verify Certificate"_s, dialog, Kv::ink, 17, 700);
  box->addWidget(title);
  box->addWidget(line(u"Enter a certificate number to confirm it was issued by this school."_s, dialog, Kv::muted, 13, 400));
  auto *field = new QLineEdit(dialog);
  field->setObjectName(u"verifyNumber"_s);
  field->setAccessibleName(u"Certificate number"_s);
  QString initials;
  // Initials make the sample number look like the school's own: "Green Valley School" in 2025
  // gives "GVS/BON/2025/001". Double spaces are skipped.
  for (const QString &word : schoolNameOf(context).split(u' ', Qt::SkipEmptyParts)) initials += word.left(1).toUpper();
  field->setPlaceholderText(initials + u"/BON/"_s + QString::number(Clock::today().year()) + u"/001"_s);
  field->setMinimumWidth(300);
  box->addWidget(field);
  auto *result = line(QString(), dialog, Kv::ink, 13, 600);
  result->setObjectName(u"verifyResult"_s);
  result->hide();
  box->addWidget(result);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *close = new QPushButton(u"Close"_s, dialog);
  // Keeps Enter from pressing Close when it has the focus as an auto-default button; Verify is the
  // default.
  close->setAutoDefault(false);
  auto *verify = new QPushButton(u"Verify"_s, dialog);
  verify->setObjectName(u"verifyButton"_s);
  verify->setDefault(true);
  row->addWidget(close);
  row->addWidget(verify);
  box->addLayout(row);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(field, &QLineEdit::textChanged, dialog, [dialog, result, verify] {
    // a reply for the text as it was is dropped
    dialog->setProperty("serial", dialog->property("serial").toInt() + 1);
    result->hide();
    verify->setText(u"Verify"_s);
    // The button may be disabled by a check that is still running. As that reply will now be
    // dropped, nothing else would enable it again.
    verify->setEnabled(true);
  });
  auto run = [dialog, field, verify, client] {
    const QString number = field->text().trimmed();
    // Enter in the field can reach this twice, through returnPressed and through the default
    // button's click. The first call disables the button, so the second stops here and one request
    // goes out.
    if (number.isEmpty() || !verify->isEnabled()) return;
    const int serial = dialog->property("serial").toInt() + 1;
    dialog->setProperty("serial", serial);
    verify->setText(u"…"_s);
    verify->setEnabled(false);
    runVerify(dialog, client, number, serial);
  };
  QObject::connect(verify, &QPushButton::clicked, dialog, run);
  QObject::connect(field, &QLineEdit::returnPressed, dialog, run);
  field->setFocus();
  return dialog;
}

} // namespace

QCoro::Task<void> verifyCertificate(QWidget *context, KavrelApi &api, Json) {
  QPointer<QDialog> dialog = buildVerify(context, &api.client);
  co_await openAndWait(dialog);
  if (dialog) dialog->deleteLater();
}

// ---- revocation ------------------------------------------------------------------------------

namespace {

// Posts the reason and closes the dialog on success; on failure it gives the form back with the
// text kept. Called from the click handler without being awaited, so exceptions are caught here
// and the dialog's widgets are found by object name.
QCoro::Task<void> sendRevoke(QPointer<QDialog> dialog, ApiClient *client, QString id, QString reason) {
  auto *button = dialog->findChild<QPushButton *>(u"revokeButton"_s);
  auto *cancel = dialog->findChild<QPushButton *>(u"revokeCancel"_s);
  auto *error = dialog->findChild<QLabel *>(u"revokeError"_s);
  auto *field = dialog->findChild<QPlainTextEdit *>(u"revokeReason"_s);
  // Set before the request is sent. The text and click handlers both look at it, so neither can
  // enable the button again or send a second request while this one is under way.
  dialog->setProperty("busy", true);
  button->setText(u"Revoking…"_s);
  button->setEnabled(false);
  cancel->setEnabled(false);
  field->setReadOnly(true);
  error->hide();
  QString failure;
  try {
    // Encoding keeps the id to one path segment even if it holds a slash.
    const QString path = u"/api/erp/certificates/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id)) + u"/revoke"_s;
    const Json body{{"reason", ss(reason)}};
    co_await once(dialog, *client).post(path, body);
  } catch (const ApiError &e) {
    // The ApiError's own message is shown as it is; other exceptions are replaced with a fixed
    // sentence.
    failure = e.message;
  } catch (const std::exception &) {
    failure = u"Couldn’t revoke the certificate"_s;
  }
  if (!dialog) co_return;
  if (failure.isEmpty()) {
    // Ends the wait in revokeCertificate with the Accepted result, which is what brings up the
    // confirmation there.
    dialog->accept();
    co_return;
  }
  dialog->setProperty("busy", false);
  button->setText(u"Revoke certificate"_s);
  // Enabled again by the same rule as during typing, not unconditionally.
  button->setEnabled(revokeReasonOk(field->toPlainText()));
  cancel->setEnabled(true);
  field->setReadOnly(false);
  error->setText(failure.isEmpty() ? u"Couldn’t revoke the certificate"_s : failure);
  error->show();
}

QDialog *buildRevoke(QWidget *context, ApiClient *client, const Json &record) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"revokeCertificateDialog"_s);
  dialog->setWindowTitle(u"Revoke this certificate?"_s);
  dialog->setAccessibleName(u"Revoke this certificate?"_s);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  box->addWidget(line(u"Revoke this certificate?"_s, dialog, Kv::ink, 17, 700));
  auto *message = line(revokeCertificateMessage(record), dialog, Kv::secondary, 13, 400);
  message->setObjectName(u"revokeMessage"_s);
  message->setMinimumWidth(280);
  box->addWidget(message);
  auto *caption = line(u"Reason"_s, dialog, Kv::ink, 13, 600);
  box->addWidget(caption);
  auto *field = new QPlainTextEdit(dialog);
  field->setObjectName(u"revokeReason"_s);
  field->setAccessibleName(u"Reason"_s);
  field->setPlaceholderText(u"Why is this certificate being withdrawn?"_s);
  field->setTabChangesFocus(true);
  // Room for three lines of the current font and 16 pixels for margins, so the height follows the
  // font size.
  field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * 3 + 16);
  box->addWidget(field);
  auto *help = line(u"Printed on the verification page. At least 3 characters."_s, dialog, Kv::muted, 12, 400);
  box->addWidget(help);
  auto *counter = line(u"0/500"_s, dialog, Kv::muted, 12, 400);
  counter->setAlignment(Qt::AlignRight);
  box->addWidget(counter);
  auto *error = line(QString(), dialog, Kv::danger, 13, 400);
  error->setObjectName(u"revokeError"_s);
  error->hide();
  box->addWidget(error);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setObjectName(u"revokeCancel"_s);
  cancel->setAutoDefault(false);
  auto *revoke = new QPushButton(u"Revoke certificate"_s, dialog);
  revoke->setObjectName(u"revokeButton"_s);
  revoke->setProperty("kind", u"danger"_s);
  revoke->setStyleSheet(u"QPushButton { background: %1; color: white; border-radius: 10px; padding: 8px 16px; } "
                        u"QPushButton:disabled { background: %2; }"_s.arg(kvCss(Kv::danger), kvCss(Kv::muted)));
  // The field starts empty, and no textChanged has been sent yet that would set the button's
  // state.
  revoke->setEnabled(false);
  row->addWidget(cancel);
  row->addWidget(revoke);
  box->addLayout(row);
  limitLength(field, 500, u"Reason"_s);
  QObject::connect(field, &QPlainTextEdit::textChanged, dialog, [dialog, field, counter, revoke] {
    const QString text = field->toPlainText();
    // The counter shows the text as typed, spaces included, while the three-character rule trims:
    // "  a  " counts 5 and still leaves the button off.
    counter->setText(QString::number(text.size()) + u"/500"_s);
    revoke->setEnabled(!dialog->property("busy").toBool() && revokeReasonOk(text));
  });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // Taken out here so that the click handler carries the id alone and not the whole record.
  const QString id = fieldText(record, "id");
  QObject::connect(revoke, &QPushButton::clicked, dialog, [dialog, field, client, id, error] {
    // Checked again at the click, together with the length limit, so that sending does not rest on
    // the button's state alone. A reason that is too long is explained in the error line and
    // nothing is sent.
    if (dialog->property("busy").toBool() || !revokeReasonOk(field->toPlainText())) return;
    if (const std::optional<QString> tooLong = lengthProblem(field)) {
      error->setText(*tooLong);
      error->show();
      return;
    }
    sendRevoke(dialog, client, id, field->toPlainText().trimmed());
  });
  field->setFocus();
  return dialog;
}

} // namespace

// Cancel rejects the dialog and ends quietly; the snack follows Accepted alone, and only if the
// screen is still there to show it. The record is taken by value because it is read inside a
// coroutine.
QCoro::Task<void> revokeCertificate(QWidget *context, KavrelApi &api, Json record) {
  QPointer<QWidget> screen(context);
  QPointer<QDialog> dialog = buildRevoke(context, &api.client, record);
  const int result = co_await openAndWait(dialog);
  if (dialog) dialog->deleteLater();
  if (result == QDialog::Accepted && screen) showSnackFor(screen, u"Certificate revoked"_s, 4000);
}

// ---- summary ---------------------------------------------------------------------------------

namespace {

QDialog *buildSummary(QWidget *context, const Json &summary) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"certificateSummaryDialog"_s);
  dialog->setWindowTitle(u"Certificate summary"_s);
  dialog->setAccessibleName(u"Certificate summary"_s);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  box->addWidget(line(u"Certificate summary"_s, dialog, Kv::ink, 17, 700));
  QStringList counts;
  // The five totals are always listed in this order, and one the server left out reads 0, so the
  // block keeps the same shape for each reply.
  for (const auto &[label, key] : {std::pair{u"Total"_s, "total"}, std::pair{u"Issued"_s, "issued"},
                                   std::pair{u"Pending"_s, "pending"}, std::pair{u"Verified"_s, "verified"},
                                   std::pair{u"Rejected"_s, "rejected"}}) {
    const QString n = fieldText(summary, key);
    counts << label + u": "_s + (n.isEmpty() ? u"0"_s : n);
  }
  auto *countLines = line(counts.join(u'\n'), dialog, Kv::ink, 13, 600);
  countLines->setObjectName(u"summaryCounts"_s);
  box->addWidget(countLines);
  auto *rule = new QFrame(dialog);
  rule->setFrameShape(QFrame::HLine);
  box->addWidget(rule);
  const QStringList kinds = certificateSummaryLines(summary);
  auto *kindLines = line(kinds.isEmpty() ? u"No certificates yet."_s : kinds.join(u'\n'), dialog, Kv::secondary, 13, 400);
  kindLines->setObjectName(u"summaryKinds"_s);
  box->addWidget(kindLines);
  auto *close = new QPushButton(u"Close"_s, dialog);
  close->setDefault(true);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(close);
  box->addLayout(row);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  return dialog;
}

} // namespace

// Fetches before building anything, so a failed request shows a snack and no dialog. A reply that
// is not an object is treated as a failure too, since its missing totals would otherwise read as
// zeros.
QCoro::Task<void> certificateSummary(QWidget *context, KavrelApi &api, Json) {
  QPointer<QWidget> screen(context);
  Json summary;
  QString failure;
  try {
    summary = co_await api.client.fresh().get(u"/api/erp/certificates/summary"_s);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!screen) co_return;
  if (!failure.isEmpty() || !summary.is_object()) {
    showSnack(screen, u"Could not load the summary: "_s + (failure.isEmpty() ? u"the reply could not be read."_s : failure));
    co_return;
  }
  QPointer<QDialog> dialog = buildSummary(screen, summary);
  co_await openAndWait(dialog);
  if (dialog) dialog->deleteLater();
}

// ---- the family's document -------------------------------------------------------------------

namespace {

// Runs on its own after the click, so the arguments are values and failures end in a snack. Saving
// may outlast the page, hence the test before each message.
QCoro::Task<void> downloadDocument(QPointer<QWidget> page, QString html, QString name) {
  try {
    const SavedFile saved = co_await saveFile(name, html.toUtf8(), u"text/html"_s);
    if (page) tellSaved(page, saved);
  } catch (const std::exception &e) {
    if (page) showSnack(page, QString::fromUtf8(e.what()));
  }
}

// A false from printHtml means the document did not go to a printer; the page stays open with the
// certificate on it, as the message says.
QCoro::Task<void> printDocument(QPointer<QWidget> page, QString html, QString job) {
  const bool printed = co_await printHtml(page, html, job);
  if (!printed && page) showSnack(page, u"This device cannot print it; the certificate is shown here."_s);
}

// Fills the page once the document is there: the withdrawn band first, so that it stands above the
// certificate, then the preview, then the actions in the bar.
void fillDocumentPage(QWidget *page, QVBoxLayout *body, KvAppBar *bar, const Json &record, const Json &doc) {
  const QString html = fieldText(doc, "html");
  if (doc.value("revoked", Json(false)) == Json(true)) {
    auto *band = line(u"The school has withdrawn this certificate."_s, page, Kv::danger, 13, 700);
    band->setObjectName(u"withdrawnBand"_s);
    band->setStyleSheet(u"background: %1; padding: 10px;"_s.arg(kvCss(Kv::dangerFill)));
    body->addWidget(band);
  }
  auto *preview = new HtmlPreview(html, page);
  preview->setObjectName(u"certificateDocument"_s);
  body->addWidget(preview, 1);
  // Without HTML there is nothing to save or print, so the first bar, which has no actions, stays
  // in place.
  if (html.isEmpty()) return;
  QPointer<QWidget> self(page);
  const QString name = certificateFileName(record), job = jobName(record);
  auto *save = kvBarButton(KvIcon::upload, u"certificateDownload"_s, u"Download"_s, page);
  save->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
  QObject::connect(save, &QToolButton::clicked, page, [self, html, name] { downloadDocument(self, html, name); });
  auto *print = kvBarButton(KvIcon::document, u"certificatePrint"_s, u"Print / Save as PDF"_s, page);
  QObject::connect(print, &QToolButton::clicked, page, [self, html, job] { printDocument(self, html, job); });
  // the bar is made again, now with the document's actions
  auto *full = new KvAppBar({.title = kindHeading(record), .actions = {save, print}}, page);
  // replaceWidget keeps the new bar in the old one's place at the top. The item it returns belongs
  // to the caller and is deleted here, but the old bar itself is still a child of the page and has
  // to be removed separately.
  delete body->replaceWidget(bar, full); // the layout hands back the old bar's item
  bar->deleteLater();
}

// Waits for the document and then finishes the page viewIssued has already put up. The wait line
// goes on success and on failure; a failed read and a reply that is not an object both end in the
// same message.
QCoro::Task<void> loadDocument(QPointer<QWidget> page, QPointer<KvAppBar> bar, QPointer<QWidget> wait, Json record,
                               QCoro::Task<Json> read) {
  std::optional<Json> doc;
  try {
    doc = co_await std::move(read);
  } catch (const std::exception &) {
  }
  // The user may have gone back before the reply came, which destroys the page and the bar with
  // it.
  if (!page || !bar) co_return;
  if (wait) wait->deleteLater();
  // Relies on viewIssued having given the page a QVBoxLayout.
  auto *body = qobject_cast<QVBoxLayout *>(page->layout());
  if (!doc || !doc->is_object()) {
    auto *failed = line(u"This certificate could not be opened."_s, page, Kv::secondary, 14, 400);
    failed->setObjectName(u"documentFailed"_s);
    failed->setAlignment(Qt::AlignCenter);
    body->addWidget(failed, 1);
    co_return;
  }
  fillDocumentPage(page, body, bar, record, *doc);
}

// Shows the page at once with a waiting line while the document loads, then stays suspended until
// the page is closed. Shared by the family's and the person's own view, which differ only in the
// request they pass in.
QCoro::Task<void> viewIssued(QWidget *context, Json record, QCoro::Task<Json> read) {
  auto *page = new QWidget;
  page->setObjectName(u"certificateDocumentPage"_s);
  auto *body = new QVBoxLayout(page);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  auto *bar = new KvAppBar({.title = kindHeading(record)}, page);
  body->addWidget(bar);
  auto *wait = line(u"Opening the certificate…"_s, page, Kv::muted, 13, 400);
  wait->setObjectName(u"documentWait"_s);
  wait->setAlignment(Qt::AlignCenter);
  body->addWidget(wait, 1);
  QPointer<QWidget> guard(page);
  // Deliberately not awaited: a QCoro task starts running when called, so loading goes on while
  // the page is pushed below. Awaiting it would keep the page hidden until the reply arrived.
  loadDocument(guard, QPointer<KvAppBar>(bar), QPointer<QWidget>(wait), record, std::move(read));
  co_await pushPageAndWait(context, page);
}

// A failed request and a document without HTML both give nullopt, so the save and print functions
// have a single case to test.
QCoro::Task<std::optional<QString>> documentHtml(QCoro::Task<Json> read) {
  try {
    const Json doc = co_await std::move(read);
    const QString html = fieldText(doc, "html");
    if (!html.isEmpty()) co_return html;
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

} // namespace

QCoro::Task<void> viewFamilyCertificate(QWidget *context, KavrelApi &api, QString childId, Json record) {
  // The id has to be read before the record is moved on the next line. The request is already
  // under way when the page is being built.
  QCoro::Task<Json> read = api.erp.childCertificateDocument(childId, fieldText(record, "id"));
  co_await viewIssued(context, std::move(record), std::move(read));
}

QCoro::Task<void> viewMyCertificate(QWidget *context, KavrelApi &api, Json record) {
  QCoro::Task<Json> read = api.erp.myCertificateDocument(fieldText(record, "id"));
  co_await viewIssued(context, std::move(record), std::move(read));
}

// Answers whether the document was saved: false when it could not be read or when saving threw.
// Telling the user about a failure is left to the caller.
QCoro::Task<bool> saveFamilyCertificate(QWidget *context, KavrelApi &api, QString childId, Json record) {
  QPointer<QWidget> screen(context);
  QCoro::Task<Json> read = api.erp.childCertificateDocument(childId, fieldText(record, "id"));
  const std::optional<QString> html = co_await documentHtml(std::move(read));
  if (!html) co_return false;
  try {
    co_await saveAndTell(screen, certificateFileName(record), html->toUtf8(), u"text/html"_s);
  } catch (const std::exception &) {
    co_return false;
  }
  co_return true;
}

QCoro::Task<bool> printFamilyCertificate(QWidget *context, KavrelApi &api, QString childId, Json record) {
  QPointer<QWidget> screen(context);
  QCoro::Task<Json> read = api.erp.childCertificateDocument(childId, fieldText(record, "id"));
  const std::optional<QString> html = co_await documentHtml(std::move(read));
  // Printing needs a live widget to work from, so a screen closed during the request counts as not
  // printed.
  if (!html || !screen) co_return false;
  try {
    co_return co_await printHtml(screen, *html, jobName(record));
  } catch (const std::exception &) {
    co_return false;
  }
}

} // namespace kavrel
