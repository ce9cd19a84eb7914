/*
 * Edits and shows JSON lists in forms: named documents to attach, chips that open attachments, and
 * rows of text cells. Free functions return a changed copy of a list, and the two editing fields
 * work through them: a click or keystroke builds the next list, report stores it with the field's
 * own setter, then hands it to the owner's callback. The setters do not call that callback, so an
 * owner may pass the value straight back. Lines and chips are made anew from the stored list, so a
 * widget looked up earlier does not outlast a rebuild.
 */
#include "features/common/document_fields.h"

#include "core/academic/json_read.h"
#include "features/common/field_parts.h"
#include "features/common/flow_layout.h"
#include "features/common/image_rules.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {

using academic::textAt; // missing or null reads as empty, anything else its text form

// An entry that is not an object, or has no name, matches nothing, so removing by name leaves it
// in the list.
bool namedDocument(const Json &item, const QString &name) {
  return item.is_object() && item.contains("name") && textOf(item["name"]) == name;
}

// Removes the lines of a layout. Their widgets go at the next turn of the event loop: the
// button whose click started this may still be running.
void clearLines(QVBoxLayout *lines) {
  while (QLayoutItem *item = lines->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide();
      w->setParent(nullptr); // out of findChildren at once
      w->deleteLater();
    }
    // takeAt hands the layout item over to the caller, and deleting the item does not delete its
    // widget.
    delete item;
  }
}

// Drawn at the parent's pixel ratio, so the icon stays sharp on a dense screen while taking 20 by
// 20 logical pixels.
QLabel *iconLabel(KvIcon icon, Argb color, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setPixmap(kvPixmap(icon, color, 20, parent->devicePixelRatioF()));
  label->setFixedSize(20, 20);
  return label;
}

// One attachment: a rounded chip with a blue icon and the name, cut with an ellipsis.
class AttachmentChip : public QAbstractButton {
public:
  AttachmentChip(KvIcon icon, const QString &name, bool compact, QWidget *parent)
      : QAbstractButton(parent), icon_(icon), compact_(compact) {
    setObjectName(u"attachmentChip"_s);
    // Set before the name is measured: the cut below depends on this font's widths. The tooltip
    // and accessible name keep the whole name.
    setFont(kvFont(compact ? 11.5 : 13, 500));
    // kept apart from the button's text, where "&" would make a keyboard shortcut
    label_ = QFontMetrics(font()).elidedText(name, Qt::ElideRight, compact ? 160 : 220);
    setToolTip(plainToolTip(name));
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    // The paddings, icon and gap add 38 pixels to the text, so a 100 pixel name asks for 138.
    // paintEvent takes the same 38 off the width for its text; change both together.
    return {kPadX + kIcon + kGap + fm.horizontalAdvance(label_) + kPadX, std::max(kIcon, fm.height()) + 2 * padY()};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the one pixel border on the pixel grid, so it is neither
    // blurred nor clipped at the edge.
    paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, Kv::brandTint,
                    hasFocus() ? Kv::brand : Kv::rim, 1);
    p.drawPixmap(kPadX, (height() - kIcon) / 2, kvPixmap(icon_, Kv::brand, kIcon, devicePixelRatioF()));
    p.setFont(font());
    p.setPen(kvColor(Kv::brand));
    p.drawText(QRect(kPadX + kIcon + kGap, 0, width() - kPadX * 2 - kIcon - kGap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, label_);
  }

private:
  static constexpr int kPadX = 8, kIcon = 16, kGap = 6;
  int padY() const { return compact_ ? 3 : 6; }
  KvIcon icon_;
  bool compact_;
  QString label_;
};

} // namespace

// Drops every entry with this name, duplicates included, and keeps the others in order. Anything
// but an array gives an empty array.
Json documentsWithout(const Json &documents, const QString &name) {
  Json out = Json::array();
  if (!documents.is_array()) return out;
  for (const Json &item : documents)
    if (!namedDocument(item, name)) out.push_back(item);
  return out;
}

