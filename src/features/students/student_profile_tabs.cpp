// The profile tabs over what the profile read: identifiers and custom fields, guardians, fees,
// admission documents with the vault, and the class history.
#include "features/common/table_export.h"
#include "features/students/student_profile_parts.h"
#include "features/common/plain_text.h"

#include "core/values/field_read.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/profile_blocks.h"
#include "features/common/snack.h"
#include "features/students/student_document_vault.h"
#include "features/students/ui_bits.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {

// Gives a field of a record as display text through fieldText; the tabs below test the result with
// isEmpty() to decide what to leave out.
QString textProfileTabs(const Json &o, const char *key) { return fieldText(o, key); }

// Strict test for a flag: only a stored boolean true counts, so the text "true" or the number 1
// gives false. The checks run left to right, which keeps the lookup and the bool conversion away
// from a non-object, an absent key or a value of another type.
bool isTrueStudentProfile(const Json &o, const char *key) { return o.is_object() && o.contains(key) && o[key].is_boolean() && o[key].get<bool>(); }

// Puts the parts under each other in list order, with no outer margin unless one is given. The
// layout hands each part to the new widget as its parent, so deleting the returned widget deletes
// them too, and a part can belong to one stack only.
QWidget *stack(QList<QWidget *> parts, int spacing = 6, QMargins margins = {}) {
  auto *w = new QWidget;
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(margins);
  box->setSpacing(spacing);
  for (QWidget *p : parts) box->addWidget(p);
  return w;
}

QFrame *divider() {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: #E3EAF8;"_s);
  return line;
}

// A button that reads as a link and opens `link` with the system.
QPushButton *openButton(const QString &label, const QString &objectName, QWidget *context, QString link, std::optional<QString> file) {
  auto *b = textButton(label, objectName);
  // The click can come long after the tab was built, so the context is held by a guarded pointer
  // and a click after its deletion does nothing. The link and file name are captured by value
  // because this function's parameters are gone by then.
  QPointer<QWidget> ctx(context);
  QObject::connect(b, &QPushButton::clicked, b, [ctx, link, file] {
    if (ctx) openExternal(ctx, link, file);
  });
  return b;
}

// The decoded content of a data link. parseDataUri fills in a type when the link has none, so mime
// is not empty in a result it returns.
struct DataUri {
  QString mime;
  QByteArray bytes;
};

// "data:[type][;base64],payload" in the standard form; anything else gives nothing.
std::optional<DataUri> parseDataUri(const QString &link) {
  if (!link.startsWith(u"data:"_s)) return std::nullopt;
  // The first comma ends the head, and later commas belong to the payload. A link without a comma
  // is rejected.
  const qsizetype comma = link.indexOf(u',');
  if (comma < 0) return std::nullopt;
  QString head = link.mid(5, comma - 5);
  const QByteArray payload = link.mid(comma + 1).toLatin1();
  bool base64 = false;
  // The marker counts only at the end of the head, in any letter case. Its 7 characters are cut
  // off so that "image/png;base64" leaves "image/png".
  if (head.endsWith(u";base64"_s, Qt::CaseInsensitive)) {
    base64 = true;
    head.chop(7);
  }
  DataUri out;
  // Keeps the part before the first semicolon and drops parameters: "text/plain;charset=utf-8"
  // gives "text/plain". An empty head, as in "data:,hi", takes the default type below, and its
  // bytes are "hi".
  out.mime = head.section(u';', 0, 0).trimmed();
  if (out.mime.isEmpty()) out.mime = u"text/plain"_s;
  if (base64) {
    // One invalid character makes the whole link fail instead of being skipped, so a damaged
    // payload is not handed on as a shortened file.
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    out.bytes = *decoded;
  } else {
    // Without the base64 marker the payload is percent-encoded text: "a%20b" becomes "a b".
    out.bytes = QByteArray::fromPercentEncoding(payload);
  }
  return out;
}

