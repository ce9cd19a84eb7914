// The three forms of the fee structure screen: a component, a price and a concession type.
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/length_limit.h"
#include "features/common/screen_kit.h"
#include "features/common/wrap_check.h"
#include "features/fee_administration/fee_structure_screen.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"
#include "features/common/wrap_check.h"

#include <QToolButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::fees_extra {

namespace {

// The forms pass a null parent, so a new field has no Qt owner until a label or sheet takes it in.
// A maxLength of 0, the default, leaves the length unlimited; the short code fields ask for 32.
QLineEdit *field(QWidget *parent, const QString &name, const QString &hint = {}, int maxLength = 0) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setPlaceholderText(hint);
  if (maxLength > 0) limitLength(e, maxLength);
  return e;
}

// The validator filters typed characters only, and the empty text passes it too. It is parented to
// the field, so it is deleted with it. Whether the text makes sense as a value is decided later,
// when the body is built.
void digits(QLineEdit *e) {
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), e));
  e->setInputMethodHints(Qt::ImhDigitsOnly);
}

// This lets through digits and points without judging their arrangement, so the text still has to
// be read as a number by structureBody, componentBody or concessionBody on saving.
void decimal(QLineEdit *e) {
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), e));
  e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QLabel *help(const QString &t) {
  auto *l = new QLabel(t);
  // Plain text format keeps Qt from guessing that the string is rich text and interpreting markup
  // in it.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(12));
  l->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::muted)));
  return l;
}

// A holder whose one child is replaced when a picker must be drawn afresh.
class Slot : public QWidget {
public:
  // The zero margins make the holder take no room of its own, so a swapped child sits where a
  // directly added one would.
  Slot() {
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
  }
  // Clearing comes before adding, which keeps the holder at one child however often it is called.
  // A widget that must outlive the swap has to be out of the old child by then.
  void put(QWidget *w) {
    clearLayout(box_);
    box_->addWidget(w);
  }

private:
  QVBoxLayout *box_;
};

// Puts a choice with an empty id ahead of the entries, meaning "no restriction"; the body builders
// send that empty id as null. With markCurrent, a current entry labelled 2024-25 reads "2024-25
// (current)", while its id stays untouched.
std::vector<Choice> withFirst(const QString &label, const std::vector<RefEntry> &entries, bool markCurrent) {
  std::vector<Choice> out{{QString(), label}};
  for (const RefEntry &e : entries) out.push_back({e.id, e.label + (markCurrent && e.current ? u" (current)"_s : QString())});
  return out;
}

// Both the choices and the callback are taken by value and moved on, so a caller may pass
// temporaries. The label doubles as the accessible name of the inner combo box, which screen
// readers announce.
KvPicker *pickerFeeStructure(const QString &name, const QString &label, const QString &value, std::vector<Choice> choices,
                 std::function<void(QString)> onChanged) {
  auto *p = new KvPicker({.label = label, .value = value, .choices = std::move(choices), .onChanged = std::move(onChanged)});
  p->setObjectName(name);
  p->combo()->setAccessibleName(label);
  fxNarrow(p);
  return p;
}

} // namespace

