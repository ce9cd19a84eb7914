/*
 * Draws read-only previews of notification and certificate templates from a JSON row. Each public
 * coroutine builds a body widget, puts it into a common scrolling dialog, waits for that to close
 * and then frees it. The row is read through two small helpers that treat missing or odd data as
 * empty text or as a switch that is off, so an incomplete template still opens. Certificates are
 * filled with fixed sample values, never with a real pupil's data.
 */
#include "features/grading/setup_doc_previews.h"

#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::grading {

namespace {

constexpr Argb kGold = opaque(0xB08D57);
// Used for {issue_date} in the wording and for the footer line, so both show the same date.
const QString kIssueDate = u"15 May 2025"_s;

// A row that is no object, a missing key and a null all give the empty text; callers choose their
// own fallback from that.
QString text(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

// Reads a switch from the row's "opts" object. Only a JSON true counts as on: a missing "opts", a
// missing key or the text "true" is off.
bool option(const Json &row, const char *key) {
  if (!row.is_object()) return false;
  auto opts = row.find("opts");
  if (opts == row.end() || !opts->is_object()) return false;
  auto it = opts->find(key);
  return it != opts->end() && *it == Json(true);
}

// The style hint lets Qt choose another serif face where the named font is not installed.
QFont serif(double size, int weight = 400) {
  QFont f(u"Noto Serif"_s);
  f.setStyleHint(QFont::Serif);
  f.setPointSizeF(size);
  f.setWeight(QFont::Weight(weight));
  return f;
}

QLabel *wrapped(const QString &t, QWidget *parent) {
  auto *l = plainLabel(t, parent);
  l->setWordWrap(true);
  return l;
}

// A circle with a gold rim around an icon: the logo and the seal.
class RoundMark : public QWidget {
public:
  RoundMark(int size, const QString &icon, const QString &name, QWidget *parent) : QWidget(parent), icon_(icon) {
    setObjectName(name);
    setAccessibleName(name);
    setFixedSize(size, size);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kvColor(kGold), 2));
    p.setBrush(Qt::white);
    // A pen 2 wide is drawn half outside its outline, so the circle is inset by 1 on each side;
    // without that the widget's edge would cut the rim.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // The icon takes half the width and is centred: a mark of 46 gets an icon of 23 placed at 11.
    // The pixmap is asked for at the screen's pixel ratio, so it stays sharp on dense displays.
    const int s = width() / 2;
    p.drawPixmap(QRect((width() - s) / 2, (height() - s) / 2, s, s), kvKeyPixmap(icon_, kvColor(kGold), s, devicePixelRatioF()));
  }

private:
  QString icon_;
};

// Gives null when nobody signs, which is a missing or empty name as well as the stored choice
// "None". Callers have to test the result before adding it to a layout.
QWidget *signatureBlock(const Json &row, const char *key, const QString &school, QWidget *parent) {
  const QString who = text(row, key).isEmpty() ? u"None"_s : text(row, key);
  if (who == u"None") return nullptr;
  auto *block = new QWidget(parent);
  block->setObjectName(u"signatureBlock"_s);
  auto *box = new QVBoxLayout(block);
  box->setContentsMargins(4, 0, 4, 0);
  box->setSpacing(2);
  // Without the "signature" option the label is kept but left empty. Together with the minimum
  // height below it holds its line, so the rule and the name sit at the same level either way.
  auto *sign = plainLabel(option(row, "signature") ? u"signature"_s : QString(), block);
  sign->setObjectName(u"signatureWord"_s);
  QFont f = serif(11);
  f.setItalic(true);
  sign->setFont(f);
  // Has to follow setFont, as the height is measured with the font the label has at this point.
  sign->setMinimumHeight(sign->fontMetrics().height());
  setTextColor(sign, Kv::muted);
  sign->setAlignment(Qt::AlignCenter);
  box->addWidget(sign);
  auto *rule = new QFrame(block);
  rule->setFixedSize(96, 1);
  rule->setStyleSheet(u"background: %1;"_s.arg(kvCss(Kv::muted)));
  box->addWidget(rule, 0, Qt::AlignHCenter);
  auto *name = plainLabel(who, block);
  name->setObjectName(u"signatory"_s);
  name->setFont(kvFont(12, 700));
  name->setAlignment(Qt::AlignCenter);
  box->addWidget(name);
  auto *place = plainLabel(school, block);
  place->setFont(kvFont(10));
  setTextColor(place, Kv::muted);
  place->setAlignment(Qt::AlignCenter);
  place->setWordWrap(true);
  box->addWidget(place);
  return block;
}

