/*
 * Builds the input that suits one setting's type and reports each new value through the callback
 * as Json. The constructor picks one branch by field_.type, and a type it does not know gets a
 * plain text line. The multiselect and date branches also write value_, because they read it again
 * for the next change; the others leave it as it was passed in. pickDate() carries on the date
 * branch after a tap, since it has to wait for the picker and sometimes for the school's clock.
 */
#include "features/settings/setting_input.h"

#include "core/api/erp_api.h"
#include "core/values/name_rules.h"
#include "features/common/date_pick.h"
#include "features/common/document_fields.h"
#include "features/common/flow_layout.h"
#include "features/common/generated_password_field.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/photo_field.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/tap_frame.h"
#include "features/settings/list_fields.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::settings {

using namespace Qt::StringLiterals;

// Reads hexadecimal digits with or without a hash mark. Empty text, other characters or a number
// too large for 64 bits give nothing, which the swatch shows as an empty square.
std::optional<QColor> swatchColour(const QString &text) {
  QString hex = text;
  if (const qsizetype hash = hex.indexOf(u'#'); hash >= 0) hex.remove(hash, 1);
  bool ok = false;
  const qulonglong v = hex.toULongLong(&ok, 16);
  if (!ok || hex.isEmpty()) return std::nullopt;
  // The lowest 24 bits are split into three bytes: 0054F8 gives red 0, green 84 and blue 248.
  // Higher digits are masked off, so FF0054F8 gives the same colour.
  return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

// Splits each option at its first colon: "fee:Amount: net" gives "fee" and "Amount: net". An
// option without a colon serves as both halves.
std::vector<std::pair<QString, QString>> rowColumns(const QStringList &options) {
  std::vector<std::pair<QString, QString>> out;
  for (const QString &o : options) {
    const qsizetype colon = o.indexOf(u':');
    out.push_back(colon < 0 ? std::pair{o, o} : std::pair{o.left(colon), o.mid(colon + 1)});
  }
  return out;
}

namespace {

QString textOfValue(const Json &v) { return v.is_null() ? QString() : textOf(v); }

// A value that is no array gives an empty list. A null element becomes an empty text, so positions
// are kept.
QStringList textsOf(const Json &v) {
  QStringList out;
  if (v.is_array())
    for (const Json &e : v) out << textOfValue(e);
  return out;
}

// Elements that are not objects are left out, so later ones move up: [1, {"a": 2}] becomes [{"a":
// 2}].
Json objectsOf(const Json &v) {
  Json out = Json::array();
  if (v.is_array())
    for (const Json &e : v)
      if (e.is_object()) out.push_back(e);
  return out;
}

// A small square filled with the colour, or only outlined when there is none.
class Swatch : public QWidget {
public:
  explicit Swatch(QWidget *parent) : QWidget(parent) { setFixedSize(20, 20); }
  void setColour(std::optional<QColor> c) {
    colour_ = c;
    // Only asks for a repaint; the new colour appears when paintEvent next runs.
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kvColor(Kv::rim), 1));
    p.setBrush(colour_ ? QBrush(*colour_) : QBrush(Qt::transparent));
    // The half-pixel inset keeps the one-pixel outline inside the widget: the rectangle runs from
    // 0.5 to 19.5 on each axis, and its stroke covers 0 to 20.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }

private:
  std::optional<QColor> colour_;
};

} // namespace