// Builds the sheet once and leaves all checking to componentBody. The widgets are kept in a shared
// W so that the save callback can still reach them after this method has returned.
FxFormSheet *FeeStructureScreen::componentForm() {
  struct W {
    QLineEdit *name, *code, *group, *rate, *hsn;
    QCheckBox *tax, *refund;
  };
  auto w = std::make_shared<W>();
  w->name = field(nullptr, u"componentName"_s, u"Tuition fee"_s);
  w->code = field(nullptr, u"componentCode"_s, u"TUITION"_s, 32);
  w->code->setInputMethodHints(Qt::ImhUppercaseOnly);
  w->group = field(nullptr, u"componentGroup"_s, u"Academic"_s, 40);
  w->tax = new WrapCheck(u"Charge tax on it"_s);
  w->tax->setObjectName(u"componentTaxable"_s);
  w->rate = field(nullptr, u"componentRate"_s);
  w->rate->setText(u"0"_s);
  decimal(w->rate);
  w->hsn = field(nullptr, u"componentHsn"_s, u"e.g. 999293"_s, 8);
  digits(w->hsn);
  w->refund = new WrapCheck(u"Can be refunded"_s);
  w->refund->setObjectName(u"componentRefundable"_s);
  // The callback reads the widgets when it is called, not while the form is being built, so it
  // picks up what the user has typed by then. Capturing w by value keeps the struct alive as long
  // as the callback.
  auto *f = new FxFormSheet(this, u"Add a component"_s, u"Add component"_s, u"/api/payments/fee-components"_s,
                            u"Component added."_s, [w] {
                              ComponentInput i;
                              i.name = w->name->text();
                              i.code = w->code->text();
                              i.group = w->group->text();
                              i.taxable = w->tax->isChecked();
                              i.rate = w->rate->text();
                              i.hsn = w->hsn->text();
                              i.refundable = w->refund->isChecked();
                              return componentBody(i);
                            });
  f->addControl(new FieldLabel(u"Name"_s, w->name));
  f->addControl(new FieldLabel(u"Short code"_s, w->code));
  f->addControl(new FieldLabel(u"Group (for your reports)"_s, w->group));
  f->addControl(w->tax);
  auto *rateBox = new FieldLabel(u"Tax rate (%)"_s, w->rate);
  auto *hsnBox = new FieldLabel(u"HSN / SAC code"_s, w->hsn);
  f->addControl(rateBox);
  f->addControl(hsnBox);
  // The toggled signal fires on a change only, not for the starting state, so the two tax boxes
  // have to be hidden by hand here.
  rateBox->hide();
  hsnBox->hide();
  f->addControl(w->refund);
  // hidden tax fields keep what they hold; the save ignores them while tax is off
  connect(w->tax, &QCheckBox::toggled, f, [rateBox, hsnBox](bool on) {
    rateBox->setVisible(on);
    hsnBox->setVisible(on);
  });
  return f;
}

