/*
 * Lets a text field run past its character limit and reports it instead of cutting the text.
 * Limit, label and search mark are stored on the field as dynamic properties, so the query
 * functions need only a widget pointer. A badge made for the field recomputes on each text change,
 * and the first time it finds a problem in a dialog it hooks that dialog's accept. lengthProblem
 * is the one test for "too long"; the badge, the dialog hold and the form queries all go through
 * it.
 */
#include "features/common/length_limit.h"

#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include "features/common/snack.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Property names. The held mark sits on the dialog, the others on the field.
const char *const kLimit = "kavrelLengthLimit";
const char *const kLabel = "kavrelLengthLabel";
const char *const kHeld = "kavrelLengthHeld";
const char *const kSearch = "kavrelLengthSearch";

// With a null body every over-long field of the form counts, else just those whose text the body
// carries.
const QWidget *firstOverLong(const QWidget *form, const QByteArray *body = nullptr);

// A dialog accepted while one of its fields is past its limit opens again at once, the text
// as it was, and says why (the waiting caller sees it still open and goes on waiting).
void holdDialogOpen(QWidget *window) {
  auto *dialog = qobject_cast<QDialog *>(window);
  // This runs on every change of an over-long field, so the mark keeps the handler from being
  // connected twice. WA_DeleteOnClose dialogs are left out: they are deleted on closing, so
  // opening them again would not keep them.
  if (!dialog || dialog->property(kHeld).toBool() || dialog->testAttribute(Qt::WA_DeleteOnClose)) return;
  dialog->setProperty(kHeld, true);
  QObject::connect(dialog, &QDialog::accepted, dialog, [dialog] {
    // Asked anew at each accept, so a dialog whose text has been shortened since closes normally.
    const QWidget *over = firstOverLong(dialog);
    if (!over) return;
    dialog->open();
    const_cast<QWidget *>(over)->setFocus();
    showSnack(dialog, *lengthProblem(over));
  });
}

// Other widget types read as empty and so never count as too long.
QString textOf(const QWidget *field) {
  if (auto *line = qobject_cast<const QLineEdit *>(field)) return line->text();
  if (auto *plain = qobject_cast<const QPlainTextEdit *>(field)) return plain->toPlainText();
  return {};
}

// The red "125/120" at the field's right edge, shown only while the text is past the limit.
class OverBadge : public QLabel {
public:
  OverBadge(QWidget *field, QWidget *host) : QLabel(host), field_(field) {
    setObjectName(u"lengthOver"_s);
    setTextFormat(Qt::PlainText);
    setFont(kvFont(11.5, 700));
    setTextColor(this, Kv::danger);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    host->installEventFilter(this);
  }
  // Hides QWidget::update(): called on an OverBadge it recomputes the badge and the field's marks.
  void update() {
    const int max = field_->property(kLimit).toInt();
    const qsizetype n = textOf(field_).size();
    const std::optional<QString> problem = lengthProblem(field_);
    field_->setToolTip(problem ? plainToolTip(*problem) : QString());
    field_->setAccessibleDescription(problem.value_or(QString()));
    field_->setProperty("invalid", bool(problem));
    if (auto *line = qobject_cast<QLineEdit *>(field_)) line->setTextMargins(0, 0, problem ? width() + 8 : 0, 0);
    setText(QString::number(n) + u'/' + QString::number(max));
    adjustSize();
    // Comes after adjustSize(), because the position is measured back from the right edge by the
    // badge's own width.
    place();
    setVisible(bool(problem));
    if (problem && !field_->property(kSearch).toBool()) holdDialogOpen(field_->window());
  }

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    // The badge is in no layout, so it follows its host's size itself.
    if (watched == parent() && e->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, e);
  }

private:
  void place() {
    auto *host = parentWidget();
    // A 50 by 16 badge in a 200 by 36 host lands at x 140, y 10; in a multi-line field it goes to
    // the bottom corner instead.
    move(host->width() - width() - 10, (host->height() - height()) / 2);
    if (qobject_cast<QPlainTextEdit *>(field_)) move(host->width() - width() - 10, host->height() - height() - 6);
  }
  QPointer<QWidget> field_;
};