// Takes over `content`, which has to come with its layout complete: its size hint is read here to
// set the height, and the scroll area becomes its owner.
QDialog *previewDialog(QWidget *context, const QString &title, QWidget *content, const QString &name) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(name);
  dialog->setWindowTitle(title);
  dialog->setAccessibleName(title);
  const int room = context && context->window() ? context->window()->width() - 24 : 600;
  // The width stays within 300 to 600: a window 500 wide gives 476, one of 900 gives 600, and one
  // of 310 gives 300. Without a context it is 600.
  dialog->setFixedWidth(std::max(300, std::min(600, room)));
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  auto *head = wrapped(title, dialog);
  head->setObjectName(u"previewTitle"_s);
  head->setFont(kvFont(17, 700));
  box->addWidget(head);
  auto *scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // Short content gets a low dialog and long content scrolls: a hint of 200 gives a minimum of
  // 208, while one of 700 stops at 480.
  scroll->setMinimumHeight(std::min(480, content->sizeHint().height() + 8));
  box->addWidget(scroll, 1);
  auto *close = new QPushButton(u"Close"_s, dialog);
  close->setObjectName(u"previewClose"_s);
  close->setProperty("kind", u"filled"_s);
  close->setMinimumHeight(44);
  close->setDefault(true);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  box->addWidget(close, 0, Qt::AlignRight);
  return dialog;
}

// Made without a parent; the layout the caller adds it to gives it one. An empty body shows a
// dash, so the box never collapses to a bare frame.
QWidget *textBox(const QString &label, const QString &body, bool tinted, const QString &name) {
  auto *w = new QWidget;
  w->setObjectName(name);
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(4);
  auto *caption = plainLabel(label, w);
  caption->setFont(kvFont(12.5, 600));
  setTextColor(caption, Kv::muted);
  box->addWidget(caption);
  auto *value = wrapped(body.isEmpty() ? u"\u2014"_s : body, w);
  value->setObjectName(u"boxText"_s);
  value->setAccessibleName(label);
  // Lets the user mark and copy the template's text, which a label does not allow by default.
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  value->setStyleSheet(u"QLabel { border: 1px solid %1; border-radius: 10px; padding: 8px; background: %2; }"_s.arg(
      kvCss(Kv::rim), kvCss(tinted ? Kv::page : Kv::white)));
  box->addWidget(value);
  return w;
}

QWidget *notificationBody(const Json &row) {
  auto *body = new QWidget;
  auto *box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  auto *meta = wrapped(text(row, "audience") + u" \u00b7 "_s + text(row, "category") + u" \u00b7 "_s + text(row, "status"), body);
  meta->setObjectName(u"templateMeta"_s);
  setTextColor(meta, Kv::muted);
  box->addWidget(meta);
  box->addWidget(textBox(u"Subject (Email)"_s, text(row, "subject"), true, u"subjectBox"_s));
  box->addWidget(textBox(u"SMS Message"_s, text(row, "smsBody"), true, u"smsBox"_s));
  box->addWidget(textBox(u"Email Preview"_s, text(row, "emailBody"), false, u"emailBox"_s));
  auto *head = plainLabel(u"Variables"_s, body);
  head->setFont(kvFont(12.5, 600));
  setTextColor(head, Kv::muted);
  box->addWidget(head);
  auto *chips = new QWidget(body);
  chips->setObjectName(u"variables"_s);
  auto *flow = new FlowLayout(chips, 6);
  // A row without a "variables" list is handled like one with an empty list: a single dash stands
  // where the chips would be.
  const Json vars = row.is_object() ? row.value("variables", Json()) : Json();
  if (!vars.is_array() || vars.empty()) {
    flow->addWidget(plainLabel(u"\u2014"_s, chips));
  } else {
    for (const Json &v : vars) {
      auto *chip = new KvChip(textOf(v), KvToneColors{Kv::brandTint, Kv::brand}, chips);
      chip->setObjectName(u"variable"_s);
      chip->setType(12, 500);
      chip->setCornerRadius(8);
      flow->addWidget(chip);
    }
  }
  box->addWidget(chips);
  box->addStretch(1);
  return body;
}

// Walks from the widget to its scope, session and membership, and any missing link gives the plain
// word "School". The preview therefore also works without a signed-in school.
QString schoolOf(QWidget *context) {
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  if (scope && scope->session && scope->session->membership()) return scope->session->membership()->schoolName;
  return u"School"_s;
}