// Text fields are read at save time, but picker choices are written into W::in as they change. The
// section picker depends on the class, so it is rebuilt on each class change instead of being
// filtered in place.
FxFormSheet *FeeStructureScreen::structureForm() {
  struct W {
    StructureInput in;
    QLineEdit *amount, *due, *value, *cap, *grace;
  };
  auto w = std::make_shared<W>();
  w->amount = field(nullptr, u"structureAmount"_s, u"2000"_s);
  decimal(w->amount);
  w->due = field(nullptr, u"structureDueDay"_s, u"10"_s);
  digits(w->due);
  w->value = field(nullptr, u"structureLateValue"_s);
  decimal(w->value);
  w->cap = field(nullptr, u"structureLateCap"_s, u"0 = none"_s);
  decimal(w->cap);
  w->grace = field(nullptr, u"structureGrace"_s);
  w->grace->setText(u"0"_s);
  digits(w->grace);
  auto *f = new FxFormSheet(this, u"Price a component"_s, u"Save price"_s, u"/api/payments/fee-structures"_s,
                            u"Priced. Invoices raised from now on will use it; ones already raised are unchanged."_s, [w] {
                              // Starts from a copy of the picked values and adds the typed texts
                              // to it, so building a body leaves the stored picks as they were and
                              // a refused save can be tried again.
                              StructureInput i = w->in;
                              i.amount = w->amount->text();
                              i.dueDay = w->due->text();
                              i.lateValue = w->value->text();
                              i.cap = w->cap->text();
                              i.grace = w->grace->text();
                              return structureBody(i);
                            });
  std::vector<Choice> components;
  for (const Json &c : data_.activeComponents()) components.push_back({fxText(c, "id"), fxText(c, "name")});
  f->addControl(pickerFeeStructure(u"structureComponent"_s, u"Component"_s, {}, components, [w](QString id) { w->in.component = id; }));
  f->addControl(pickerFeeStructure(u"structureYear"_s, u"Session"_s, {}, withFirst(u"Every session"_s, data_.years, true),
                       [w](QString id) { w->in.year = id; }));
  auto *sectionSlot = new Slot;
  // A copy for the callback to own, so redrawing the section picker does not reach back into data_
  // after this method has ended.
  const auto sections = data_.sections;
  // Held through a shared pointer because the first drawing below and the class picker's callback
  // both need the same function, and the callback runs long after this scope is gone.
  auto drawSections = std::make_shared<std::function<void()>>();
  *drawSections = [w, sectionSlot, sections] {
    std::vector<RefEntry> shown;
    // With no class picked, sections of all classes are offered. With class "c1" picked, a section
    // whose classId is "c2" drops out, and "Every section" stays first in either case.
    for (const RefEntry &s : sections)
      if (w->in.klass.isEmpty() || s.classId == w->in.klass) shown.push_back(s);
    sectionSlot->put(pickerFeeStructure(u"structureSection"_s, u"Section"_s, w->in.section, withFirst(u"Every section"_s, shown, false),
                            [w](QString id) { w->in.section = id; }));
  };
  f->addControl(pickerFeeStructure(u"structureClass"_s, u"Class"_s, {}, withFirst(u"Every class"_s, data_.classes, false),
                       [w, drawSections](QString id) {
                         w->in.klass = id;
                         // The old section belongs to the previous class, so it is cleared before
                         // the redraw. The redraw passes in.section as the picker's value, and a
                         // leftover id would also be sent with the new class.
                         w->in.section.clear();
                         (*drawSections)();
                       }));
  (*drawSections)();
  f->addControl(sectionSlot);
  // An empty id from the picker falls back to MONTHLY, so a change here cannot leave the frequency
  // blank.
  f->addControl(pickerFeeStructure(u"structureFrequency"_s, u"How often"_s, u"MONTHLY"_s, frequencyChoices(),
                       [w](QString id) { w->in.frequency = id.isEmpty() ? u"MONTHLY"_s : id; }));
  f->addControl(new FieldLabel(u"Amount each time"_s, w->amount));
  f->addControl(help(u"The amount is what falls due each time. A monthly fee of ₹2,000 bills ₹2,000 a month."_s));
  f->addControl(new FieldLabel(u"Due on day of month"_s, w->due));
  auto *lateRow = new QWidget;
  auto *row = new QHBoxLayout(lateRow);
  row->setContentsMargins(0, 0, 0, 0);
  auto *valueBox = new FieldLabel(u"Amount"_s, w->value);
  valueBox->setObjectName(u"structureLateValueBox"_s);
  // The slot holds a fixed place in the row, so the value box can be exchanged later without
  // disturbing Cap and Grace days beside it.
  auto *valueSlot = new Slot;
  valueSlot->put(valueBox);
  row->addWidget(valueSlot, 1);
  row->addWidget(new FieldLabel(u"Cap"_s, w->cap), 1);
  row->addWidget(new FieldLabel(u"Grace days"_s, w->grace), 1);
  // Hidden at first to match the picker below, which starts on "none"; the picker's callback shows
  // the row once another kind is chosen.
  lateRow->hide();
  f->addControl(pickerFeeStructure(u"structureLateType"_s, u"Late fee"_s, u"none"_s, lateFeeChoices(), [w, lateRow, valueSlot](QString id) {
    w->in.lateType = id.isEmpty() ? u"none"_s : id;
    lateRow->setVisible(w->in.lateType != u"none");
    // the same field under the label of its kind
    w->value->setParent(nullptr);
    // Only the label around the field is new. The line edit itself is reused, so a typed 5 stays
    // in place when the kind moves from "fixed" to "percent".
    auto *box = new FieldLabel(w->in.lateType == u"percent" ? u"Percent"_s : u"Amount"_s, w->value);
    box->setObjectName(u"structureLateValueBox"_s);
    valueSlot->put(box);
    // Qt hides a widget when its parent is changed, so the field has to be shown again explicitly
    // after the move.
    w->value->show();
  }));
  f->addControl(lateRow);
  return f;
}