// The field, value and callback are moved into members first, so the body must use field_ and
// value_ and not the emptied parameters. The options are needed only while building.
SettingInput::SettingInput(SettingField field, Json value, QStringList options, std::function<void(Json)> onChanged,
                           QWidget *parent)
    : QWidget(parent), field_(std::move(field)), value_(std::move(value)), onChanged_(std::move(onChanged)) {
  setObjectName(u"field:"_s + field_.key);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(4);
  const QString caption = field_.required ? field_.label + u" *"_s : field_.label;
  const QString kind = field_.type;
  const QString text = textOfValue(value_);
  // The branches share this one way out, and it lets a caller pass no callback. It does not store
  // the value, so a branch that needs its latest value later must write value_ itself.
  const auto report = [this](Json v) {
    if (onChanged_) onChanged_(std::move(v));
  };
  if (kind == u"photo") {
    box->addWidget(new PhotoField(caption, text, [report](QString v) { report(Json(ss(v))); }, this));
  } else if (kind == u"documents") {
    box->addWidget(new DocumentsField(caption, options, objectsOf(value_), [report](Json v) { report(std::move(v)); }, this));
  } else if (kind == u"rows" || kind == u"idrows") {
    box->addWidget(new RowsField(caption, field_.hint.isEmpty() ? u"Add row"_s : field_.hint, rowColumns(options),
                                 objectsOf(value_), [report](Json v) { report(std::move(v)); }, this));
  } else if (kind == u"stages") {
    box->addWidget(new StagesField(caption, options, value_, [report](Json v) { report(std::move(v)); }, this));
  } else if (kind == u"tags") {
    box->addWidget(new TagsField(caption, field_.hint, value_, [report](Json v) { report(std::move(v)); }, this));
  } else if (kind == u"newPassword") {
    box->addWidget(new GeneratedPasswordField(caption, text, field_.hint, [report](QString v) { report(Json(ss(v))); }, this));
  } else if (kind == u"checkbox") {
    // the caption wraps beside the box, and a tap on it ticks the box too
    auto *check = new QCheckBox(this);
    check->setObjectName(u"check"_s);
    check->setAccessibleName(caption);
    // Set before the signal is connected, so showing the stored state is not reported as a change.
    // A value that is not a boolean shows as unticked.
    check->setChecked(value_.is_boolean() && value_.get<bool>());
    connect(check, &QCheckBox::toggled, this, [report](bool on) { report(Json(on)); });
    // A tap on the row only toggles the box, so the report still comes from the box's own signal
    // and is sent once.
    auto *row = new TapFrame([check] { check->toggle(); }, this);
    // The box takes the keyboard focus itself, so the row around it is not a second stop for the
    // same setting.
    row->setFocusPolicy(Qt::NoFocus);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(check, 0, Qt::AlignTop);
    line->addWidget(plainLine(caption, row, Kv::ink, 14, 600), 1);
    box->addWidget(row);
    if (!field_.hint.isEmpty()) box->addWidget(plainLine(field_.hint, this, Kv::muted, 12));
  } else if (kind == u"multiselect") {
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6);
    const QStringList chosen = textsOf(value_);
    for (const QString &o : options) {
      auto *chip = new QPushButton(o, chips);
      chip->setProperty("kind", u"chip"_s);
      chip->setCheckable(true);
      chip->setChecked(chosen.contains(o));
      chip->setAccessibleName(field_.label + u", "_s + o);
      connect(chip, &QPushButton::toggled, this, [this, o, report](bool on) {
        // the order the options were chosen in is kept
        QStringList now = textsOf(value_);
        // A chosen option goes last: with B stored, ticking A gives B, A. Turning one off removes
        // each copy of it. Stored texts that have no chip remain in the list.
        if (on) now << o;
        else now.removeAll(o);
        Json next = Json::array();
        for (const QString &t : now) next.push_back(ss(t));
        // Stored before reporting, because the next toggle builds on value_ and would otherwise
        // lose this one.
        value_ = next;
        report(next);
      });
      flow->addWidget(chip);
    }
    box->addWidget(new FieldLabel(caption, chips, this));
  } else if (kind == u"select") {
    // a stored value the list lacks is shown as its current choice, never as a blank
    QStringList shown = options;
    if (!text.isEmpty() && !shown.contains(text)) shown << text;
    auto *choice = new KvChoice({.label = caption, .value = text, .options = shown,
                                 .onChanged = [report](QString v) { report(Json(ss(v))); }, .labelAbove = true},
                                this);
    box->addWidget(choice);
    if (!field_.hint.isEmpty()) box->addWidget(plainLine(field_.hint, this, Kv::muted, 12));
  } else if (kind == u"colour") {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(text, line);
    edit->setObjectName(u"text"_s);
    edit->setPlaceholderText(u"#0054F8"_s);
    auto *swatch = new Swatch(line);
    swatch->setObjectName(u"swatch"_s);
    swatch->setColour(swatchColour(text));
    // Fires for the user's typing only. Text that is no colour yet is still reported and just
    // empties the swatch.
    connect(edit, &QLineEdit::textEdited, this, [report, swatch](const QString &t) {
      swatch->setColour(swatchColour(t));
      report(Json(ss(t)));
    });
    row->addWidget(edit, 1);
    row->addWidget(swatch);
    box->addWidget(new FieldLabel(caption, line, this));
  } else if (kind == u"date") {
    // The tap handler checks this pointer, so it does nothing once the input is gone.
    QPointer<SettingInput> self(this);
    auto *tap = new PlatformTapField(text.isEmpty() ? u"Select…"_s : text, [self] {
      if (self) (void)self->pickDate();
    }, KvIcon::dropDown, this);
    tap->setObjectName(u"date"_s);
    box->addWidget(new FieldLabel(caption, tap, this));
  } else if (kind == u"textarea") {
    auto *edit = new QPlainTextEdit(text, this);
    edit->setObjectName(u"text"_s);
    edit->setPlaceholderText(field_.hint);
    edit->setTabChangesFocus(true);
    // Room for three lines in the current font plus 18 pixels: with a line spacing of 17 that
    // makes 69.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 18);
    // This signal also fires when code changes the text, but the starting text was set before the
    // connection and is not reported.
    connect(edit, &QPlainTextEdit::textChanged, this, [report, edit] { report(Json(ss(edit->toPlainText()))); });
    box->addWidget(new FieldLabel(caption, edit, this));
  } else {
    auto *edit = new QLineEdit(text, this);
    edit->setObjectName(u"text"_s);
    edit->setPlaceholderText(field_.hint);
    // Only suggests a keyboard. Other characters can still be entered, and the value is reported
    // as text, so 12 arrives as "12".
    if (kind == u"number") edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(edit, &QLineEdit::textEdited, this, [report](const QString &t) { report(Json(ss(t))); });
    box->addWidget(new FieldLabel(caption, edit, this));
  }
}