// Shows the picture; true when the user asks to download it.
QCoro::Task<bool> previewImage(QWidget *context, QString title, QByteArray bytes) {
  // The dialog belongs to the window of the context, or to nobody when the context is null. The
  // title and bytes are parameters by value, so they stay valid in the coroutine while the dialog
  // is open.
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"documentPreview"_s);
  dialog->setWindowTitle(title);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(textLabel(title, 16, 700));
  auto *picture = new QLabel;
  QImage image;
  image.loadFromData(bytes);
  // Fits the picture into 480 by 480 and keeps its shape: 1200 by 600 becomes 480 by 240, and a
  // smaller picture is enlarged in the same way. Bytes that can't be decoded leave the label
  // blank, but the Download button still works.
  if (!image.isNull()) picture->setPixmap(QPixmap::fromImage(image.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  picture->setAlignment(Qt::AlignCenter);
  box->addWidget(picture, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  auto *close = textButton(u"Close"_s, u"previewClose"_s);
  auto *download = textButton(u"Download"_s, u"previewDownload"_s, u"filled"_s);
  // Close maps to reject and Download to accept; the final comparison relies on this, so every
  // result other than Accepted means no download.
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(download, &QPushButton::clicked, dialog, &QDialog::accept);
  buttons->addWidget(close);
  buttons->addWidget(download);
  box->addLayout(buttons);
  // The parent window may be destroyed during the wait and take the dialog with it, so the pointer
  // is checked again before deleteLater.
  QPointer<QDialog> alive(dialog);
  const int result = co_await openAndWait(dialog);
  if (alive) dialog->deleteLater();
  co_return result == QDialog::Accepted;
}

// Turns a stored enrollment status into its wording for staff, for example "active" into
// "Enrolled". An unknown status is shown as stored, and an empty one stays empty, which historyTab
// uses to leave it out.
QString statusLabel(const QString &status) {
  static const std::map<QString, QString> labels{{u"active"_s, u"Enrolled"_s},        {u"promoted"_s, u"Promoted"_s},
                                                 {u"transferred"_s, u"Transferred"_s}, {u"withdrawn"_s, u"Withdrawn"_s},
                                                 {u"completed"_s, u"Completed"_s},     {u"cancelled"_s, u"Cancelled"_s}};
  const auto it = labels.find(status);
  return it == labels.end() ? status : it->second;
}

// Builds one row of the class history: a dot, blue for the current entry and grey otherwise,
// beside the title with the detail beneath. An empty roll or detail adds no label, so no stray
// separator or blank line appears.
QWidget *historyLine(bool current, const QString &title, const QString &roll, const QString &detail) {
  auto *row = new QWidget;
  auto *h = new QHBoxLayout(row);
  h->setContentsMargins(0, 4, 0, 4);
  auto *dot = new QLabel;
  dot->setFixedSize(10, 10);
  dot->setStyleSheet(current ? u"background: #0A55EB; border-radius: 5px;"_s : u"background: #B6C0D4; border-radius: 5px;"_s);
  h->addWidget(dot, 0, Qt::AlignTop);
  auto *title_ = new QHBoxLayout;
  title_->setSpacing(0);
  title_->addWidget(textLabel(title, 14, 700));
  if (!roll.isEmpty()) title_->addWidget(textLabel(u" · Roll "_s + roll, 14, 400, Kv::muted));
  title_->addStretch();
  auto *col = new QVBoxLayout;
  col->setSpacing(2);
  col->addLayout(title_);
  if (!detail.isEmpty()) col->addWidget(textLabel(detail, 12, 400, Kv::muted, true));
  h->addLayout(col, 1);
  return row;
}

} // namespace

// Builds the identifier card, always ending in the admission remarks, and adds a second card only
// if customFieldsShown returns at least one field.
QWidget *identifiersTab(const Json &profile, const std::vector<IdentifierLine> &ids, const std::vector<Json> &customFields,
                        QWidget *context) {
  QList<QWidget *> lines;
  for (const IdentifierLine &l : ids) lines << new ProfileKeyValue(l.label, l.value);
  lines << divider() << textLabel(u"Admission Remarks"_s, 12, 400, Kv::muted);
  const QString remarks = textProfileTabs(profile, "remarks");
  // Trimming serves only the test for blank remarks, which show a dash; other remarks appear with
  // their spacing as stored.
  lines << textLabel(remarks.trimmed().isEmpty() ? u"—"_s : remarks, 14, 400, Kv::ink, true);
  auto *idPanel = new ProfilePanel(stack(lines, 4), u"Identifiers & Admission Details"_s, KvIcon::layers);
  idPanel->setObjectName(u"identifiers-card"_s);

  QList<QWidget *> parts{idPanel};
  // An absent or non-object "custom" becomes an empty object, because the value() lookup below
  // needs an object to work on.
  const Json custom = profile.contains("custom") && profile["custom"].is_object() ? profile["custom"] : Json::object();
  const std::vector<Json> shown = customFieldsShown(customFields, custom);
  if (!shown.empty()) {
    QList<QWidget *> fields;
    for (const Json &def : shown) {
      const QString key = textProfileTabs(def, "field_key");
      const Json value = custom.value(ss(key), Json());
      // The caption falls back to the field key when the label is absent or null.
      const QString caption = def.contains("label") && !def["label"].is_null() ? textProfileTabs(def, "label") : key;
      const QString type = textProfileTabs(def, "data_type");
      QWidget *valueWidget;
      // Files, images and links become buttons, and all other types become formatted text. A file
      // or image passes its caption along as the file name, while a url passes none.
      if (type == u"file"_s || type == u"image"_s) valueWidget = openButton(u"View / Download"_s, u"custom-"_s + key, context, textOf(value), caption);
      else if (type == u"url"_s) valueWidget = openButton(textOf(value), u"custom-"_s + key, context, textOf(value), std::nullopt);
      else valueWidget = textLabel(customFieldDisplay(def, value), 14, 700, Kv::ink, true);
      fields << stack({textLabel(caption, 12, 400, Kv::muted), valueWidget}, 2);
    }
    auto *panel = new ProfilePanel(stack(fields, 10), u"Additional Information"_s, KvIcon::checkCircle);
    panel->setObjectName(u"custom-fields"_s);
    parts << panel;
  }
  return stack(parts, 12);
}

// Shows one card per guardian in the order given. That order matters: the first entry gets the
// "Primary" mark, so sorting the list differently moves it.
QWidget *guardiansTab(const std::vector<Json> &guardians) {
  QWidget *body;
  if (guardians.empty()) {
    body = new ProfileEmpty(u"No guardians linked to this student."_s);
  } else {
    QList<QWidget *> cards;
    for (size_t i = 0; i < guardians.size(); ++i) {
      const Json &g = guardians[i];
      // Trimming removes the joining space when one name is missing: an empty first name with
      // "Rao" gives "Rao", not " Rao". The initials in the avatar come from this same text.
      const QString name = QString(textProfileTabs(g, "first_name") + u' ' + textProfileTabs(g, "last_name")).trimmed();
      auto *card = new QWidget;
      card->setObjectName(u"guardian-card"_s);
      card->setAttribute(Qt::WA_StyledBackground);
      // The selector uses the object name so that the border applies to the card itself and is not
      // inherited by the labels inside it.
      card->setStyleSheet(u"#guardian-card { border: 1px solid #E3EAF8; border-radius: 12px; }"_s);
      auto *box = new QVBoxLayout(card);
      box->setContentsMargins(12, 10, 12, 10);
      auto *top = new QHBoxLayout;
      auto *avatar = new QLabel(profileInitials(name));
      avatar->setFixedSize(40, 40);
      avatar->setAlignment(Qt::AlignCenter);
      avatar->setStyleSheet(u"background: #E7EEFE; color: #0A55EB; border-radius: 20px; font-weight: 700;"_s);
      top->addWidget(avatar);
      top->addWidget(stack({textLabel(name, 14, 700, Kv::ink, true), textLabel(capFirst(textProfileTabs(g, "relation")), 12, 400, Kv::muted)}, 1), 1);
      if (i == 0) top->addWidget(profileChip(u"Primary"_s));
      box->addLayout(top);
      box->addWidget(divider());
      box->addWidget(new ProfileIconRow(KvIcon::bell, u"Phone"_s, g.contains("phone") ? textProfileTabs(g, "phone") : u"—"_s));
      // break chances after "@" and "." let a long address wrap on a narrow card
      QString email = g.contains("email") ? textProfileTabs(g, "email") : u"—"_s;
      // The replacement puts invisible characters into the text, so this string is for display
      // only; use the stored field for sending or comparing.
      email.replace(u'@', u"@\u200B"_s).replace(u'.', u".\u200B"_s);
      box->addWidget(new ProfileIconRow(KvIcon::mail, u"Email"_s, email, true));
      cards << card;
    }
    body = stack(cards, 8);
  }
  auto *panel = new ProfilePanel(body, u"Parents & Guardians"_s, KvIcon::users);
  panel->setObjectName(u"guardians-panel"_s);
  return panel;
}

// The tiles show the totals as passed in and nothing here sums the rows, so the caller must
// compute both from the same set of invoices.
QWidget *feesTab(const std::vector<Invoice> &invoices, const FeeTotals &totals, const SessionRange &range, const ModuleLinks &links) {
  auto *tiles = new ProfileStatGrid({new ProfileStatTile(u"Total Billed"_s, profileInr(totals.billed), KvIcon::document, Kv::brandTint),
                                     new ProfileStatTile(u"Paid"_s, profileInr(totals.paid), KvIcon::checkCircle, Kv::okFill),
                                     new ProfileStatTile(u"Outstanding"_s, profileInr(totals.outstanding), KvIcon::wallet, Kv::warnFill)});
  QWidget *body;
  if (invoices.empty()) {
    body = new ProfileEmpty(range.current ? u"No invoices."_s : u"No invoices in session "_s + range.label + u'.');
  } else {
    QList<QWidget *> rows;
    for (const Invoice &inv : invoices) {
      // An amount that can't be read as a number counts as 0. The due figure is the difference:
      // 5000 billed and 2000 paid shows 3000 due.
      const double amount = readNumber(inv.amount).value_or(0), paid = readNumber(inv.amountPaid).value_or(0);
      auto *row = new QWidget;
      auto *h = new QHBoxLayout(row);
      h->setContentsMargins(0, 6, 0, 6);
      h->addWidget(stack({textLabel(inv.title, 14, 700, Kv::ink, true),
                          textLabel(u"Due date "_s + dayText(inv.dueDate.value_or(QString())), 12, 400, Kv::muted),
                          textLabel(u"Paid "_s + profileInr(paid) + u" · Due "_s + profileInr(amount - paid), 12, 400, Kv::muted)},
                         2),
                   1);
      // The colour follows the stored status, while the chip's words come from
      // profileInvoiceStatus. A status not listed here gets the neutral tone.
      const KvTone tone = inv.status == u"paid"_s      ? KvTone::ok
                          : inv.status == u"partial"_s ? KvTone::brand
                          : (inv.status == u"pending"_s || inv.status == u"unpaid"_s) ? KvTone::warn
                                                                                     : KvTone::neutral;
      auto *right = new QVBoxLayout;
      right->setSpacing(4);
      QLabel *sum = textLabel(profileInr(amount), 14, 700);
      sum->setAlignment(Qt::AlignRight);
      right->addWidget(sum);
      right->addWidget(new KvChip(profileInvoiceStatus(inv), tone), 0, Qt::AlignRight);
      h->addLayout(right);
      row->setObjectName(u"invoice-row"_s);
      rows << row;
    }
    body = stack(rows, 2);
  }
  std::optional<ProfilePanel::Action> manage;
  // The link to billing appears only if mayOpen is set and allows that route. The action copies
  // links, since the reference may no longer be valid when it is clicked.
  if (links.mayOpen && links.mayOpen(u"/billing"_s)) manage = ProfilePanel::Action{u"Manage in Fees"_s, [links] { links.open(u"/billing"_s); }};
  auto *panel = new ProfilePanel(body, u"Invoices"_s, KvIcon::wallet, manage);
  panel->setObjectName(u"invoices-panel"_s);
  return stack({tiles, panel}, 12);
}

// Opens a document according to its link: a data link is decoded and saved, with a preview first
// for images, a web link goes to the system, and anything else gets a notice. The document is
// taken by value so that it outlives the row's click handler while the coroutine waits.
QCoro::Task<void> openAdmissionDocument(QWidget *context, Json document) {
  QPointer<QWidget> ctx(context);
  const QString link = textProfileTabs(document, "url");
  const QString name = document.contains("name") && !document["name"].is_null() ? textProfileTabs(document, "name") : u"document"_s;
  if (const std::optional<DataUri> data = parseDataUri(link)) {
    if (data->mime.startsWith(u"image/"_s)) {
      const bool download = co_await previewImage(context, name, data->bytes);
      // Stops quietly when the user closed the preview, or when the context was destroyed while it
      // was open.
      if (!download || !ctx) co_return;
    }
    try {
      co_await saveAndTell(ctx, name, data->bytes, data->mime);
    } catch (...) {
      // A failed save ends here with a notice, and only if the context still exists to show it.
      if (ctx) showSnack(ctx, u"This file could not be opened."_s);
    }
    co_return;
  }
  // The prefix matches both http and https.
  if (link.startsWith(u"http"_s)) {
    co_await openExternal(context, link, name);
    co_return;
  }
  if (ctx) showSnack(ctx, u"Only the file name was stored for this document."_s);
}

QWidget *documentsTab(const Json &profile, const QString &studentId, QWidget *context) {
  std::vector<Json> docs;
  // A "documents" value that is not an array counts as no documents, and entries that are not
  // objects are dropped, so the loop below can read fields freely.
  if (profile.contains("documents") && profile["documents"].is_array())
    for (const Json &d : profile["documents"])
      if (d.is_object()) docs.push_back(d);
  QWidget *body;
  if (docs.empty()) {
    body = new ProfileEmpty(u"No documents uploaded for this student."_s);
  } else {
    QList<QWidget *> rows;
    for (const Json &d : docs) {
      auto *row = new QWidget;
      auto *h = new QHBoxLayout(row);
      h->setContentsMargins(0, 2, 0, 2);
      auto *icon = new QLabel;
      icon->setPixmap(kvPixmap(KvIcon::document, Kv::muted, 18));
      h->addWidget(icon);
      const QString name = d.contains("name") && !d["name"].is_null() ? textProfileTabs(d, "name") : u"Document"_s;
      // one line, ending in "…" where the row is narrower than the name
      auto *label = new ClampText(name, 1);
      label->setFont(kvFont(14, 400));
      setTextColor(label, Kv::ink);
      // The tooltip carries the whole name, since the label may be cut to one line.
      label->setToolTip(plainToolTip(name));
      h->addWidget(label, 1);
      if (!textProfileTabs(d, "url").isEmpty()) {
        auto *open = textButton(u"View / Download"_s, u"admission-doc-open"_s);
        QPointer<QWidget> ctx(context);
        // Captures a copy of the document, because docs is local to this function and gone before
        // a click.
        QObject::connect(open, &QPushButton::clicked, open, [ctx, d] {
          if (ctx) openAdmissionDocument(ctx, d);
        });
        h->addWidget(open);
      } else {
        h->addWidget(textLabel(u"name only"_s, 12, 400, Kv::muted));
      }
      rows << row;
    }
    body = stack(rows, 2);
  }
  auto *panel = new ProfilePanel(body, u"Admission Documents"_s, KvIcon::document);
  panel->setObjectName(u"admission-documents"_s);
  // The vault is added below the panel even when there are no admission documents.
  return stack({panel, new StudentDocumentVault(studentId)}, 12);
}

// Prefers enrollments and uses promotions only when there are none; the two are not mixed, so one
// enrollment is enough to hide every promotion.
QWidget *historyTab(const std::vector<Json> &enrollments, const std::vector<Json> &promotions) {
  QWidget *body;
  if (!enrollments.empty()) {
    QList<QWidget *> lines;
    for (const Json &e : enrollments) {
      QStringList title;
      if (!textProfileTabs(e, "class_name").isEmpty()) title << textProfileTabs(e, "class_name");
      if (!textProfileTabs(e, "section_name").isEmpty()) title << textProfileTabs(e, "section_name");
      QStringList detail;
      if (!textProfileTabs(e, "session_name").isEmpty()) detail << u"Session "_s + textProfileTabs(e, "session_name");
      // The current flag wins over the stored status, so a current entry with status "active"
      // reads "Current", not "Enrolled".
      const QString status = isTrueStudentProfile(e, "is_current") ? u"Current"_s : statusLabel(textProfileTabs(e, "status"));
      if (!status.isEmpty()) detail << status;
      if (!textProfileTabs(e, "enrolled_on").isEmpty()) detail << u"from "_s + dayText(textProfileTabs(e, "enrolled_on"));
      // Joining only the filled parts avoids loose separators: class "5" with section "A" gives "5
      // - A", class "5" alone gives "5", and neither gives a dash.
      lines << historyLine(isTrueStudentProfile(e, "is_current"), title.isEmpty() ? u"—"_s : title.join(u" - "_s), textProfileTabs(e, "roll_no"),
                           detail.join(u" · "_s));
    }
    body = stack(lines, 2);
  } else if (!promotions.empty()) {
    QList<QWidget *> lines;
    for (const Json &p : promotions) {
      const QString from = textProfileTabs(p, "from_label").isEmpty() ? u"—"_s : textProfileTabs(p, "from_label");
      const QString to = textProfileTabs(p, "to_label").isEmpty() ? u"—"_s : textProfileTabs(p, "to_label");
      const QString session = textProfileTabs(p, "session").isEmpty() ? QString() : u"Session "_s + textProfileTabs(p, "session") + u" · "_s;
      // Promotion rows pass false and an empty roll, so they have a grey dot and no roll number.
      lines << historyLine(false, from + u" → "_s + to, {}, session + dayText(textProfileTabs(p, "promoted_at")));
    }
    body = stack(lines, 2);
  } else {
    body = new ProfileEmpty(u"No class history recorded yet — admissions and promotions from now on will appear here."_s);
  }
  auto *panel = new ProfilePanel(body, u"Class History"_s, KvIcon::layers);
  panel->setObjectName(u"class-history"_s);
  return panel;
}

} // namespace kavrel::students