// A name is held once: attaching it again removes the earlier entry and puts the new one at the
// end. The file's bytes travel inside the value itself, as a data URL, so the list grows with each
// file.
Json documentsWith(const Json &documents, const QString &name, const QString &mimeType, const QByteArray &bytes) {
  Json out = documentsWithout(documents, name);
  Json doc = Json::object();
  doc["name"] = ss(name);
  doc["type"] = ss(mimeType);
  doc["url"] = ss(dataUrl(mimeType, bytes));
  out.push_back(std::move(doc));
  return out;
}

bool documentAttached(const Json &documents, const QString &name) {
  if (!documents.is_array()) return false;
  return std::any_of(documents.begin(), documents.end(), [&](const Json &d) { return namedDocument(d, name); });
}

// ---- DocumentsField ----

DocumentsField::DocumentsField(const QString &label, QStringList names, Json documents,
                               std::function<void(Json)> onChanged, QWidget *parent)
    : QWidget(parent), names_(std::move(names)), documents_(std::move(documents)), onChanged_(std::move(onChanged)) {
  setObjectName(u"documentsField"_s);
  auto *col = fieldColumn(this, label);
  lines_ = new QVBoxLayout;
  lines_->setSpacing(4);
  col->addLayout(lines_);
  // The first build shows the given documents without telling the owner.
  rebuild();
}

void DocumentsField::setDocuments(Json documents) {
  // An owner that gives back the value it was just told ends here, with no second rebuild.
  if (documents == documents_) return;
  documents_ = std::move(documents);
  rebuild();
}

void DocumentsField::rebuild() {
  clearLines(lines_);
  // Lines follow the names asked for, not the documents held: a document under another name stays
  // in the value but gets no line.
  for (const QString &name : names_) {
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const bool attached = isAttached(name);
    row->addWidget(attached ? iconLabel(KvIcon::checkCircle, Kv::okText, line)
                            : iconLabel(KvIcon::uploadFile, Kv::muted, line));
    auto *text = new QLabel(name, line);
    text->setTextFormat(Qt::PlainText); // names come from the school's settings
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (attached) {
      auto *remove = iconButton(KvIcon::close, Kv::muted, u"Remove"_s, line);
      remove->setObjectName(u"documentRemove"_s);
      // The lookups below find a line's button by this property, as the buttons share one object
      // name.
      remove->setProperty("documentName", name);
      // documents_ is read at the click, so the removal applies to the current list rather than
      // the one this line was built from.
      connect(remove, &QToolButton::clicked, this, [this, name] { report(documentsWithout(documents_, name)); });
      row->addWidget(remove);
    } else {
      auto *attach = textButton(u"Attach"_s, line);
      attach->setObjectName(u"documentAttach"_s);
      attach->setProperty("documentName", name);
      connect(attach, &QPushButton::clicked, this, [this, name] { this->attach(name); });
      row->addWidget(attach);
    }
    lines_->addWidget(line);
  }
}

void DocumentsField::report(Json next) {
  // Shown at once, so an owner that only stores the value stays in step with the screen.
  setDocuments(next);
  if (onChanged_) onChanged_(std::move(next));
}

// Null when the name is already attached or not among the names, since a line has either an attach
// or a remove button.
QPushButton *DocumentsField::attachButton(const QString &name) const {
  for (auto *b : findChildren<QPushButton *>(u"documentAttach"_s))
    if (b->property("documentName").toString() == name) return b;
  return nullptr;
}

QToolButton *DocumentsField::removeButton(const QString &name) const {
  for (auto *b : findChildren<QToolButton *>(u"documentRemove"_s))
    if (b->property("documentName").toString() == name) return b;
  return nullptr;
}