// Works out the allowed days, waits for a choice, then updates the value, the shown text and the
// caller, in that order. Cancelling leaves all three as they were.
QCoro::Task<void> SettingInput::pickDate() {
  QPointer<SettingInput> self(this);
  QDate first = dateFloor();
  if (field_.fromToday) {
    // the school's today; any failure gives the default school clock
    SchoolHours hours = ErpApi::defaultSchoolHours();
    if (ApiClient *client = sessionClientOf(this)) {
      ErpApi erp(*client);
      try {
        hours = co_await erp.schoolHours();
      } catch (...) {
      }
    }
    // The input may have been destroyed while the school's hours were being fetched, and field_ is
    // read below.
    if (!self) co_return;
    first = hours.today();
  }
  const QDate last = dateCeiling(field_.key, field_.label);
  const QDate initial = dateInitial(textOfValue(value_), first, last).date();
  const DatePickArgs args = dateArgs(initial, first, last);
  // The namespace is needed because the member of the same name hides the free function, and the
  // member takes no arguments.
  const std::optional<QDate> day = co_await kavrel::pickDate(this, args);
  if (!self || !day) co_return;
  // The value is kept as yyyy-MM-dd text, and the next opening of the picker starts from it.
  value_ = ss(day->toString(Qt::ISODate));
  if (auto *tap = findChild<PlatformTapField *>(u"date"_s)) tap->setText(day->toString(Qt::ISODate));
  if (onChanged_) onChanged_(value_);
}

} // namespace kavrel::settings
