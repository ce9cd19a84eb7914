/*
 * Builds the table of simple school record screens, from attendance and store orders to visitors,
 * as plain data. Each entry joins a route, a title, a record name, a blurb, an add caption and a
 * list of fields through the module() and field() helpers, and operationsModules() hands the whole
 * list back by value. Field lists are written inline, except for store orders and rate plans,
 * which take theirs from separate functions. No state is kept between calls and nothing is
 * fetched, so changing a screen means changing its entry. Entries run in alphabetical order of
 * route, and each route appears once.
 */
#include "core/records/record_module_tables.h"

namespace kavrel::records {

namespace {
// The three store-order pages are one module seen three ways.
std::vector<RecordField> storeOrderFields() {
  // Shared by the /orders/add, /orders/all and /orders/my entries, so a field changed here changes
  // on all three pages. Each call builds a new vector, so the entries do not share field objects.
  // Phone and Status are the two fields not marked required.
  return {field(u"student"_s, u"Student"_s).required(),
          field(u"phone"_s, u"Phone"_s),
          field(u"item"_s, u"Item"_s).required(),
          field(u"amount"_s, u"Amount (INR)"_s, u"number"_s).required(),
          field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Pending"_s, u"Paid"_s, u"Delivered"_s, u"Cancelled"_s})};
}
} // namespace

// Stands outside the unnamed namespace, so unlike storeOrderFields() it has external linkage and
// other source files can use the same list. A change here may therefore reach further than the
// /rate-plan-tax/add entry below.
std::vector<RecordField> ratePlanFields() {
  // Tax % is a number typed for the plan itself; it does not refer to an entry of the Tax Rules
  // module, which carries its own name and rate. One-time sits beside the repeating frequencies,
  // so a reader of this field cannot assume that a plan recurs. The rupee sign in the caption
  // needs this source to stay UTF-8.
  return {field(u"name"_s, u"Plan Name"_s).required(),
          field(u"amount"_s, u"Amount (₹)"_s, u"number"_s).required(),
          field(u"frequency"_s, u"Frequency"_s, u"select"_s).choices({u"Monthly"_s, u"Quarterly"_s, u"Annually"_s, u"One-time"_s}),
          field(u"tax"_s, u"Tax %"_s, u"number"_s),
          field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Active"_s, u"Inactive"_s}),
          field(u"description"_s, u"Description"_s, u"textarea"_s)};
}

// Plain modules: one column per field, no hooks; editable and deletable.
std::vector<RecordModuleConfig> operationsModules() {
  // Filled from top to bottom and returned by value, so the caller owns the list and may alter it
  // without affecting the next call, which builds a new one.
  std::vector<RecordModuleConfig> rows;
  // Progress is recorded against class, subject and unit as typed text, the same three required
  // keys that the /academics/syllabus entry uses. Keep class_name, subject and unit spelled alike
  // in both, since the two are separate record names with no link between them here.
  rows.push_back(module(u"/academics/manage-syllabus"_s, u"Syllabus Progress"_s, u"syllabus-progress"_s,
                       u"Track how much of each syllabus unit has been completed."_s,
                       u"Add Progress"_s,
                       {field(u"class_name"_s, u"Class"_s).required(),
                        field(u"subject"_s, u"Subject"_s).required(),
                        field(u"unit"_s, u"Unit / Chapter"_s).required(),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Planned"_s, u"In Progress"_s, u"Completed"_s}),
                        field(u"completed_on"_s, u"Completed on"_s, u"date"_s),
                        field(u"remarks"_s, u"Remarks"_s, u"textarea"_s)}));
  // The route says non-subject while the record name is the plural non-subjects, so neither can be
  // derived from the other. Grade scale is free text in spite of its key max_grade, which leaves
  // room for a scale such as A-E as well as a number.
  rows.push_back(module(u"/academics/non-subject"_s, u"Non-Subject Areas"_s, u"non-subjects"_s,
                       u"Non-academic assessable areas graded on report cards (discipline, sports, conduct)."_s,
                       u"Add Area"_s,
                       {field(u"name"_s, u"Area name"_s).required(),
                        field(u"category"_s, u"Category"_s, u"select"_s).choices({u"Discipline"_s, u"Sports"_s, u"Conduct"_s, u"Co-Curricular"_s, u"Other"_s}),
                        field(u"max_grade"_s, u"Grade scale"_s),
                        field(u"description"_s, u"Description"_s, u"textarea"_s)}));
  // Holds the definition of a unit only; how far it has been taught belongs to syllabus-progress.
  // That is why this entry has no status or completion date, and why its description key is
  // captioned Topics covered.
  rows.push_back(module(u"/academics/syllabus"_s, u"Syllabus"_s, u"syllabus"_s,
                       u"Define the syllabus units per class and subject."_s,
                       u"Add Unit"_s,
                       {field(u"class_name"_s, u"Class"_s).required(),
                        field(u"subject"_s, u"Subject"_s).required(),
                        field(u"unit"_s, u"Unit / Chapter"_s).required(),
                        field(u"description"_s, u"Topics covered"_s, u"textarea"_s)}));
  // The direction of money is carried by Type, not by the sign or by separate columns: a 500 rupee
  // purchase is entered as Expense with amount 500. Type is therefore required together with the
  // amount, because an amount without it could not be placed on either side of the ledger.
  rows.push_back(module(u"/accounting"_s, u"Accounting"_s, u"accounting"_s,
                       u"Income & expense ledger."_s,
                       u"Add Entry"_s,
                       {field(u"date"_s, u"Date"_s, u"date"_s).required(),
                        field(u"head"_s, u"Head / Category"_s).required(),
                        field(u"type"_s, u"Type"_s, u"select"_s).required().choices({u"Income"_s, u"Expense"_s}),
                        field(u"amount"_s, u"Amount (INR)"_s, u"number"_s).required(),
                        field(u"description"_s, u"Description"_s)}));
  // Schedule and In-charge are free text, so a value such as "Mon and Wed, 3 pm" fits, but nothing
  // here ties the person named to a staff record. Only the activity name is required.
  rows.push_back(module(u"/activities"_s, u"Co-Curricular"_s, u"activities"_s,
                       u"Clubs, houses and co-curricular activities."_s,
                       u"Add Activity"_s,
                       {field(u"name"_s, u"Activity"_s).required(),
                        field(u"category"_s, u"Category"_s, u"select"_s).choices({u"Club"_s, u"Sports"_s, u"Music"_s, u"Dance"_s, u"Art"_s, u"Drama"_s, u"Debate"_s, u"Other"_s}),
                        field(u"schedule"_s, u"Schedule"_s),
                        field(u"incharge"_s, u"In-charge"_s)}));
  // The record name enquiry-sources differs from the route /admissions/source. Status lets a
  // source be marked Inactive while its entry stays in the list, as an alternative to deleting it.
  rows.push_back(module(u"/admissions/source"_s, u"Enquiry Sources"_s, u"enquiry-sources"_s,
                       u"Manage the admission enquiry sources used for lead tracking."_s,
                       u"Add Source"_s,
                       {field(u"name"_s, u"Source name"_s).required(),
                        field(u"description"_s, u"Description"_s, u"textarea"_s),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Active"_s, u"Inactive"_s})}));
  // Holds both sides of a correction, and only the target side is required: Late to Present has
  // from = Late and to = Present, while an entry with no known earlier mark may leave from blank.
  // Both lists offer the same three marks, so extend them together.
  rows.push_back(module(u"/attendance/correction"_s, u"Attendance Correction"_s, u"attendance-correction"_s,
                       u"Log and track corrections to marked attendance."_s,
                       u"Add Correction"_s,
                       {field(u"person"_s, u"Student / Employee"_s).required(),
                        field(u"date"_s, u"Date"_s, u"date"_s).required(),
                        field(u"from"_s, u"Marked As"_s, u"select"_s).choices({u"Present"_s, u"Late"_s, u"Absent"_s}),
                        field(u"to"_s, u"Correct To"_s, u"select"_s).required().choices({u"Present"_s, u"Late"_s, u"Absent"_s}),
                        field(u"reason"_s, u"Reason"_s, u"textarea"_s)}));
  // Shares its title with the /biometric entry but has its own record name,
  // attendance-biometric-devices, so the two lists are separate, unlike the order pages. Its
  // status describes the connection (Online, Offline, Maintenance), and Location is required here
  // but optional there.
  rows.push_back(module(u"/attendance/devices/biometric"_s, u"Biometric Devices"_s, u"attendance-biometric-devices"_s,
                       u"Register and monitor biometric attendance devices."_s,
                       u"Add Device"_s,
                       {field(u"name"_s, u"Device Name"_s).required(),
                        field(u"location"_s, u"Location"_s).required(),
                        field(u"serial"_s, u"Serial No"_s),
                        field(u"ip"_s, u"IP Address"_s),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Online"_s, u"Offline"_s, u"Maintenance"_s})}));
  // Device and Person are typed text, not selections from the device or people lists, so a log
  // entry does not depend on a matching device entry. Direction is required because a punch means
  // nothing without In or Out; Result may stay blank.
  rows.push_back(module(u"/attendance/devices/logs"_s, u"Device Logs"_s, u"attendance-device-logs"_s,
                       u"Punch-in / punch-out events captured by devices."_s,
                       u"Add Log"_s,
                       {field(u"device"_s, u"Device"_s).required(),
                        field(u"person"_s, u"Person"_s).required(),
                        field(u"timestamp"_s, u"Timestamp"_s, u"date"_s),
                        field(u"direction"_s, u"Direction"_s, u"select"_s).required().choices({u"In"_s, u"Out"_s}),
                        field(u"result"_s, u"Result"_s, u"select"_s).choices({u"Success"_s, u"Failed"_s, u"Unknown"_s})}));
  // One list covers both cases, told apart by the required Type: an arrival at 09:20 is Late In
  // with that time, a departure at 13:00 is Early Out. The time has its own input type and is
  // optional, while the date is required.
  rows.push_back(module(u"/attendance/late-early"_s, u"Late / Early Management"_s, u"attendance-late-early"_s,
                       u"Record late arrivals and early departures."_s,
                       u"Add Entry"_s,
                       {field(u"person"_s, u"Student / Employee"_s).required(),
                        field(u"date"_s, u"Date"_s, u"date"_s).required(),
                        field(u"type"_s, u"Type"_s, u"select"_s).required().choices({u"Late In"_s, u"Early Out"_s}),
                        field(u"time"_s, u"Time"_s, u"time"_s),
                        field(u"reason"_s, u"Reason"_s)}));
  // Each entry is one rule pairing an audience with a trigger, so telling both Parents and Staff
  // about an absence takes two entries unless All is meant. Channel, message and status may be
  // blank, and code that reads a rule has to cope with that.
  rows.push_back(module(u"/attendance/notifications"_s, u"Attendance Notifications"_s, u"attendance-notifications"_s,
                       u"Configure automatic alerts for absence, lateness and low attendance."_s,
                       u"Add Rule"_s,
                       {field(u"audience"_s, u"Send To"_s, u"select"_s).required().choices({u"Parents"_s, u"Students"_s, u"Staff"_s, u"All"_s}),
                        field(u"event"_s, u"Trigger"_s, u"select"_s).required().choices({u"Absent"_s, u"Late"_s, u"Early Out"_s, u"Below Threshold"_s}),
                        field(u"channel"_s, u"Channel"_s, u"select"_s).choices({u"SMS"_s, u"Email"_s, u"App Push"_s, u"WhatsApp"_s}),
                        field(u"message"_s, u"Message Template"_s, u"textarea"_s),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Active"_s, u"Paused"_s})}));
  // Settings are open-ended pairs of rule name and value, both required and both text, so a new
  // rule needs no new field. A grace period would be entered as a rule name with the value 10, and
  // whoever reads it must turn the text into a number. The key appliesTo is camel case, unlike the
  // snake case keys elsewhere in the table.
  rows.push_back(module(u"/attendance/settings"_s, u"Attendance Settings"_s, u"attendance-settings"_s,
                       u"Attendance rules — grace periods, thresholds, working days and more."_s,
                       u"Add Rule"_s,
                       {field(u"rule"_s, u"Rule"_s).required(),
                        field(u"value"_s, u"Value"_s).required(),
                        field(u"appliesTo"_s, u"Applies To"_s, u"select"_s).choices({u"Students"_s, u"Employees"_s, u"Both"_s}),
                        field(u"notes"_s, u"Notes"_s, u"textarea"_s)}));
  // Separate from the /attendance/devices/biometric list: the name key is device_name rather than
  // name, the record name is biometric, and Status says whether the device is in use rather than
  // whether it is connected. Type also admits RFID card readers.
  rows.push_back(module(u"/biometric"_s, u"Biometric Devices"_s, u"biometric"_s,
                       u"Register biometric / RFID devices for attendance."_s,
                       u"Add Device"_s,
                       {field(u"device_name"_s, u"Device Name"_s).required(),
                        field(u"location"_s, u"Location"_s),
                        field(u"type"_s, u"Type"_s, u"select"_s).choices({u"Fingerprint"_s, u"Face"_s, u"RFID / Card"_s}),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Active"_s, u"Inactive"_s})}));
  // Status covers both the plan and its outcome, going from Scheduled to Present, Absent or
  // Swapped on the same entry. A swap is only marked as such; there is no field for the
  // replacement, so a new duty entry would name that person.
  rows.push_back(module(u"/duty-monitoring"_s, u"Duty Monitoring"_s, u"duty-monitoring"_s,
                       u"Track exam, gate and event duty rosters."_s,
                       u"Add Duty"_s,
                       {field(u"staff"_s, u"Staff"_s).required(),
                        field(u"duty"_s, u"Duty"_s).required(),
                        field(u"date"_s, u"Date"_s, u"date"_s),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Scheduled"_s, u"Present"_s, u"Absent"_s, u"Swapped"_s})}));
  // The caption Event belongs to the key title, and invitees refer to an event through a text key
  // named event. Renaming an event here does not alter the text in those entries.
  rows.push_back(module(u"/events"_s, u"Events"_s, u"events"_s,
                       u"Plan school events and calendar entries."_s,
                       u"Add Event"_s,
                       {field(u"title"_s, u"Event"_s).required(),
                        field(u"date"_s, u"Date"_s, u"date"_s).required(),
                        field(u"venue"_s, u"Venue"_s),
                        field(u"description"_s, u"Description"_s, u"textarea"_s)}));
  // Describes albums, not the pictures themselves: No. of Photos is a number entered by hand, and
  // no field holds a file or an address for one. The count changes when someone edits it.
  rows.push_back(module(u"/gallery"_s, u"Gallery"_s, u"gallery"_s,
                       u"Organise event photo & video albums."_s,
                       u"New Album"_s,
                       {field(u"album"_s, u"Album Title"_s).required(),
                        field(u"date"_s, u"Date"_s, u"date"_s),
                        field(u"category"_s, u"Category"_s, u"select"_s).choices({u"Events"_s, u"Sports"_s, u"Cultural"_s, u"Academics"_s, u"Trips"_s, u"Other"_s}),
                        field(u"photos"_s, u"No. of Photos"_s, u"number"_s)}));
  // Each entry carries a single date, so a vacation of five days takes five entries or one whose
  // description gives the range. The route ends in /add, yet the entry defines the holiday list as
  // a whole under the record name holidays.
  rows.push_back(module(u"/holiday/add"_s, u"Holidays"_s, u"holidays"_s,
                       u"Manage the school holiday calendar."_s,
                       u"Add Holiday"_s,
                       {field(u"name"_s, u"Holiday Name"_s).required(),
                        field(u"date"_s, u"Date"_s, u"date"_s).required(),
                        field(u"type"_s, u"Type"_s, u"select"_s).choices({u"Public Holiday"_s, u"Restricted"_s, u"School Function"_s, u"Vacation"_s}),
                        field(u"description"_s, u"Description"_s, u"textarea"_s)}));
  // One entry is one room, found by block and room together, which is why both are required: room
  // 12 may exist in block A and in block B. Occupied is typed, not counted from students, so it
  // has to be edited when someone moves in or out.
  rows.push_back(module(u"/hostel"_s, u"Hostel"_s, u"hostel"_s,
                       u"Manage hostel blocks, rooms and occupancy."_s,
                       u"Add Room"_s,
                       {field(u"block"_s, u"Block"_s).required(),
                        field(u"room"_s, u"Room No."_s).required(),
                        field(u"capacity"_s, u"Capacity"_s, u"number"_s),
                        field(u"occupied"_s, u"Occupied"_s, u"number"_s),
                        field(u"warden"_s, u"Warden"_s)}));
  // Quantity is a plain number and its measure stands in the separate, optional Unit field: 20
  // with Unit "box" means twenty boxes. The count is a current total edited in place, since there
  // are no fields for stock movements.
  rows.push_back(module(u"/inventory"_s, u"Inventory"_s, u"inventory"_s,
                       u"Track stock items, quantity and location."_s,
                       u"Add Item"_s,
                       {field(u"item"_s, u"Item"_s).required(),
                        field(u"category"_s, u"Category"_s, u"select"_s).choices({u"Stationery"_s, u"Furniture"_s, u"Electronics"_s, u"Sports"_s, u"Lab"_s, u"Cleaning"_s, u"Other"_s}),
                        field(u"quantity"_s, u"Quantity"_s, u"number"_s).required(),
                        field(u"unit"_s, u"Unit"_s),
                        field(u"location"_s, u"Location"_s)}));
  // RSVP starts from Invited and moves to Confirmed or Declined. It is optional, so a blank answer
  // has to be read as no state recorded, not as a refusal. Event is free text and may be blank for
  // a general guest list.
  rows.push_back(module(u"/invitees"_s, u"Invitees"_s, u"invitees"_s,
                       u"Manage event invitees and guest lists."_s,
                       u"Add Invitee"_s,
                       {field(u"name"_s, u"Name"_s).required(),
                        field(u"event"_s, u"Event"_s),
                        field(u"contact"_s, u"Contact"_s),
                        field(u"rsvp"_s, u"RSVP"_s, u"select"_s).choices({u"Invited"_s, u"Confirmed"_s, u"Declined"_s})}));
  // The class is stored under klass here, while the two syllabus entries use class_name. Code that
  // compares topics with syllabus units has to read a different key on each side.
  rows.push_back(module(u"/lecture-topics"_s, u"Daily Lecture Topics"_s, u"lecture-topics"_s,
                       u"Topic covered each period for syllabus tracking."_s,
                       u"Add Topic"_s,
                       {field(u"date"_s, u"Date"_s, u"date"_s).required(),
                        field(u"klass"_s, u"Class"_s),
                        field(u"subject"_s, u"Subject"_s).required(),
                        field(u"topic"_s, u"Topic Covered"_s).required(),
                        field(u"teacher"_s, u"Teacher"_s)}));
  // The notice text uses the key body with the caption Notice, and is required along with the
  // title. Date and Audience may be blank, so a reader needs its own rule for notices that name no
  // audience.
  rows.push_back(module(u"/notices"_s, u"Notices"_s, u"notices"_s,
                       u"Post notice-board circulars."_s,
                       u"New Notice"_s,
                       {field(u"title"_s, u"Title"_s).required(),
                        field(u"date"_s, u"Date"_s, u"date"_s),
                        field(u"audience"_s, u"Audience"_s, u"select"_s).choices({u"School-wide"_s, u"Students"_s, u"Parents"_s, u"Staff"_s}),
                        field(u"body"_s, u"Notice"_s, u"textarea"_s).required()}));
  // The first of three entries with the record name orders. Because the name and the fields are
  // the same on all three, an order added through this route belongs to the same list that the
  // other two show.
  rows.push_back(module(u"/orders/add"_s, u"New Store Order"_s, u"orders"_s,
                       u"Record a new sale at the school store — the entry form opens automatically."_s,
                       u"Add Order"_s,
                       storeOrderFields()));
  // Differs from its neighbours only in route, title and blurb. Keep the record name identical to
  // theirs, because a different one would split the sales ledger in two.
  rows.push_back(module(u"/orders/all"_s, u"All Store Orders"_s, u"orders"_s,
                       u"Every store order — the complete sales ledger across all students."_s,
                       u"Add Order"_s,
                       storeOrderFields()));
  // Of the four statuses in the shared field list, the blurb's open orders concern those still to
  // be paid or delivered. Renaming a status in storeOrderFields() therefore touches the meaning of
  // this page as well.
  rows.push_back(module(u"/orders/my"_s, u"Orders to Fulfill"_s, u"orders"_s,
                       u"Open orders that still need to be paid or delivered — your fulfillment queue."_s,
                       u"Add Order"_s,
                       storeOrderFields()));
  // These are purchases from vendors and use the record name purchase-orders, apart from the
  // store's sales under orders. Quantity and unit cost are entered separately with no total field:
  // 10 at 250 means 2500, which a reader has to work out.
  rows.push_back(module(u"/procurement"_s, u"Purchase Orders"_s, u"purchase-orders"_s,
                       u"Order the supplies your school needs from vendors — and track delivery & payment."_s,
                       u"New Purchase Order"_s,
                       {field(u"vendor"_s, u"Vendor / Supplier"_s).required(),
                        field(u"item"_s, u"Item"_s).required(),
                        field(u"quantity"_s, u"Quantity"_s, u"number"_s),
                        field(u"unit_cost"_s, u"Unit Cost (INR)"_s, u"number"_s),
                        field(u"expected_date"_s, u"Expected Delivery"_s, u"date"_s),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Ordered"_s, u"Received"_s, u"Paid"_s, u"Cancelled"_s}),
                        field(u"notes"_s, u"Notes"_s, u"textarea"_s)}));
  // No field here is marked required, so code that lists feedback must cope with a missing parent,
  // teacher or rating. The 1-5 range is given in the caption, and the field itself is an ordinary
  // number.
  rows.push_back(module(u"/ptm-feedback"_s, u"PTM Feedback"_s, u"ptm-feedback"_s,
                       u"Parent-teacher-meeting feedback log."_s,
                       u"Add Feedback"_s,
                       {field(u"parent"_s, u"Parent"_s),
                        field(u"teacher"_s, u"Teacher"_s),
                        field(u"rating"_s, u"Rating (1-5)"_s, u"number"_s),
                        field(u"comment"_s, u"Comment"_s, u"textarea"_s)}));
  // Uses the shared list from ratePlanFields() rather than an inline one, so edit the fields
  // there. The record name is rate-plans, which the route does not show.
  rows.push_back(module(u"/rate-plan-tax/add"_s, u"Rate Plans"_s, u"rate-plans"_s,
                       u"Manage rate plans and their pricing."_s,
                       u"Add Rate Plan"_s,
                       ratePlanFields()));
  // Rate is a percentage entered as a number, so 18 stands for 18 % and not 0.18. Applies To names
  // broad groups, not single rate plans, and may be blank.
  rows.push_back(module(u"/rate-plan-tax/tax-rule"_s, u"Tax Rules"_s, u"tax-rules"_s,
                       u"Define tax rules applied to rate plans."_s,
                       u"Add Tax Rule"_s,
                       {field(u"name"_s, u"Tax Name"_s).required(),
                        field(u"rate"_s, u"Rate %"_s, u"number"_s).required(),
                        field(u"appliesTo"_s, u"Applies To"_s, u"select"_s).choices({u"All Plans"_s, u"Tuition"_s, u"Transport"_s, u"Other"_s}),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Active"_s, u"Inactive"_s})}));
  // Holds only the next due date, with no interval, so for a recurring service the date has to be
  // moved on by hand after each visit. Overdue is a chosen status and is not worked out from that
  // date.
  rows.push_back(module(u"/scheduled-services"_s, u"Scheduled Services"_s, u"scheduled-services"_s,
                       u"Recurring facility services & maintenance."_s,
                       u"Add Service"_s,
                       {field(u"service"_s, u"Service"_s).required(),
                        field(u"vendor"_s, u"Vendor"_s),
                        field(u"next_date"_s, u"Next Due"_s, u"date"_s),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Scheduled"_s, u"Done"_s, u"Overdue"_s})}));
  // Resolved and Closed are separate states, so work can be finished before the request is closed.
  // Code that counts unfinished requests should look for Open and In Progress, and expect a blank
  // status too.
  rows.push_back(module(u"/service-requests"_s, u"Service Requests"_s, u"service-requests"_s,
                       u"Facility / IT service requests and resolution."_s,
                       u"New Request"_s,
                       {field(u"title"_s, u"Request"_s).required(),
                        field(u"requested_on"_s, u"Request Date"_s, u"date"_s),
                        field(u"category"_s, u"Category"_s, u"select"_s).choices({u"Facilities"_s, u"IT"_s, u"Housekeeping"_s, u"Transport"_s, u"Other"_s}),
                        field(u"requested_by"_s, u"Requested By"_s),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Open"_s, u"In Progress"_s, u"Resolved"_s, u"Closed"_s})}));
  // The caption Status belongs to the key enabled, whose values are the words Enabled and
  // Disabled. It is not a boolean, so compare it as text.
  rows.push_back(module(u"/staff/department"_s, u"Departments"_s, u"departments"_s,
                       u"The master list of departments staff are grouped under — saved to the school."_s,
                       u"Add Department"_s,
                       {field(u"name"_s, u"Name"_s).required(),
                        field(u"address"_s, u"Address"_s, u"textarea"_s),
                        field(u"description"_s, u"Description"_s, u"textarea"_s),
                        field(u"enabled"_s, u"Status"_s, u"select"_s).choices({u"Enabled"_s, u"Disabled"_s})}));
  // A visit is one entry for both ends: it can be logged on arrival with In Time, and Out Time
  // filled in later, so a blank Out Time may simply mean that the visitor is still inside. Only
  // name and purpose are required, and the ID type and number are two independent fields.
  rows.push_back(module(u"/visitors"_s, u"Visitors"_s, u"visitors"_s,
                       u"Front-desk visitor log — check-in / check-out."_s,
                       u"Log Visitor"_s,
                       {field(u"name"_s, u"Visitor Name"_s).required(),
                        field(u"phone"_s, u"Mobile Number"_s),
                        field(u"visit_date"_s, u"Visit Date"_s, u"date"_s),
                        field(u"purpose"_s, u"Purpose"_s).required(),
                        field(u"host"_s, u"Host / Meeting"_s),
                        field(u"id_type"_s, u"ID Proof Type"_s, u"select"_s).choices({u"Aadhaar"_s, u"PAN"_s, u"Driving Licence"_s, u"Voter ID"_s, u"Passport"_s, u"Employee ID"_s, u"Other"_s}),
                        field(u"id_number"_s, u"ID Proof Number"_s),
                        field(u"in_time"_s, u"In Time"_s, u"time"_s),
                        field(u"out_time"_s, u"Out Time"_s, u"time"_s)}));
  // Covers tasks with a deadline, whereas duty-monitoring covers duties on a date with attendance
  // as the outcome. Staff is typed text in both, so the same spelling is needed to match a person
  // across them.
  rows.push_back(module(u"/work-allocation"_s, u"Work Allocation"_s, u"work-allocation"_s,
                       u"Assign non-teaching duties and track workload."_s,
                       u"Assign Work"_s,
                       {field(u"staff"_s, u"Staff"_s).required(),
                        field(u"task"_s, u"Task / Duty"_s).required(),
                        field(u"deadline"_s, u"Deadline"_s, u"date"_s),
                        field(u"status"_s, u"Status"_s, u"select"_s).choices({u"Assigned"_s, u"In Progress"_s, u"Completed"_s})}));
  // A new entry must be pushed before this point; its place among the others follows the route
  // order used above.
  return rows;
}

} // namespace kavrel::records
