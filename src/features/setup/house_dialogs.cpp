/*
 * Builds the dialogs for editing, picking, importing and inspecting houses, and hands their
 * answers back to the awaiting caller without sending them. The form, picker and detail dialogs
 * follow one path: build a dialog that deletes itself on close, let the button handlers write into
 * a shared answer, wait in openAndWait, then return that answer. Because the widgets may be gone
 * once the wait ends, nothing but the shared answer is read after it. The import goes through
 * askPastedText instead. Form text is checked by houseFormBody, while the picker passes its text
 * on as typed.
 */
#include "features/setup/house_dialogs.h"

#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/paste_dialog.h"
#include "features/setup/setup_kit.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::setup {

namespace {

// The dialog is parented to the top-level window of the context, or to nothing when the context is
// null. It deletes itself on close, so a caller must not touch the pointer after awaiting it.
QDialog *newDialog(QWidget *context, const QString &name, const QString &title, int width) {
  auto *d = new QDialog(context ? context->window() : nullptr);
  d->setObjectName(name);
  d->setWindowTitle(title);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setFixedWidth(width);
  return d;
}

// Cancel is wired to reject here, but the confirming button is only handed back through ok, since
// its caller decides what must hold before the dialog may be accepted. The row has no parent until
// the caller adds it to a layout.
QHBoxLayout *actions(QDialog *d, const QString &name, const QString &label, QPushButton **ok) {
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = kitButton(u"cancel"_s, u"Cancel"_s, u"text"_s, {}, d);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  *ok = kitButton(name, label, u"filled"_s, {}, d);
  row->addWidget(cancel);
  row->addWidget(*ok);
  return row;
}

// Any character but a digit is dropped, also from pasted text.
void digitsOnlyHouseDialogs(QLineEdit *field) {
  // The hint only steers on-screen keyboards; the filtering is done by the handler below. Text set
  // before this call is not filtered until it next changes, so a negative stored number stays
  // visible as it is.
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &t) {
    QString digits;
    for (QChar c : t)
      if (c >= u'0' && c <= u'9') digits += c;
    // setText emits textChanged again, and the second pass finds nothing to drop and ends there.
    // Typing "12a3" gives "123", and "-5" gives "5".
    if (digits != t) field->setText(digits);
  });
}

// A checkable colour square that paints itself. It does not group itself with its neighbours:
// houseFormDialog keeps exactly one checked.
class Swatch : public QPushButton {
public:
  Swatch(const QString &name, QWidget *parent) : QPushButton(parent), name_(name) {
    setObjectName(u"swatch-"_s + name);
    // houseFormDialog reads the chosen colour back from this accessible name, so it must stay the
    // raw colour key and not become a display label.
    setAccessibleName(name);
    setCheckable(true);
    setFixedSize(34, 34);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  // The base class is not called, so the normal button look is missing and the checked and focused
  // states have to be drawn here.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kvColor(houseColour(name_)));
    p.setPen(isChecked() ? QPen(kvColor(0xFF0B1220), 2.5) : Qt::NoPen);
    // The inset of 1.5 leaves room for the outline: half of the 2.5 wide pen falls outside the
    // path and would otherwise be cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    if (isChecked()) {
      p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // The tick's points are fixed for the 34 by 34 size set in the constructor and do not scale
      // with it.
      p.drawPolyline(QPolygonF({QPointF(10, 17), QPointF(15, 22), QPointF(24, 12)}));
    }
    if (hasFocus()) {
      p.setPen(QPen(kvColor(Kv::brand), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }
  }

private:
  QString name_;
};

} // namespace