void attach(QWidget *field, int max, const QString &label, QWidget *host) {
  field->setProperty(kLimit, max);
  field->setProperty(kLabel, label);
  auto *badge = new OverBadge(field, host);
  auto refresh = [badge] { badge->update(); };
  if (auto *line = qobject_cast<QLineEdit *>(field)) QObject::connect(line, &QLineEdit::textChanged, badge, refresh);
  if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
    QObject::connect(plain, &QPlainTextEdit::textChanged, badge, refresh);
  // Marks text the field already holds; the properties must be set by now, since update() reads
  // them.
  badge->update();
}

} // namespace

void limitLength(QLineEdit *field, int max, const QString &label) {
  // the field's own cap drops keys and cuts pastes without a word: never set
  field->setMaxLength(32767);
  attach(field, max, label, field);
}

void limitLength(QPlainTextEdit *field, int max, const QString &label) { attach(field, max, label, field->viewport()); }

// The search mark comes first: limitLength refreshes the badge at once, and an unmarked field
// could hook its dialog there.
void limitSearchLength(QLineEdit *field, int max) {
  field->setProperty(kSearch, true);
  limitLength(field, max);
}

int lengthLimit(const QWidget *field) { return field ? field->property(kLimit).toInt() : 0; }

std::optional<QString> lengthProblem(const QWidget *field) {
  if (!field) return std::nullopt;
  const int max = field->property(kLimit).toInt();
  if (max <= 0) return std::nullopt;
  // size() counts UTF-16 units, so many emoji count as two. At a limit of 120, 120 units pass and
  // 121 do not.
  const qsizetype n = textOf(field).size();
  if (n <= max) return std::nullopt;
  QString label = field->property(kLabel).toString();
  // a field under a caption is named by it
  if (label.isEmpty())
    if (auto *caption = qobject_cast<const FieldLabel *>(field->parentWidget())) label = caption->caption();
  if (label.isEmpty()) label = field->accessibleName();
  return lengthSentence(label.isEmpty() ? u"This field"_s : label, max, n);
}

QString lengthSentence(const QString &label, int max, qsizetype typed) {
  return label + u" can be at most "_s + QString::number(max) + u" characters ("_s + QString::number(typed) +
         u" typed)"_s;
}

namespace {
// Whether a write's body holds the field's text: as a JSON string's characters, or as it
// stands (a form's parts).
bool carries(const QByteArray &body, const QWidget *field) {
  // Trimmed, so the text is found whether the body holds it with its outer spaces or without.
  // Empty text has to leave early, as every body contains it.
  const QString text = textOf(field).trimmed();
  if (text.isEmpty()) return false;
  const std::string quoted = Json(text.toStdString()).dump();
  // Drops the quotes dump() puts around the string: a"b is dumped as "a\"b" and searched for as
  // a\"b.
  const QByteArray escaped = QByteArray::fromStdString(quoted.substr(1, quoted.size() - 2));
  return body.contains(escaped) || body.contains(text.toUtf8());
}

const QWidget *firstOverLong(const QWidget *form, const QByteArray *body) {
  if (!form) return nullptr;
  const QWidget *home = form->window();
  for (const QWidget *w : form->findChildren<QWidget *>()) {
    if (!w->property(kLimit).isValid() || w->property(kSearch).toBool() || !lengthProblem(w)) continue;
    // findChildren also reaches dialogs parented to the form; their fields count only while that
    // window is visible.
    if (w->window() != home && !w->window()->isVisible()) continue;
    if (body && !carries(*body, w)) continue;
    return w;
  }
  return nullptr;
}
} // namespace

std::optional<QString> firstLengthProblem(const QWidget *form) {
  const QWidget *over = firstOverLong(form);
  return over ? lengthProblem(over) : std::nullopt;
}

std::optional<QString> lengthProblemSent(const QWidget *form, const QByteArray &body) {
  const QWidget *over = firstOverLong(form, &body);
  return over ? lengthProblem(over) : std::nullopt;
}

} // namespace kavrel