// The name is taken by value because the coroutine goes on after the click returns, when the
// button and the name its handler holds may be gone.
QCoro::Task<void> DocumentsField::attach(QString name) {
  // The field may be destroyed while the file picker is open, so it is checked before any member
  // is touched.
  QPointer<DocumentsField> self(this);
  const auto file = co_await pickFileOrTell(
      this, PickType::custom, kDocumentMaxBytes, [](const PickedFile &) { return u"File too large — max 2MB."_s; },
      documentExtensions());
  if (!self || !file) co_return;
  // The list is read after the wait, so a change made while the picker was open is kept.
  report(documentsWith(documents_, name, documentMimeType(file->name), file->bytes));
}

// ---- AttachmentChips ----

AttachmentChips::AttachmentChips(const Json &attachments, bool compact, QWidget *parent)
    : QWidget(parent), compact_(compact) {
  setObjectName(u"attachmentChips"_s);
  new FlowLayout(this, 6);
  items_ = of(attachments);
  rebuild();
}

// Entries that are not objects are left out, so a list holding only such entries counts as empty
// and hides the widget.
std::vector<Json> AttachmentChips::of(const Json &value) {
  std::vector<Json> out;
  if (!value.is_array()) return out;
  for (const Json &item : value)
    if (item.is_object()) out.push_back(item);
  return out;
}

// An empty name is passed over like a missing one: {"name": "", "file_name": "a.pdf"} gives
// "a.pdf", and an entry with neither gives "file".
QString AttachmentChips::nameOf(const Json &attachment) {
  for (const char *key : {"name", "file_name"}) {
    const QString text = textAt(attachment, key);
    if (!text.isEmpty()) return text;
  }
  return u"file"_s;
}

void AttachmentChips::setAttachments(const Json &attachments) {
  items_ = of(attachments);
  rebuild();
}

void AttachmentChips::rebuild() {
  // Taken out of the layout and hidden first, but deleted later, as a chip's own click may still
  // be running.
  for (QAbstractButton *chip : std::as_const(chips_)) {
    layout()->removeWidget(chip);
    chip->hide();
    chip->setParent(nullptr);
    chip->deleteLater();
  }
  chips_.clear();
  for (const Json &item : items_) {
    const QString name = nameOf(item);
    const QString link = textAt(item, "url");
    // Only the declared type decides the icon: "image/png" gets the picture, a missing type the
    // document.
    const bool image = textAt(item, "type").startsWith(u"image/"_s);
    auto *chip = new AttachmentChip(image ? KvIcon::image : KvIcon::document, name, compact_, this);
    connect(chip, &QAbstractButton::clicked, this, [this, link, name] { openExternal(this, link, name); });
    layout()->addWidget(chip);
    chips_.append(chip);
  }
  // Nothing to show takes no space.
  setVisible(!items_.empty());
  // Both size hints depend on whether there are items, so the parent layout has to ask for them
  // again.
  updateGeometry();
}

QSize AttachmentChips::sizeHint() const { return items_.empty() ? QSize(0, 0) : QWidget::sizeHint(); }
QSize AttachmentChips::minimumSizeHint() const {
  return items_.empty() ? QSize(0, 0) : QWidget::minimumSizeHint();
}

// ---- RowsField ----

namespace {

int countOf(const Json &rows) { return rows.is_array() ? static_cast<int>(rows.size()) : 0; }

} // namespace

// Works on a copy. A row index outside the list changes nothing, and a row that is not an object
// is replaced by an empty one before the cell is set. Other keys stay: setting "b" to "2" in row 0
// of [{"a":"1"}] gives [{"a":"1","b":"2"}].
Json rowsEdited(const Json &rows, int row, const QString &key, const QString &text) {
  Json out = rows.is_array() ? rows : Json::array();
  if (row < 0 || row >= countOf(out)) return out;
  Json &target = out[static_cast<size_t>(row)];
  if (!target.is_object()) target = Json::object();
  target[ss(key)] = ss(text);
  return out;
}

Json rowsRemoved(const Json &rows, int row) {
  Json out = rows.is_array() ? rows : Json::array();
  if (row >= 0 && row < countOf(out)) out.erase(out.begin() + row);
  return out;
}