// An empty house means adding, a given one means editing. The house is taken by value because the
// coroutine is suspended while the dialog is open and must not depend on the caller's copy.
QCoro::Task<std::optional<Json>> houseFormDialog(QWidget *context, std::optional<House> house) {
  const bool editing = house.has_value();
  auto *d = newDialog(context, u"houseFormDialog"_s, editing ? u"Edit House"_s : u"Add House"_s, 460);
  auto *outer = new QVBoxLayout(d);
  outer->setContentsMargins(20, 18, 20, 16);
  outer->addWidget(textLine(editing ? u"Edit House"_s : u"Add House"_s, d, Kv::ink, 17, 700));
  outer->addWidget(textLine(editing ? u"Update this house’s details."_s : u"Create a new house in the school system."_s, d));
  QWidget *inner = nullptr;
  QVBoxLayout *col = dialogColumn(outer, &inner);
  auto *name = new QLineEdit(editing ? house->name : QString(), inner);
  name->setObjectName(u"houseName"_s);
  name->setPlaceholderText(u"e.g. Satpura"_s);
  col->addWidget(new FieldLabel(u"House Name *"_s, name));
  // An unknown stored colour starts as blue here, so one swatch is checked even then. The touched
  // flag tells that stand-by blue apart from a blue the user really clicked.
  auto colour = std::make_shared<QString>(editing ? normHouseColour(house->color) : u"blue"_s);
  auto touched = std::make_shared<bool>(false);
  auto *swatches = new QWidget(inner);
  auto *row = new QHBoxLayout(swatches);
  row->setContentsMargins(0, 0, 0, 0);
  QList<Swatch *> all;
  for (const QString &c : kHouseColours) {
    auto *s = new Swatch(c, swatches);
    s->setChecked(c == *colour);
    all << s;
    row->addWidget(s);
  }
  row->addStretch(1);
  // The handlers are connected in a second loop because they capture the list by value; connecting
  // while it was being filled would leave the earlier swatches with an incomplete list.
  for (Swatch *s : all)
    QObject::connect(s, &QPushButton::clicked, d, [s, all, colour, touched] {
      *colour = s->accessibleName();
      *touched = true;
      // Setting the state of all swatches gives radio behaviour. It also restores the check when
      // the selected swatch is clicked again, which by itself would toggle it off.
      for (Swatch *o : all) o->setChecked(o == s);
    });
  col->addWidget(new FieldLabel(u"Color"_s, swatches));
  auto *master = new QLineEdit(editing ? house->master.value_or(QString()) : QString(), inner);
  master->setObjectName(u"houseMaster"_s);
  master->setPlaceholderText(u"e.g. Mrs. Kavita Nair"_s);
  col->addWidget(new FieldLabel(u"House Master *"_s, master));
  auto *numbers = new QHBoxLayout;
  auto *members = new QLineEdit(editing ? QString::number(house->members) : u"0"_s, inner);
  members->setObjectName(u"houseMembers"_s);
  digitsOnlyHouseDialogs(members);
  auto *points = new QLineEdit(editing ? QString::number(house->points) : u"0"_s, inner);
  points->setObjectName(u"housePoints"_s);
  digitsOnlyHouseDialogs(points);
  numbers->addWidget(new FieldLabel(u"Members"_s, members), 1);
  numbers->addWidget(new FieldLabel(u"Points"_s, points), 1);
  col->addLayout(numbers);
  auto *error = textLine({}, inner, Kv::danger, 13, 600);
  error->setObjectName(u"houseFormError"_s);
  error->hide();
  col->addWidget(error);
  QPushButton *ok = nullptr;
  outer->addLayout(actions(d, u"houseFormSubmit"_s, editing ? u"Save Changes"_s : u"Add House"_s, &ok));
  auto result = std::make_shared<std::optional<Json>>();
  // a stored colour the form does not know is sent back as stored unless a swatch is chosen
  const std::optional<QString> stored = editing ? std::optional<QString>(house->color) : std::nullopt;
  QObject::connect(ok, &QPushButton::clicked, d, [=] {
    const auto body = houseFormBody(name->text(), *colour, master->text(), members->text(), points->text(),
                                    *touched ? std::nullopt : stored);
    // A problem leaves the dialog open with the typed values intact, and a later attempt replaces
    // the message.
    if (const auto *problem = std::get_if<QString>(&body)) {
      error->setText(*problem);
      error->show();
      return;
    }
    *result = std::get<Json>(body);
    // The result has to be stored before accept, since accepting ends the wait that leads to
    // reading it.
    d->accept();
  });
  d->resize(460, 520);
  co_await openAndWait(d);
  // Still empty when the dialog was cancelled or closed, because only a submit that passed the
  // checks fills it.
  co_return *result;
}

// Combo choices are written into the answer as they change, while the text fields are read once,
// on submit. Nothing is validated here, so the caller must check the texts.
QCoro::Task<std::optional<QHash<QString, QString>>> pickHouseDialog(QWidget *context, PickHouseArgs args) {
  auto *d = newDialog(context, u"pickHouseDialog"_s, args.title, 480);
  auto *outer = new QVBoxLayout(d);
  outer->setContentsMargins(20, 18, 20, 16);
  outer->addWidget(textLine(args.title, d, Kv::ink, 17, 700));
  outer->addWidget(textLine(args.subtitle, d, Kv::muted, 13));
  QWidget *inner = nullptr;
  QVBoxLayout *col = dialogColumn(outer, &inner);
  QStringList names;
  for (const House &h : args.houses) names << h.name;
  // Seeded with the preselected house, and below with the first option of the choices, so that
  // submitting without touching a combo still returns a value for it.
  auto answer = std::make_shared<QHash<QString, QString>>();
  (*answer)[u"house"_s] = args.chosen;
  auto *houseChoice = new KvChoice({.label = {}, .value = args.chosen, .options = names, .onChanged = [answer](QString n) {
                                      (*answer)[u"house"_s] = n;
                                    }});
  houseChoice->setObjectName(u"pickHouse"_s);
  houseChoice->combo()->setAccessibleName(u"House"_s);
  col->addWidget(new FieldLabel(u"House"_s, houseChoice));
  QList<QPair<QString, QLineEdit *>> edits;
  for (const PickField &f : args.fields) {
    auto *edit = new QLineEdit(inner);
    edit->setObjectName(f.key);
    edit->setPlaceholderText(f.hint);
    if (f.digits) digitsOnlyHouseDialogs(edit);
    col->addWidget(new FieldLabel(f.label, edit));
    edits.append({f.key, edit});
  }
  for (const PickChoice &c : args.choices) {
    (*answer)[c.key] = c.options.value(0);
    // The handler outlives the loop, so it needs its own copy of the key. For an empty option
    // list, value(0) yields an empty string instead of an invalid index.
    const QString key = c.key;
    auto *choice = new KvChoice({.label = {}, .value = c.options.value(0), .options = c.options,
                                 .onChanged = [answer, key](QString o) { (*answer)[key] = o; }});
    choice->setObjectName(c.key);
    choice->combo()->setAccessibleName(c.label);
    col->addWidget(new FieldLabel(c.label, choice));
  }
  QPushButton *ok = nullptr;
  outer->addLayout(actions(d, u"pickSubmit"_s, args.action, &ok));
  auto result = std::make_shared<std::optional<QHash<QString, QString>>>();
  QObject::connect(ok, &QPushButton::clicked, d, [=] {
    QHash<QString, QString> out = *answer;
    // Field texts are added last, so a field whose key equals "house" or a choice's key would
    // replace that entry; keys must be distinct.
    for (const auto &[key, edit] : edits) out[key] = edit->text();
    *result = out;
    d->accept();
  });
  d->resize(480, 420);
  co_await openAndWait(d);
  co_return *result;
}

