/*
 * Builds the record modules for the hostel, inventory, fee and term screens, plus support tickets,
 * and returns them as one list. A module starts in module(), gets its table columns from with()
 * and, for three of the fee modules, a session filter from bySession(). Two go further: class fee
 * types have a delete guard, and terms have hooks that complete their values. Column and filter
 * keys are plain text, so they have to be kept in step with the field keys by hand.
 */
#include "core/records/record_module_tables.h"

#include "core/api/kavrel_api.h"
#include "core/finance/finance_records.h"
#include "core/records/record_consoles.h"

namespace kavrel::records {

namespace {

const QStringList kActive{u"Active"_s, u"Inactive"_s};

// A caller that passes its own choices should name the initial value too, as terms() and tickets()
// do. Otherwise Active is preset, even if the list does not hold it.
Fld status(const QStringList &choices = kActive, const QString &initial = u"Active"_s) {
  return field(u"status"_s, u"Status"_s, u"select"_s).choices(choices).initial(ss(initial));
}

// The key session is the one bySession() filters on, so the two must change together.
Fld sessionField() { return field(u"session"_s, u"Session"_s, u"select"_s).source(u"sessions"_s); }
// Ticked on a new record. classFeeType() writes the same key through disableWith.
Fld enabledField() { return field(u"enabled"_s, u"Enabled"_s, u"checkbox"_s).initial(true); }

// Replaces the columns, it does not add to them. Configs come and go by value, so the helpers can
// be nested round module(). This one touches only columns and bySession() only filterFields, so
// their order does not matter.
RecordModuleConfig with(RecordModuleConfig config, const QString &columns) {
  config.columns = columnList(columns);
  return config;
}

// Meant for forms that have sessionField(). It overwrites filterFields, so a further filter has to
// be added after this call.
RecordModuleConfig bySession(RecordModuleConfig config) {
  config.filterFields = {u"session"_s};
  return config;
}

// Fits the finance rule, which takes the bare client, to the hook's signature; its answer, a
// sentence or nothing, is passed on as it is. The stored data moves into the task, while api is a
// reference and must live until the task ends.
QCoro::Task<std::optional<QString>> feeTypeGuard(KavrelApi &api, Json storedData) {
  co_return co_await finance::classFeeTypeDeleteGuard(api.client, std::move(storedData));
}

// Hands on api itself, not api.client as the fee guard does, together with the listed terms.
QCoro::Task<Json> termYear(KavrelApi &api, Json values, RecordRows rows) {
  co_return co_await academicTermResolveYear(api, std::move(values), std::move(rows));
}

// The five tabs share one path and differ only after the #, so that part has to stay unique. The
// warden form picks its block from record:hostel-block:name, which is the kind of the block module
// and the key of its name field; rename either and the source must follow. Rooms, capacity and
// occupied are typed in on the block form, and no hook here works them out from the room types.
std::vector<RecordModuleConfig> hostel() {
  // Ranges are set on floors (1 to 50), beds (1 to 40) and the rooms of a type (1 to 1000), but
  // not on the block's own rooms, capacity and occupied. An initial value has to be spelled
  // exactly like one of the choices, as Non-AC is.
  return {
      with(module(
               u"/setup/hostel#blocks"_s, u"Hostel Block"_s, u"hostel-block"_s,
               u"Each residential block, its warden and how full it is."_s, u"Add Block"_s,
               {field(u"name"_s, u"Block Name"_s).required().hint(u"e.g. Boys Block A"_s),
                field(u"type"_s, u"Type"_s, u"select"_s)
                    .required()
                    .choices({u"Boys"_s, u"Girls"_s, u"Co-ed"_s}),
                field(u"floors"_s, u"Number of Floors"_s, u"number"_s)
                    .hint(u"Rooms go on floor G (ground), 1, 2 ..."_s)
                    .range(1, 50),
                field(u"rooms"_s, u"Rooms"_s, u"number"_s), field(u"capacity"_s, u"Capacity"_s, u"number"_s),
                field(u"occupied"_s, u"Occupied"_s, u"number"_s), field(u"warden"_s, u"Warden"_s), status()}),
           u"name|Block; type|Type; floors|Floors; rooms|Rooms; capacity|Capacity; occupied|Occupied; "
           u"warden|Warden; status|Status"_s),
      with(module(u"/setup/hostel#room-types"_s, u"Room Type"_s, u"hostel-room-type"_s,
                  u"What a bed in each kind of room costs."_s, u"Add Room Type"_s,
                  {field(u"type"_s, u"Room Type"_s).required().hint(u"e.g. Double"_s),
                   field(u"ac"_s, u"AC / Non-AC"_s, u"select"_s)
                       .required()
                       .choices({u"AC"_s, u"Non-AC"_s})
                       .initial("Non-AC"),
                   field(u"beds"_s, u"Beds"_s, u"number"_s).required().range(1, 40),
                   field(u"fee"_s, u"Fee / Month"_s, u"number"_s).required(),
                   field(u"deposit"_s, u"Deposit"_s, u"number"_s),
                   field(u"rooms"_s, u"Number of Rooms"_s, u"number"_s).range(1, 1000), status()}),
           u"type|Room Type; ac|AC / Non-AC; beds|Beds; fee|Fee; deposit|Deposit; status|Status"_s),
      with(module(u"/setup/hostel#meals"_s, u"Meal Plan"_s, u"hostel-meal"_s,
                  u"The mess plans a resident can be put on."_s, u"Add Meal Plan"_s,
                  {field(u"name"_s, u"Plan Name"_s).required().hint(u"e.g. Regular Plan"_s),
                   field(u"timing"_s, u"Timing"_s).hint(u"Breakfast, Lunch, Evening Snack, Dinner"_s),
                   field(u"veg"_s, u"Type"_s, u"select"_s)
                       .choices({u"Veg & Non-Veg"_s, u"Veg Only"_s, u"Non-Veg Only"_s})
                       .initial("Veg & Non-Veg"),
                   field(u"fee"_s, u"Fee"_s, u"number"_s), field(u"inCharge"_s, u"In Charge"_s), status()}),
           u"name|Plan; timing|Timing; veg|Type; fee|Fee; inCharge|In Charge; status|Status"_s),
      with(module(u"/setup/hostel#wardens"_s, u"Warden"_s, u"hostel-warden"_s,
                  u"Who is responsible for each block."_s, u"Add Warden"_s,
                  {field(u"name"_s, u"Name"_s).required(), field(u"phone"_s, u"Phone"_s),
                   field(u"block"_s, u"Block"_s, u"select"_s).source(u"record:hostel-block:name"_s),
                   field(u"role"_s, u"Role"_s, u"select"_s)
                       .choices({u"Chief Warden"_s, u"Assistant Warden"_s})
                       .initial("Chief Warden"),
                   status()}),
           u"name|Name; phone|Phone; block|Block; role|Role; status|Status"_s),
      with(module(u"/setup/hostel#rules"_s, u"Hostel Rule"_s, u"hostel-policy"_s,
                  u"Manage hostel rules and their values."_s, u"Add Rule"_s,
                  {field(u"label"_s, u"Rule"_s).required().hint(u"e.g. Gate closing time"_s),
                   field(u"value"_s, u"Value"_s).required().hint(u"e.g. 21:00"_s)}),
           u"label|Rule; value|Value"_s),
  };
}

// The tabs feed each other: categories pick from the names of inv-store records and suppliers from
// those of inv-category. To have something in every select, stores are entered first, then
// categories, then suppliers, although the category tab leads the list.
std::vector<RecordModuleConfig> inventory() {
  // The kind inv-category also belongs to /product-inventory/category in the finance modules,
  // whose form asks for a parent category and has no code or store. Check a changed key or kind
  // against both forms.
  return {
      with(module(u"/setup/inventory#categories"_s, u"Inventory Category"_s, u"inv-category"_s,
                  u"How stock is filed."_s, u"Add Category"_s,
                  {field(u"name"_s, u"Name"_s).required(), field(u"code"_s, u"Code"_s),
                   field(u"description"_s, u"Description"_s, u"textarea"_s),
                   field(u"store"_s, u"Store"_s, u"select"_s).source(u"record:inv-store:name"_s),
                   field(u"enabled"_s, u"Active"_s, u"checkbox"_s).initial(true)}),
           u"name|Name; code|Code; store|Store; enabled|Active"_s),
      with(module(u"/setup/inventory#stores"_s, u"Store / Warehouse"_s, u"inv-store"_s,
                  u"Where stock is held."_s, u"Add Store"_s,
                  {field(u"name"_s, u"Name"_s).required(), field(u"location"_s, u"Location"_s)}),
           u"name|Name; location|Location"_s),
      with(module(u"/setup/inventory#units"_s, u"Unit"_s, u"inv-unit"_s, u"How stock is counted."_s,
                  u"Add Unit"_s,
                  {field(u"name"_s, u"Name"_s).required().hint(u"e.g. Piece"_s),
                   field(u"code"_s, u"Code"_s).hint(u"e.g. pc"_s)}),
           u"name|Name; code|Code"_s),
      with(module(u"/setup/inventory#suppliers"_s, u"Supplier"_s, u"inv-supplier"_s,
                  u"Who stock is bought from."_s, u"Add Supplier"_s,
                  {field(u"name"_s, u"Name"_s).required(), field(u"contact"_s, u"Contact"_s),
                   field(u"category"_s, u"Category"_s, u"select"_s).source(u"record:inv-category:name"_s)}),
           u"name|Name; contact|Contact; category|Category"_s),
  };
}

RecordModuleConfig classFeeType() {
  // The wrappers run from the inside out: module() makes the form, with() sets the columns and
  // bySession() the filter. Hooks have no parameter in module() and are set on the result.
  RecordModuleConfig m = bySession(with(
      module(u"/fees/class-fee-type"_s, u"Class Fee Type"_s, u"fee-class-fee-type"_s,
             u"Search, add and edit the class fee types."_s, u"Add Fee Type"_s,
             {sessionField(), field(u"name"_s, u"Fee Type Name"_s).required(),
              field(u"group"_s, u"Fee Group"_s, u"select"_s)
                  .choices({u"General"_s, u"Academic"_s, u"Transport"_s, u"Hostel"_s, u"Miscellaneous"_s})
                  .initial("General"),
              enabledField()}),
      u"name|Fee Type Name; group|Fee Group; session|Session; enabled|Status"_s));
  // Gets the stored data of the fee type, since whether it can go depends on more than the row on
  // screen and takes a request to find out.
  m.deleteGuard = feeTypeGuard;
  // The values that switch a type off without removing it. The key is the one enabledField() edits
  // and the table shows under Status.
  m.disableWith = Json{{"enabled", false}};
  return m;
}

// Class fee types come from a function of their own because they need hooks; the other three are
// finished by the wrappers alone. A transport mode is required and preset to Bus, while the
// frequency of a fee head is neither required nor preset and can stay empty.
std::vector<RecordModuleConfig> fees() {
  return {
      classFeeType(),
      bySession(
          with(module(u"/fees/transport-fee-type"_s, u"Transport Fee Type"_s, u"fee-transport-fee-type"_s,
                      u"Search, add and edit the transport fee types."_s, u"Add Fee Type"_s,
                      {sessionField(), field(u"name"_s, u"Fee Type Name"_s).required(),
                       field(u"mode"_s, u"Vehicle / Mode"_s, u"select"_s)
                           .required()
                           .choices({u"Bus"_s, u"Van"_s, u"AC Bus"_s, u"Non-AC Bus"_s, u"Shared Auto"_s})
                           .initial("Bus"),
                       enabledField()}),
               u"name|Fee Type Name; mode|Vehicle / Mode; session|Session; enabled|Status"_s)),
      bySession(with(
          module(u"/fees/transport-fee-manage"_s, u"Transport Fee"_s, u"fee-transport-fee"_s,
                 u"Search, add and edit a transport fee."_s, u"Add Transport Fee"_s,
                 {sessionField(), field(u"route"_s, u"Route Name"_s).required(),
                  field(u"stoppage"_s, u"Stoppage / Area"_s, u"select"_s)
                      .source(u"record:transport-stoppage:name"_s),
                  field(u"distance"_s, u"Distance (Km)"_s, u"number"_s),
                  field(u"amount"_s, u"Amount (₹)"_s, u"number"_s).required(), enabledField()}),
          u"route|Route Name; stoppage|Stoppage; distance|Distance (Km); amount|Amount; enabled|Status"_s)),
      with(module(u"/fees/class-fee-structure"_s, u"Fee Head"_s, u"fee-structure"_s,
                  u"One line of a class fee structure."_s, u"Add Fee Head"_s,
                  {sessionField(), field(u"className"_s, u"Class"_s, u"select"_s).source(u"classes"_s),
                   field(u"head"_s, u"Fee Head"_s).required(),
                   field(u"frequency"_s, u"Frequency"_s, u"select"_s)
                       .choices({u"Monthly"_s, u"Quarterly"_s, u"Half Yearly"_s, u"Yearly"_s, u"One Time"_s}),
                   field(u"amount"_s, u"Amount"_s, u"number"_s).required()}),
           u"head|Fee Head; className|Class; frequency|Frequency; amount|Amount"_s),
  };
}

RecordModuleConfig terms() {
  // The date range is free text, and weeks and days are separate numbers preset to 26 and 0, so
  // the form does not derive one from the other. Exams, results and promotion are text preset to
  // TBD; code that reads them must expect words as well as dates.
  RecordModuleConfig m = with(
      module(u"/setup/academic-year#terms"_s, u"Term"_s, u"academic-term"_s,
             u"A term inside a session — what a report card is issued for."_s, u"Add Term"_s,
             {sessionField(), field(u"name"_s, u"Term Name"_s).required().hint(u"e.g. Term 1"_s),
              status({u"Upcoming"_s, u"Active"_s, u"Completed"_s}, u"Upcoming"_s),
              field(u"range"_s, u"Date Range"_s).hint(u"1 Apr 2026 – 30 Sep 2026"_s),
              field(u"weeks"_s, u"Weeks"_s, u"number"_s).initial(26),
              field(u"days"_s, u"Working Days"_s, u"number"_s).initial(0),
              field(u"exams"_s, u"Exams"_s).initial("TBD"),
              field(u"results"_s, u"Results Publish"_s).initial("TBD"),
              field(u"promotion"_s, u"Promotion Window"_s).initial("TBD")}),
      u"name|Term; status|Status; range|Range; weeks|Weeks; days|Working Days; exams|Exams; results|Results; "
      u"promotion|Promotion"_s);
  // This hook is given no api, so it can work only from the values, the listed terms and the
  // stored record. Anything that takes a request belongs in beforeAdd.
  m.prepare = [](const Json &values, const RecordRows &rows,
                 const std::optional<Json> &stored) -> std::optional<Json> {
    return academicTermPrepare(values, rows, stored);
  };
  // The step that does receive api, and returns a task because it may have to wait for an answer.
  m.beforeAdd = termYear;
  return m;
}

// Passes its own states to status() along with Open as the initial one, since the default, Active,
// is not among them. The raised-by name, category and details are asked for in the form but left
// out of the table.
RecordModuleConfig tickets() {
  return with(
      module(
          u"/support"_s, u"Support Ticket"_s, u"support-ticket"_s,
          u"One request, its priority and its state."_s, u"Raise Ticket"_s,
          {field(u"subject"_s, u"Subject"_s).required(), field(u"school"_s, u"School"_s),
           field(u"raisedBy"_s, u"Raised by"_s),
           field(u"category"_s, u"Category"_s, u"select"_s)
               .choices({u"Bug"_s, u"How do I"_s, u"Data"_s, u"Billing"_s, u"Feature request"_s, u"Other"_s}),
           field(u"priority"_s, u"Priority"_s, u"select"_s)
               .choices({u"Low"_s, u"Normal"_s, u"High"_s, u"Urgent"_s})
               .initial("Normal"),
           status({u"Open"_s, u"In progress"_s, u"Waiting on school"_s, u"Resolved"_s, u"Closed"_s},
                  u"Open"_s),
           field(u"details"_s, u"Details"_s, u"textarea"_s), field(u"raisedOn"_s, u"Raised on"_s, u"now"_s)}),
      u"subject|Subject; school|School; priority|Priority; status|Status; raisedOn|Raised on"_s);
}

} // namespace

std::vector<RecordModuleConfig> consoleModules() {
  // The order is hostel, inventory, fees, terms, tickets: 5 + 4 + 4 + 1 + 1 = 15. The count stands
  // beside the declaration in the header and has to be changed with the list.
  std::vector<RecordModuleConfig> out = hostel();
  // part has to be a copy: the elements of a braced list are const, so configs could not be moved
  // out of them directly. terms() and tickets() return single configs and are put in a vector to
  // give every element the same type.
  for (auto part : {inventory(), fees(), std::vector<RecordModuleConfig>{terms(), tickets()}})
    for (RecordModuleConfig &m : part)
      out.push_back(std::move(m));
  return out;
}

} // namespace kavrel::records