// The new row carries every column's key with an empty text, so its shape is complete before
// anything is typed.
Json rowsAdded(const Json &rows, const std::vector<RowColumn> &columns) {
  Json out = rows.is_array() ? rows : Json::array();
  Json fresh = Json::object();
  for (const auto &[key, label] : columns) fresh[ss(key)] = "";
  out.push_back(std::move(fresh));
  return out;
}

RowsField::RowsField(const QString &label, const QString &addLabel, std::vector<RowColumn> columns, Json rows,
                     std::function<void(Json)> onChanged, QWidget *parent)
    : QWidget(parent), columns_(std::move(columns)), rows_(std::move(rows)), onChanged_(std::move(onChanged)) {
  setObjectName(u"rowsField"_s);
  auto *col = fieldColumn(this, label);
  lines_ = new QVBoxLayout;
  lines_->setSpacing(8);
  col->addLayout(lines_);
  add_ = textButton(addLabel, this, KvIcon::plus);
  add_->setObjectName(u"rowsAdd"_s);
  connect(add_, &QPushButton::clicked, this, [this] { report(rowsAdded(rows_, columns_)); });
  col->addWidget(add_, 0, Qt::AlignLeft);
  rebuild();
}

int RowsField::rowCount() const { return countOf(rows_); }

void RowsField::setRows(Json rows) {
  // Compared before the move, as rowCount reads the old rows_. Typing in a cell keeps the count,
  // so the line edits stay in place and the one being typed in keeps its focus and cursor.
  const bool reshape = countOf(rows) != rowCount();
  rows_ = std::move(rows);
  if (reshape) rebuild();
}

void RowsField::report(Json next) {
  // Kept as the base of the next edit, so two quick edits never lose the first even when the
  // owner stores the value without giving it back.
  setRows(next);
  if (onChanged_) onChanged_(std::move(next));
}

// Each handler holds its row's index. That stays right because any change in the number of rows
// builds all lines again: with row 0 of three removed, the two left are numbered 0 and 1.
void RowsField::rebuild() {
  clearLines(lines_);
  const int n = rowCount();
  for (int r = 0; r < n; ++r) {
    const Json &row = rows_[static_cast<size_t>(r)];
    auto *line = new QWidget(this);
    line->setObjectName(u"rowsLine"_s);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    for (const auto &[key, caption] : columns_) {
      auto *edit = new QLineEdit(textAt(row, ss(key).c_str()), line);
      edit->setObjectName(u"rowsCell"_s);
      edit->setProperty("row", r);
      edit->setProperty("column", key);
      // textEdited is sent for the user's typing only, not for text set by code, so filling a cell
      // does not report an edit.
      connect(edit, &QLineEdit::textEdited, this,
              [this, r, key](const QString &text) { report(rowsEdited(rows_, r, key, text)); });
      h->addWidget(new FieldLabel(caption, edit, line), 1);
    }
    auto *remove = iconButton(KvIcon::trash, Kv::muted, u"Remove"_s, line);
    remove->setObjectName(u"rowsRemove"_s);
    remove->setProperty("row", r);
    connect(remove, &QToolButton::clicked, this, [this, r] { report(rowsRemoved(rows_, r)); });
    h->addWidget(remove, 0, Qt::AlignBottom);
    lines_->addWidget(line);
  }
}

// Null when the row or the column is not shown; the row and column properties set in rebuild are
// what it matches.
QLineEdit *RowsField::cell(int row, const QString &key) const {
  for (auto *e : findChildren<QLineEdit *>(u"rowsCell"_s))
    if (e->property("row").toInt() == row && e->property("column").toString() == key) return e;
  return nullptr;
}

QToolButton *RowsField::removeButton(int row) const {
  for (auto *b : findChildren<QToolButton *>(u"rowsRemove"_s))
    if (b->property("row").toInt() == row) return b;
  return nullptr;
}

} // namespace kavrel