QWidget *certificateBody(const Json &row, const QString &school) {
  auto *body = new QWidget;
  auto *box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  // Compared with a JSON true, so a missing or non-boolean value is shown as disabled.
  const bool enabled = row.is_object() && row.value("enabled", Json()) == Json(true);
  auto *status = plainLabel(enabled ? u"Enabled"_s : u"Disabled"_s, body);
  status->setObjectName(u"templateStatus"_s);
  status->setFont(kvFont(13, 700));
  setTextColor(status, enabled ? Kv::okText : Kv::muted);
  box->addWidget(status);
  box->addWidget(new CertificatePreview(row, school, body));
  box->addStretch(1);
  return body;
}

} // namespace

// Goes through the body once, from left to right, copying the text between placeholders and
// swapping each known one for its sample. For "To {dob}." the match runs from 3 to 8, so "To " is
// copied, then "12 Jul 2011", then the final "." after the loop. Inserted text is not searched
// again.
QString certificateSampleBody(const QString &body) {
  static const QHash<QString, QString> samples{{u"{student_name}"_s, u"Aarav Sharma"_s},
                                               {u"{father_name}"_s, u"Mr. Rajesh Sharma"_s},
                                               {u"{mother_name}"_s, u"Mrs. Priya Sharma"_s},
                                               {u"{class}"_s, u"Class VIII"_s},
                                               {u"{section}"_s, u"A"_s},
                                               {u"{admission_no}"_s, u"KPS/2023/0876"_s},
                                               {u"{roll_no}"_s, u"18"_s},
                                               {u"{session}"_s, u"2025-2026"_s},
                                               {u"{issue_date}"_s, kIssueDate},
                                               {u"{dob}"_s, u"12 Jul 2011"_s}};
  // Only lower-case letters and underscores count as a placeholder, so "{Class}" is left as
  // ordinary text.
  static const QRegularExpression placeholder(u"\\{[a-z_]+\\}"_s);
  QString out;
  qsizetype at = 0;
  for (auto it = placeholder.globalMatch(body); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += body.mid(at, m.capturedStart() - at);
    // The match doubles as the default value: an unknown placeholder such as "{house}" stays
    // visible as written, which shows the user that it has no sample.
    out += samples.value(m.captured(), m.captured());
    at = m.capturedEnd();
  }
  // Adds what follows the last placeholder; for a body without any, this is the whole text.
  out += body.mid(at);
  return out;
}

QString certificateSubtitle(const Json &row) {
  QString name = text(row, "name");
  if (name.isEmpty()) name = u"Certificate"_s;
  const QString tail = u" Certificate"_s;
  // Cuts an ending that is already there before it is added again, so "Transfer Certificate" and
  // "Transfer" both give "TRANSFER CERTIFICATE". The comparison ignores case because the result is
  // put in capitals anyway.
  if (name.endsWith(tail, Qt::CaseInsensitive)) name.chop(tail.size());
  return (name + tail).toUpper();
}