// The columns promised in the help text are the ones houseImportPlan looks up, so the two must be
// changed together.
QCoro::Task<std::optional<QString>> importHousesDialog(QWidget *context) {
  const PasteArgs ask{
      .name = u"importHousesDialog"_s,
      .title = u"Import Members"_s,
      .help = u"Paste a CSV with a header row. A house whose name already exists is updated; any other is "
              "created. Columns: name (or house), color, master, members, points, senior, middle, junior, "
              "male, female."_s,
      .placeholder = u"name,color,master,members,points\nSatpura,blue,Mr. Rakesh Verma,120,450"_s,
      .boxName = u"CSV text"_s,
      .width = 520};
  co_return co_await askPastedText(context, ask);
}

// Returns which follow-up was asked for and leaves acting on it to the caller; closing the dialog
// any other way gives none.
QCoro::Task<HouseDetailChoice> houseDetailDialog(QWidget *context, House house) {
  auto *d = newDialog(context, u"houseDetailDialog"_s, house.name, 440);
  auto *col = new QVBoxLayout(d);
  col->setContentsMargins(20, 18, 20, 16);
  col->addWidget(textLine(house.name, d, Kv::ink, 17, 700));
  col->addWidget(textLine(u"House Master · "_s + house.master.value_or(u"—"_s), d));
  auto *grid = new QGridLayout;
  const std::pair<QString, QString> tiles[] = {
      {u"Members"_s, QString::number(house.members)}, {u"Points"_s, QString::number(house.points)},
      {u"Avg Points"_s, houseAverage(house.points, house.members)}, {u"VI – XII"_s, QString::number(house.senior)},
      {u"III – V"_s, QString::number(house.middle)}, {u"I – II"_s, QString::number(house.junior)},
      {u"Male"_s, QString::number(house.male)}, {u"Female"_s, QString::number(house.female)}, {u"Color"_s, house.color}};
  int i = 0;
  for (const auto &[label, value] : tiles) {
    auto *cell = new QVBoxLayout;
    cell->addWidget(textLine(label, d, Kv::muted, 11));
    cell->addWidget(textLine(value, d, Kv::ink, 14, 700));
    // Three tiles to a line: index 5 lands in row 1, column 2, and the nine tiles fill a square.
    grid->addLayout(cell, i / 3, i % 3);
    ++i;
  }
  col->addLayout(grid);
  auto choice = std::make_shared<HouseDetailChoice>(HouseDetailChoice::none);
  // three choices do not fit one line of the dialog: the last go onto the next
  auto *row = new FlowLayout(nullptr, 6, Qt::AlignRight);
  // The names and labels are read with fromLatin1, so they must stay within Latin-1.
  const std::tuple<const char *, const char *, HouseDetailChoice> buttons[] = {
      {"detailAssign", "Assign Students", HouseDetailChoice::assign},
      {"detailAward", "Award Points", HouseDetailChoice::award},
      {"detailEdit", "Edit House", HouseDetailChoice::edit}};
  for (const auto &[name, label, value] : buttons) {
    auto *b = kitButton(QString::fromLatin1(name), QString::fromLatin1(label), u"text"_s, {}, d);
    const HouseDetailChoice v = value;
    QObject::connect(b, &QPushButton::clicked, d, [d, choice, v] {
      *choice = v;
      d->accept();
    });
    row->addWidget(b);
  }
  col->addLayout(row);
  co_await openAndWait(d);
  co_return *choice;
}

} // namespace kavrel::setup