// Follows the same split as structureForm: picks go into W::in at once, texts and the approval
// tick are read on saving, and concessionBody decides whether the result can be sent.
FxFormSheet *FeeStructureScreen::concessionForm() {
  struct W {
    ConcessionInput in;
    QLineEdit *name, *code, *value, *cap;
    QCheckBox *approval;
  };
  auto w = std::make_shared<W>();
  w->name = field(nullptr, u"concessionName"_s, u"Sibling discount"_s);
  w->code = field(nullptr, u"concessionCode"_s, u"SIBLING"_s, 32);
  w->code->setInputMethodHints(Qt::ImhUppercaseOnly);
  w->value = field(nullptr, u"concessionValue"_s);
  decimal(w->value);
  w->cap = field(nullptr, u"concessionCap"_s, u"0 = no cap"_s);
  decimal(w->cap);
  w->approval = new WrapCheck(u"Somebody must approve each award"_s);
  w->approval->setObjectName(u"concessionApproval"_s);
  // Approval is on unless the user turns it off, so an award that applies at once takes a
  // deliberate choice.
  w->approval->setChecked(true);
  auto *f = new FxFormSheet(this, u"Add a concession"_s, u"Add concession"_s, u"/api/payments/fee-concessions"_s,
                            u"Concession added. Award it to a student on the Awards tab."_s, [w] {
                              ConcessionInput i = w->in;
                              i.name = w->name->text();
                              i.code = w->code->text();
                              i.value = w->value->text();
                              i.cap = w->cap->text();
                              i.approval = w->approval->isChecked();
                              return concessionBody(i);
                            });
  f->addControl(new FieldLabel(u"Name"_s, w->name));
  f->addControl(new FieldLabel(u"Short code"_s, w->code));
  f->addControl(pickerFeeStructure(u"concessionKind"_s, u"Kind"_s, u"discount"_s, concessionKindChoices(),
                       [w](QString id) { w->in.kind = id.isEmpty() ? u"discount"_s : id; }));
  auto *valueLabel = new FieldLabel(u"Percent"_s, w->value);
  auto *valueSlot = new Slot;
  valueSlot->put(valueLabel);
  // Starts visible because the value type starts on "percent", the one kind for which
  // concessionBody reads the cap.
  auto *capBox = new FieldLabel(u"Cap the discount at"_s, w->cap);
  f->addControl(pickerFeeStructure(u"concessionValueType"_s, u"Taken off as"_s, u"percent"_s,
                       {{u"percent"_s, u"A percentage"_s}, {u"fixed"_s, u"A fixed amount"_s}}, [w, valueSlot, capBox](QString id) {
                         w->in.valueType = id.isEmpty() ? u"percent"_s : id;
                         const bool percent = w->in.valueType == u"percent";
                         // The field is detached from its old label before the slot drops that
                         // label, then wrapped in a new one and shown again, since reparenting
                         // hides it. The typed value survives the switch.
                         w->value->setParent(nullptr);
                         valueSlot->put(new FieldLabel(percent ? u"Percent"_s : u"Amount"_s, w->value));
                         w->value->show();
                         // A fixed amount needs no upper limit, so the cap disappears with it. Its
                         // text remains in the field, and concessionBody sends 0 for a fixed
                         // amount whatever the hidden field holds.
                         capBox->setVisible(percent);
                       }));
  f->addControl(valueSlot);
  f->addControl(capBox);
  // The empty id stands for no restriction and goes out as a null component_id.
  std::vector<Choice> components{{QString(), u"Every component"_s}};
  for (const Json &c : data_.activeComponents()) components.push_back({fxText(c, "id"), fxText(c, "name")});
  f->addControl(pickerFeeStructure(u"concessionComponent"_s, u"Applies to"_s, {}, components, [w](QString id) { w->in.component = id; }));
  f->addControl(w->approval);
  f->addControl(help(u"Recommended — a waiver that happened because a clerk picked it from a dropdown is not a decision anybody made."_s));
  return f;
}

} // namespace kavrel::fees_extra