// Builds the whole certificate once, from top to bottom in the order the parts are added; later
// changes to the row do not reach it. Two nested frames form the double gold border, and their
// style rules name the frame so that the labels inside do not inherit it.
CertificatePreview::CertificatePreview(const Json &row, const QString &school, QWidget *parent) : QWidget(parent) {
  setObjectName(u"certificatePreview"_s);
  setAccessibleName(u"Certificate preview"_s);
  auto *outerBox = new QVBoxLayout(this);
  outerBox->setContentsMargins(0, 0, 0, 0);
  auto *outer = new QFrame(this);
  outer->setObjectName(u"certOuter"_s);
  outer->setStyleSheet(u"#certOuter { background: white; border: 2px solid %1; }"_s.arg(kvCss(kGold)));
  outerBox->addWidget(outer);
  auto *outerLay = new QVBoxLayout(outer);
  outerLay->setContentsMargins(6, 6, 6, 6);
  auto *inner = new QFrame(outer);
  inner->setObjectName(u"certInner"_s);
  inner->setStyleSheet(u"#certInner { background: white; border: 1px solid %1; }"_s.arg(kvCss(kGold)));
  outerLay->addWidget(inner);
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(12, 16, 12, 16);
  box->setSpacing(8);
  // An option that is off adds no widget at all, so the parts below move up and no gap remains.
  if (option(row, "logo")) box->addWidget(new RoundMark(46, u"study-document"_s, u"logo"_s, inner), 0, Qt::AlignHCenter);
  auto *name = wrapped(school.toUpper(), inner);
  name->setObjectName(u"certSchool"_s);
  QFont nf = serif(15, 700);
  nf.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  name->setFont(nf);
  name->setAlignment(Qt::AlignCenter);
  box->addWidget(name);
  auto *subtitle = wrapped(certificateSubtitle(row), inner);
  subtitle->setObjectName(u"certSubtitle"_s);
  QFont sf = serif(12, 600);
  sf.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  subtitle->setFont(sf);
  setTextColor(subtitle, kGold);
  subtitle->setAlignment(Qt::AlignCenter);
  box->addWidget(subtitle);
  auto *ornament = plainLabel(u"\u2726"_s, inner);
  setTextColor(ornament, kGold);
  ornament->setAlignment(Qt::AlignCenter);
  box->addWidget(ornament);
  auto *wording = wrapped(certificateSampleBody(text(row, "body")), inner);
  wording->setObjectName(u"certBody"_s);
  wording->setFont(serif(11.5));
  wording->setAlignment(Qt::AlignCenter);
  box->addWidget(wording);

  auto *footer = new QWidget(inner);
  footer->setObjectName(u"certFooter"_s);
  auto *flow = new FlowLayout(footer, 12);
  auto *left = new QWidget(footer);
  auto *leftBox = new QVBoxLayout(left);
  leftBox->setContentsMargins(0, 0, 0, 0);
  auto *issued = plainLabel(u"Issue Date: "_s + kIssueDate, left);
  issued->setObjectName(u"certIssued"_s);
  leftBox->addWidget(issued);
  if (option(row, "serial")) {
    // The template's own code is followed by a fixed sample ending: the code "TC" gives
    // "TC/2025/0156".
    auto *serial = plainLabel(u"Certificate No.: "_s + text(row, "code") + u"/2025/0156"_s, left);
    serial->setObjectName(u"certSerial"_s);
    leftBox->addWidget(serial);
  }
  leftBox->addStretch(1);
  flow->addWidget(left);
  auto *right = new QWidget(footer);
  // the signatures, seal and code wrap onto more lines when the dialog is narrow
  auto *rightBox = new FlowLayout(right, 10);
  if (QWidget *b = signatureBlock(row, "signatory", school, right)) rightBox->addWidget(b);
  // Placed between the two signatures by the order of these calls; if one signatory is missing,
  // the seal simply moves next to the other.
  if (option(row, "seal")) rightBox->addWidget(new RoundMark(42, u"shield-check"_s, u"seal"_s, right));
  if (QWidget *b = signatureBlock(row, "coSignatory", school, right)) rightBox->addWidget(b);
  if (option(row, "qr")) {
    auto *qr = new QWidget(right);
    qr->setObjectName(u"qr"_s);
    auto *qrBox = new QVBoxLayout(qr);
    qrBox->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel(qr);
    // A grid icon stands in for the code. Nothing is encoded, so there is nothing here to scan.
    glyph->setPixmap(kvKeyPixmap(u"grid"_s, kvColor(Kv::ink), 32, devicePixelRatioF()));
    glyph->setAlignment(Qt::AlignCenter);
    qrBox->addWidget(glyph);
    auto *scan = plainLabel(u"Scan to Verify"_s, qr);
    scan->setFont(kvFont(9.5));
    scan->setAlignment(Qt::AlignCenter);
    qrBox->addWidget(scan);
    rightBox->addWidget(qr);
  }
  flow->addWidget(right);
  box->addWidget(footer);
}

// The row is a copy held by the coroutine. All widgets are built from it before the wait, and the
// pointer is tested afterwards because the parent window may have taken the dialog with it.
QCoro::Task<void> previewNotificationTemplate(QWidget *context, Json row) {
  const QString name = text(row, "name");
  QPointer<QDialog> dialog =
      previewDialog(context, name.isEmpty() ? u"Template"_s : name, notificationBody(row), u"notificationPreview"_s);
  co_await openAndWait(dialog);
  if (dialog) dialog->deleteLater();
}

QCoro::Task<void> previewCertificateTemplate(QWidget *context, Json row) {
  const QString name = text(row, "name");
  const QString title = u"Live Preview \u00b7 "_s + (name.isEmpty() ? u"Certificate"_s : name);
  // The school name is looked up before the wait, so `context` is not touched again once the
  // dialog is open.
  QPointer<QDialog> dialog = previewDialog(context, title, certificateBody(row, schoolOf(context)), u"certificatePreviewDialog"_s);
  co_await openAndWait(dialog);
  if (dialog) dialog->deleteLater();
}

} // namespace kavrel::grading
