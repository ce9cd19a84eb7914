/*
 * The form for adding or editing one transport fee. The constructor fills the fields from the old
 * row, routeChosen switches the stoppage between a list and free text, and input gathers the
 * values for both the check and the save. Whichever stoppage control is showing, its value is kept
 * in stoppage_. submit writes the linked fee item first, if there is one, then the row, and closes
 * with a sentence for the screen to show.
 */
#include "core/api/payments_api.h"
#include "core/forms/form_problem.h"
#include "core/values/field_read.h"
#include "features/common/kv_controls.h"
#include "features/common/once_writes.h"
#include "features/fees/fee_widgets.h"
#include "features/fees/transport_fee_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

namespace kavrel::fees {

namespace {

// The choices, with the current value appended when it is not among them.
void fillPicker(QComboBox *box, QStringList choices, const QString &current) {
  // Keeps an old row's value selectable after its type, route or stop has left the lists;
  // otherwise opening the sheet would lose it.
  if (!current.isEmpty() && !choices.contains(current)) choices << current;
  box->clear();
  box->addItems(choices);
  // With no current value the index is -1, so the placeholder shows and the text reads as empty,
  // which transportFeeProblem reports as required.
  box->setCurrentIndex(static_cast<int>(choices.indexOf(current)));
}

QString storedTextTransportFee(const Json &data, const char *key) {
  if (!data.is_object() || !data.contains(key) || data.at(key).is_null()) return {};
  return textOf(data.at(key));
}

} // namespace

// Initialisation order matters: the title and button read row before it is moved from, and old_
// reads row_ after it is filled. Members are built in the order the header declares them, so row_
// must stay ahead of old_ there.
TransportFeeSheet::TransportFeeSheet(std::optional<Json> row, QString session, QStringList feeTypes,
                                     std::vector<Json> routes, QWidget *parent)
    : FormSheet(row ? u"Edit Transport Fee"_s : u"Add Transport Fee"_s, row ? u"Save"_s : u"Add"_s, parent),
      row_(std::move(row)), old_(row_ ? transportFeeData(*row_) : Json::object()), session_(std::move(session)),
      routes_(std::move(routes)) {
  setObjectName(u"transportFeeSheet"_s);
  stoppage_ = fieldText(old_, "stoppage");
  type_ = choiceBox(u"transportFeeType"_s, u"Fee Type"_s, body());
  type_->setPlaceholderText(u"Select…"_s);
  fillPicker(type_, feeTypes, fieldText(old_, "feeType"));
  addField(u"feeType"_s, new FieldLabel(u"Fee Type *"_s, type_), [this] { return Json(ss(type_->currentText())); });
  route_ = choiceBox(u"transportFeeRoute"_s, u"Route"_s, body());
  route_->setPlaceholderText(u"Select…"_s);
  fillPicker(route_, transportRouteNames(routes_), fieldText(old_, "route"));
  addField(u"route"_s, new FieldLabel(u"Route *"_s, route_), [this] { return Json(ss(route_->currentText())); });
  stopHolder_ = new QStackedWidget(body());
  stopPick_ = choiceBox(u"transportFeeStopPick"_s, u"Stoppage / Area"_s, stopHolder_);
  stopPick_->setPlaceholderText(u"Select…"_s);
  stopText_ = new QLineEdit(stopHolder_);
  stopText_->setObjectName(u"transportFeeStopText"_s);
  stopText_->setAccessibleName(u"Stoppage / Area"_s);
  stopHolder_->addWidget(stopPick_);
  stopHolder_->addWidget(stopText_);
  stopHolder_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Reads stoppage_ and not a widget, since either page of the stack may be the one in use.
  addField(u"stoppage"_s, new FieldLabel(u"Stoppage / Area *"_s, stopHolder_), [this] { return Json(ss(stoppage_)); });
  distance_ = new QLineEdit(storedTextTransportFee(old_, "distance"), body());
  distance_->setObjectName(u"transportFeeDistance"_s);
  distance_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addField(u"distance"_s, new FieldLabel(u"Distance (Km)"_s, distance_), [this] { return Json(ss(distance_->text())); });
  amount_ = new QLineEdit(storedTextTransportFee(old_, "amount"), body());
  amount_->setObjectName(u"transportFeeAmount"_s);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addField(u"amount"_s, new FieldLabel(u"Amount (₹) *"_s, amount_), [this] { return Json(ss(amount_->text())); });
  enabled_ = new QCheckBox(u"Enabled"_s, body());
  enabled_->setObjectName(u"transportFeeEnabled"_s);
  // Ticked unless a false is stored, so a new fee starts out enabled.
  enabled_->setChecked(old_.value("enabled", Json()) != Json(false));
  addField(u"enabled"_s, enabled_, [this] { return Json(enabled_->isChecked()); });
  // Needs the route box, both stop pages and stoppage_ in place, and picks the page to show first.
  routeChosen();
  connect(route_, &QComboBox::activated, this, [this] {
    // The old stop belongs to the old route. Left in place, "Gate 2" of R1 would be appended by
    // fillPicker to the stops of R2.
    stoppage_.clear();
    routeChosen();
  });
  connect(stopPick_, &QComboBox::activated, this, [this] { stoppage_ = stopPick_->currentText(); });
  // textEdited fires only for the user's typing, so the setText in routeChosen does not come back
  // through here.
  connect(stopText_, &QLineEdit::textEdited, this, [this](const QString &t) { stoppage_ = t; });
}

// A route with no listed stops gets the text box, the others get the list. Both are loaded from
// stoppage_, so a stored stop appears on either page.
void TransportFeeSheet::routeChosen() {
  const QStringList stops = transportStops(routes_, route_->currentText());
  if (stops.isEmpty()) {
    stopText_->setText(stoppage_);
    stopHolder_->setCurrentWidget(stopText_);
  } else {
    fillPicker(stopPick_, stops, stoppage_);
    stopHolder_->setCurrentWidget(stopPick_);
  }
  // A stacked widget sizes itself for its largest page, so the height is pinned to the visible one
  // after each switch.
  stopHolder_->setFixedHeight(stopHolder_->currentWidget()->sizeHint().height());
}

QStringList TransportFeeSheet::stopChoices() const {
  if (stopHolder_->currentWidget() != stopPick_) return {};
  QStringList out;
  for (int i = 0; i < stopPick_->count(); ++i) out << stopPick_->itemText(i);
  return out;
}

// The order must match the fields of TransportFeeInput: the first five are all strings, so
// swapping two would still compile.
TransportFeeInput TransportFeeSheet::input() const {
  return {type_->currentText(), route_->currentText(), stoppage_, distance_->text(), amount_->text(), enabled_->isChecked()};
}

// Checks the widgets' values through input, the same source submit saves from, and ignores the map
// passed in.
std::optional<QString> TransportFeeSheet::firstProblem(const Json &) const { return transportFeeProblem(input()); }

QCoro::Task<void> TransportFeeSheet::submit(Json) {
  QPointer self(this);
  ApiClient *base = clientOf(parentWidget());
  if (!base) throw FormProblem(u"Not signed in."_s);
  // Taken before the first co_await, so the fee item and the row are written from the same values
  // even if the fields change meanwhile.
  const TransportFeeInput in = input();
  const Json data = transportFeeRowData(old_, in, session_, routes_);
  std::optional<QString> itemFailure;
  const Json body{{"data", data}};
  try {
    if (!row_) {
      co_await once(this, *base).post(u"/api/erp/records/fee-transport-fee"_s, body);
    } else {
      const QString feeItemId = fieldText(old_, "feeItemId");
      if (!feeItemId.isEmpty()) {
        // Name and amount come from the new data, so moving a Bus Fee from R1 to R2 at Gate 2
        // renames its item to "Bus Fee — R2 / Gate 2".
        const Json item{{"name", ss(transportFeeItemName(data))}, {"amount", data.at("amount")}, {"is_active", in.enabled}};
        try {
          co_await PaymentsApi(once(this, *base)).updateFeeItem(feeItemId, item);
        } catch (...) {
          // the row is still saved, and the screen says the fee item was not
          itemFailure = failureMessage(std::current_exception(), u"Could not update its fee item."_s);
        }
      }
      // The sheet may have been destroyed during the item update, and the next call uses it.
      if (!self) co_return;
      const QString path =
          u"/api/erp/records/fee-transport-fee/"_s + QString::fromUtf8(QUrl::toPercentEncoding(fieldText(*row_, "id")));
      co_await once(this, *base).patch(path, body);
    }
  } catch (...) {
    throw FormProblem(failureMessage(std::current_exception(), u"Could not save the transport fee."_s));
  }
  if (!self) co_return;
  // Adding never touches a fee item, so itemFailure only matters for an edit.
  if (!row_) finishWith(u"Transport fee added"_s);
  else if (itemFailure) finishWith(QString(u"Transport fee updated, but its fee item was not: "_s + *itemFailure));
  else finishWith(u"Transport fee updated"_s);
}

} // namespace kavrel::fees
