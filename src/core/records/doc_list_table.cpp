// Set-up consoles: custom fields, certificate and notification templates, subjects.
#include "core/records/doc_list_table.h"

#include "core/records/doc_list_callbacks.h"

namespace kavrel {

namespace doc_tables {

// certificates() copies this name into the bonafide wording and into the location of each seeded
// template. The header declares it extern, and that gives the const external linkage; without that
// declaration a const at namespace scope would be visible in this file alone.
const QString kSampleSchool = u"Sample Public School"_s;

// Sets no type, so the field keeps whatever DocField starts with. A key may contain ">" to reach a
// value inside a nested object of the row, as "head>name" does for the departments. The designated
// initialisers in these four helpers have to follow the order in which DocField declares its
// members, or the code does not compile.
DocField text(const char *key, const QString &label, bool required, const QString &hint) {
  return {.key = QString::fromUtf8(key), .label = label, .required = required, .hint = hint};
}
// Leaving out initial gives an empty optional, meaning that no starting value is stated. That
// differs from passing false, which would store a real Json false. Callers that want the box to
// start ticked pass true.
DocField check(const char *key, const QString &label, std::optional<Json> initial) {
  return {.key = QString::fromUtf8(key), .label = label, .type = u"checkbox"_s, .initial = std::move(initial)};
}
// The options are also the values the seed rows hold, such as "Core" or "Parents", so initial has
// to be spelled exactly like one of them. Callers whose choices are not fixed in the table pass an
// empty list and then set source on the returned field.
DocField pick(const char *key, const QString &label, const QStringList &options, std::optional<Json> initial) {
  return {.key = QString::fromUtf8(key), .label = label, .type = u"select"_s, .options = options,
          .initial = std::move(initial)};
}
// An empty min or max means no bound is given on that side, while 0 is a real bound: the leave
// types pass 0 for default_days and so get a lower limit but no upper one. There is no parameter
// for required or for a starting value; callers set those on the returned field.
DocField number(const char *key, const QString &label, std::optional<double> min, std::optional<double> max) {
  return {.key = QString::fromUtf8(key), .label = label, .type = u"number"_s, .min = min, .max = max};
}

namespace {

DocListConsole customFields() {
  DocListConsole c;
  c.href = u"/setup/custom-fields"_s;
  c.title = u"Custom Fields"_s;
  c.subtitle = u"Extra fields on the student, staff, admission and parent forms."_s;
  c.path = u"/api/erp/settings/custom_fields"_s;
  // The callback is assigned, not called, so building the table computes no figures.
  c.kpis = customFieldKpis;
  DocListTab t;
  t.title = u"Fields"_s;
  t.listPath = u"fields"_s;
  t.titleKey = u"label"_s;
  t.addLabel = u"Add field"_s;
  // The starting state of active is given here and again as the initial value of its check box in
  // t.fields, so the two have to be changed together.
  t.defaults = Json{{"active", true}};
  const QStringList entities{u"Student"_s, u"Staff"_s, u"Admission"_s, u"Parent"_s};
  // The entities list feeds both this filter and the "Applies to" select below, so a new entity
  // needs adding only once. This filter names a row key; filters whose choices do not equal a
  // stored value leave the key out and supply a match function instead.
  t.filters = {{.label = u"Entity"_s, .key = u"entity"_s, .options = entities, .allLabel = u"All"_s, .chips = true}};
  // Options is one comma-separated string in the row, not an array, as in "A+, A-, B+" of the
  // first seed. The seeds fill it for the Dropdown type and leave it as an empty string for the
  // other types.
  t.fields = {text("label", u"Field label"_s, true), pick("entity", u"Applies to"_s, entities, "Student"),
              pick("type", u"Field type"_s, {u"Text"_s, u"Number"_s, u"Date"_s, u"Dropdown"_s, u"Checkbox"_s}, "Text"),
              text("options", u"Options"_s, false, u"For a dropdown: comma-separated"_s),
              check("required", u"Required"_s), check("active", u"Active"_s, true)};
  t.columns = {{u"label"_s, u"Field"_s}, {u"entity"_s, u"For"_s}, {u"type"_s, u"Type"_s},
               {u"required"_s, u"Required"_s}, {u"active"_s, u"Active"_s}};
  struct S { int id; const char *label, *entity, *type, *options; bool required; };
  // Every seeded field is active, so that value is written once in the push_back and not carried
  // in S.
  for (const S &s : {S{1, "Blood Group", "Student", "Dropdown", "A+, A-, B+, B-, O+, O-, AB+, AB-", true},
                     S{2, "Aadhaar No", "Student", "Text", "", false}, S{3, "Transport Opted", "Student", "Checkbox", "", false},
                     S{4, "Previous School", "Admission", "Text", "", false}, S{5, "PAN Number", "Staff", "Text", "", false},
                     S{6, "Emergency Contact", "Student", "Number", "", true},
                     S{7, "Religion", "Student", "Dropdown", "Hindu, Muslim, Christian, Sikh, Other", false}})
    t.seed.push_back(Json{{"id", s.id}, {"label", s.label}, {"entity", s.entity}, {"type", s.type},
                          {"options", s.options}, {"required", s.required}, {"active", true}});
  c.tabs = {t};
  return c;
}

// The ids here are words such as "transfer", where the other seeds in this file use running
// numbers. Code that handles rows of more than one console therefore cannot assume a numeric id.
DocListConsole certificates() {
  DocListConsole c;
  c.href = u"/setup/certificate-templates"_s;
  c.title = u"Certificate Templates"_s;
  c.subtitle = u"The wording, signatories and print options of each certificate."_s;
  c.path = u"/api/erp/settings/certificate_templates"_s;
  c.kpis = certificateKpis;
  DocListTab t;
  t.title = u"Templates"_s;
  t.listPath = u"certs"_s;
  t.fixed = true;
  t.titleKey = u"name"_s;
  t.addLabel = u"Add"_s;
  // Each entry is a label, an icon name and the name of an action. The action is a plain string,
  // so the compiler will not notice if it is renamed here but not where it is acted on.
  t.itemActions = {{u"Live preview"_s, u"eye"_s, u"previewCertificateTemplate"_s},
                   {u"Download sample"_s, u"download"_s, u"downloadCertificateSample"_s}};
  // Both signature selects share this list. "None" is an ordinary option and is stored as that
  // word: the merit, sports and custom templates have it as co-signatory, so a reader of
  // coSignatory must expect it and not an empty value.
  const QStringList signers{u"Principal"_s, u"Class Teacher"_s, u"Vice Principal"_s, u"Headmaster"_s, u"Registrar"_s,
                            u"None"_s};
  // Keys that start with "opts>" point into the nested opts object written by the seeding loop, so
  // a name such as seal has to be the same in both places. The seeds also carry a tint, which has
  // no field in this form.
  t.fields = {text("name", u"Name"_s, true), text("code", u"Code"_s), text("desc", u"Description"_s),
              check("enabled", u"Enabled"_s), pick("signatory", u"Signatory"_s, signers),
              pick("coSignatory", u"Co-signatory"_s, signers), text("location", u"Location"_s),
              pick("language", u"Language"_s, {u"English"_s, u"Hindi"_s, u"Marathi"_s, u"Bilingual (Eng + Hindi)"_s}),
              {.key = u"body"_s, .label = u"Body"_s, .type = u"textarea"_s,
               .hint = u"Placeholders: {student_name} {father_name} {class} {section} {session} {issue_date}"_s},
              check("opts>logo", u"Print school logo"_s), check("opts>serial", u"Print serial number"_s),
              check("opts>qr", u"Print QR code"_s), check("opts>signature", u"Print signature"_s),
              check("opts>seal", u"Print seal"_s)};
  t.columns = {{u"name"_s, u"Template"_s}, {u"code"_s, u"Code"_s}, {u"signatory"_s, u"Signed by"_s},
               {u"enabled"_s, u"Enabled"_s}};
  const std::string school = ss(kSampleSchool);
  // S holds what differs between the templates. Of the five print options that is seal alone,
  // which is false for merit and sports; the loop sets logo, serial, qr and signature to true for
  // each row, with English as the language and the sample school as the location.
  struct S { const char *id, *name, *code, *desc; bool enabled; const char *sign, *co, *tint; bool seal; const char *body; };
  // The school name is inserted now, while {student_name} and the other names in braces stay in
  // the text as they are. This has to be a named local: the seed row keeps only c_str(), a pointer
  // into this string, so the string must outlive the loop that reads it.
  const std::string bonafide =
      "This is to certify that {student_name}, son/daughter of {father_name}, is a bonafide student of " + school +
      ".\nHe/She is studying in class {class}, section {section} during the session {session}.\nHis/Her admission "
      "number is {admission_no}.\nThis certificate is issued on {issue_date} for academic and official purposes.";
  for (const S &s : {
           S{"bonafide", "Bonafide Certificate", "BON-01", "Confirms student is currently enrolled", true, "Principal",
             "Class Teacher", "bg-brand-50 text-brand-600", true, bonafide.c_str()},
           S{"transfer", "Transfer Certificate", "TC-01", "Issued when a student leaves the school", true, "Principal",
             "Registrar", "bg-sky-50 text-sky-600", true,
             "Certified that {student_name}, son/daughter of {father_name}, was a student of class {class} section "
             "{section} in this school during the session {session}.\nHe/She has been granted a Transfer Certificate on "
             "{issue_date} at the request of the parent/guardian.\nAll dues to the school have been cleared and conduct "
             "was satisfactory."},
           S{"character", "Character Certificate", "CC-01", "Attests to conduct & character", true, "Class Teacher",
             "Principal", "bg-emerald-50 text-emerald-600", true,
             "This is to certify that {student_name}, son/daughter of {father_name}, of class {class} section {section} "
             "has been a student of this school.\nTo the best of our knowledge, his/her moral character and conduct have "
             "been found to be good throughout the period of study.\nIssued on {issue_date}."},
           S{"merit", "Merit Certificate", "MC-01", "Recognises academic excellence", false, "Principal", "None",
             "bg-amber-50 text-amber-600", false,
             "This certificate of merit is proudly awarded to {student_name} of class {class} in recognition of "
             "outstanding academic performance during the session {session}.\nWe commend the dedication and hard work "
             "shown. Awarded on {issue_date}."},
           S{"sports", "Sports Certificate", "SC-01", "Awarded for sporting achievement", false, "Vice Principal", "None",
             "bg-slate-100 text-slate-500", false,
             "This is to certify that {student_name} of class {class} represented the school and demonstrated "
             "exceptional sportsmanship and achievement in inter-school sports events during {session}.\nPresented with "
             "appreciation on {issue_date}."},
           S{"custom", "Custom Certificate", "CUS-01", "Create custom certificate format", false, "Principal", "None",
             "bg-rose-50 text-rose-600", true,
             "This certificate is presented to {student_name} of class {class}.\nIssued on {issue_date}."}})
    t.seed.push_back(Json{{"id", s.id}, {"name", s.name}, {"code", s.code}, {"desc", s.desc}, {"enabled", s.enabled},
                          {"signatory", s.sign}, {"coSignatory", s.co}, {"tint", s.tint},
                          {"opts", {{"logo", true}, {"serial", true}, {"qr", true}, {"signature", true}, {"seal", s.seal}}},
                          {"language", "English"}, {"location", school}, {"body", s.body}});
  c.tabs = {t};
  return c;
}

// The seeds take more work here than elsewhere. Each one starts as a compact struct, becomes a
// row, goes through notificationTemplatePrepare, and then has variables and updated laid on top,
// because the form has no field for those two.
DocListConsole notifications() {
  DocListConsole c;
  c.href = u"/setup/notifications"_s;
  c.title = u"Notification Templates"_s;
  c.subtitle = u"What each event sends, and on which channels."_s;
  c.path = u"/api/erp/settings/notification_templates"_s;
  c.kpis = notificationKpis;
  DocListTab t;
  t.title = u"Templates"_s;
  t.listPath = u"events"_s;
  t.searchKeys = {u"name"_s};
  t.searchHint = u"Search templates..."_s;
  // Status lists its choices and decides through a match function. Audience and Category give a
  // key and no options, so their choices are not fixed here, unlike those of the selects of the
  // same name in t.fields.
  t.filters = {{.label = u"Status"_s, .options = {u"Active"_s, u"Draft"_s, u"Archived"_s},
                .match = notificationStatusMatch, .chips = true},
               {.label = u"Audience"_s, .key = u"audience"_s, .allLabel = u"All"_s},
               {.label = u"Category"_s, .key = u"category"_s, .allLabel = u"All"_s}};
  t.itemActions = {{u"Preview"_s, u"eye"_s, u"previewNotificationTemplate"_s}};
  // The loop below also calls this function directly on each seed row, so a change to it changes
  // the seeded data as well.
  t.prepare = notificationTemplatePrepare;
  // Push and WhatsApp are stated as false because their check boxes below have no initial value;
  // this way the defaults hold a definite value for all four channels. The other three entries
  // repeat the initial values of their fields and should be kept equal to them.
  t.defaults = Json{{"sms", true}, {"email", true}, {"push", false}, {"whatsapp", false}, {"status", "Draft"}};
  t.titleKey = u"name"_s;
  t.addLabel = u"Add template"_s;
  t.fields = {text("name", u"Event name"_s, true),
              pick("audience", u"Audience"_s,
                   {u"Parents"_s, u"Students"_s, u"Students & Parents"_s, u"Staff"_s, u"All"_s}, "Parents"),
              pick("category", u"Category"_s,
                   {u"Admissions"_s, u"Finance"_s, u"Attendance"_s, u"Academics"_s, u"Events"_s, u"Transport"_s,
                    u"General"_s}, "General"),
              pick("status", u"Status"_s, {u"Draft"_s, u"Active"_s, u"Archived"_s}, "Draft"),
              text("subject", u"Email subject"_s),
              {.key = u"smsBody"_s, .label = u"SMS body"_s, .type = u"textarea"_s},
              {.key = u"emailBody"_s, .label = u"Email body"_s, .type = u"textarea"_s},
              check("sms", u"Send by SMS"_s, true), check("email", u"Send by email"_s, true),
              check("push", u"Send as push"_s), check("whatsapp", u"Send on WhatsApp"_s)};
  t.columns = {{u"name"_s, u"Event"_s}, {u"audience"_s, u"Audience"_s}, {u"category"_s, u"Category"_s},
               {u"status"_s, u"Status"_s}};
  // Channels as s(ms) e(mail) p(ush) w(hatsapp).
  struct S {
    int id;
    // Two of these are packed: channels is a set of letters, and variables is a list of names
    // without braces, separated by single spaces. The loop unpacks both.
    const char *name, *audience, *category, *channels, *status, *updated, *subject, *sms, *emailBody,
        *variables;
  };
  for (const S &s :
       {S{1, "New Admission", "Parents", "Admissions", "sew", "Active", "2 days ago",
          "Welcome to {school_name}!",
          "Dear Parent, {student_name} has been admitted to {class}. Welcome to {school_name}!",
          "Dear Parent,\n\nWe are delighted to confirm that {student_name} has been admitted to {class} at "
          "{school_name}.\n\nWelcome aboard!\n{school_name}",
          "student_name class school_name"},
        S{2, "Fee Due Reminder", "Parents", "Finance", "sepw", "Active", "Today",
          "Fee Payment Reminder – {school_name}",
          "Hello {student_name}, this is a reminder that the fee of {amount_due} is due on "
          "{due_date}.\nPlease make "
          "the payment on time.\n– {school_name}",
          "Dear {student_name},\n\nThis is a friendly reminder that the fee of {amount_due} is due on "
          "{due_date}. Please make the payment at your earliest convenience to avoid late fee.\n\nThank "
          "you,\n{school_name}",
          "student_name amount_due due_date school_name"},
        S{3, "Fee Received", "Parents", "Finance", "sew", "Active", "Today",
          "Payment Received – {school_name}",
          "We have received {amount_due} towards {student_name}'s fees on {due_date}. Thank you.",
          "Dear Parent,\n\nWe confirm receipt of {amount_due} towards {student_name}'s fees on "
          "{due_date}.\n\nThank you,\n{school_name}",
          "student_name amount_due due_date school_name"},
        S{4, "Absent Alert", "Parents", "Attendance", "sp", "Active", "Yesterday", "Absence Notice",
          "Dear Parent, {student_name} of {class} was marked absent on {due_date}.",
          "Dear Parent,\n\n{student_name} of {class} was marked absent on {due_date}. Please contact the "
          "class teacher if this is unexpected.\n\n{school_name}",
          "student_name class due_date school_name"},
        S{5, "Exam Result Published", "Students & Parents", "Academics", "epw", "Active", "1 day ago",
          "Results Published", "Results for {student_name} ({class}) are now available on the portal.",
          "Dear {student_name},\n\nThe exam results for {class} have been published. Log in to the portal to "
          "view your report card.\n\n{school_name}",
          "student_name class school_name"},
        S{6, "Homework Assigned", "Students", "Academics", "p", "Active", "Today", "New Homework",
          "New homework has been assigned to {class}. Check the portal.",
          "Dear {student_name},\n\nNew homework has been assigned to {class}. Please check the portal for "
          "details.\n\n{school_name}",
          "student_name class school_name"},
        S{7, "PTM Reminder", "Parents", "Events", "sepw", "Active", "3 days ago", "PTM Reminder",
          "Reminder: the parent-teacher meeting for {class} is on {due_date}.",
          "Dear Parent,\n\nThis is a reminder that the parent-teacher meeting for {class} is scheduled on "
          "{due_date}. We look forward to seeing you.\n\n{school_name}",
          "class due_date school_name"},
        S{8, "Birthday Wish", "Students", "Events", "s", "Draft", "5 days ago", "Happy Birthday!",
          "Wishing {student_name} a very happy birthday from all of us at {school_name}!",
          "Dear {student_name},\n\nWishing you a very happy birthday from all of us at {school_name}!",
          "student_name school_name"},
        S{9, "Holiday Notice", "Students & Parents", "Events", "sepw", "Archived", "2 weeks ago",
          "Holiday Notice", "{school_name} will remain closed on {due_date}.",
          "Dear Parent,\n\n{school_name} will remain closed on {due_date}.\n\n{school_name}",
          "due_date school_name"},
        S{10, "Vaccination Drive", "Parents", "Events", "sep", "Archived", "3 weeks ago", "Vaccination Drive",
          "A vaccination drive is scheduled at {school_name} on {due_date}.",
          "Dear Parent,\n\nA vaccination drive is scheduled at {school_name} on {due_date}.\n\n{school_name}",
          "due_date school_name"},
        S{11, "Old Fee Notice", "Parents", "Finance", "se", "Archived", "1 month ago", "Fee Notice",
          "Fee of {amount_due} pending for {student_name}.",
          "Dear Parent,\n\nFee of {amount_due} is pending for {student_name}.\n\n{school_name}",
          "student_name amount_due school_name"},
        S{12, "Sports Meet", "Students & Parents", "Events", "", "Archived", "2 months ago",
          "Annual Sports Meet", "Annual Sports Meet on {due_date} at {school_name}.",
          "Dear Parent,\n\nThe Annual Sports Meet will be held on {due_date} at "
          "{school_name}.\n\n{school_name}",
          "due_date school_name"}}) {
    // Each letter is looked up on its own, so their order does not matter: "sepw" turns on all
    // four channels, "sew" leaves push false, and the empty string of Sports Meet leaves all four
    // false. The copy into std::string is needed for find().
    const std::string ch = s.channels;
    Json row{{"id", s.id},
             {"name", s.name},
             {"audience", s.audience},
             {"category", s.category},
             {"sms", ch.find('s') != std::string::npos},
             {"email", ch.find('e') != std::string::npos},
             {"push", ch.find('p') != std::string::npos},
             {"whatsapp", ch.find('w') != std::string::npos},
             {"status", s.status},
             {"subject", s.subject},
             {"smsBody", s.sms},
             {"emailBody", s.emailBody}};
    // The order matters. The function gets the row first and the two assignments below come after
    // it, so whatever it may have put under variables or updated is replaced by the seed's own
    // values. The prepared copy, not row, is what goes into the seed.
    Json prepared = notificationTemplatePrepare(row);
    Json variables = Json::array(); // as the seed lists them, not as found in the texts
    // For "due_date school_name" the split gives two names and the array becomes "{due_date}",
    // "{school_name}", although the Holiday Notice text mentions the school first. QString::split
    // keeps empty parts by default, so a double space or an empty list would add a bare "{}".
    for (const QString &v : QString::fromUtf8(s.variables).split(u' '))
      variables.push_back(ss(u'{' + v + u'}'));
    prepared["variables"] = variables;
    // This is fixed wording such as "2 days ago", not a timestamp. It does not change as time
    // passes, and it cannot be sorted or compared as a date.
    prepared["updated"] = s.updated;
    t.seed.push_back(prepared);
  }
  c.tabs = {t};
  return c;
}

// Of the builders in this file, this is the one that also sets up bars and a CSV export and
// import.
DocListConsole subjects() {
  DocListConsole c;
  c.href = u"/setup/subjects"_s;
  c.title = u"Subjects Setup"_s;
  c.subtitle = u"Every subject the school teaches, and to which classes."_s;
  c.path = u"/api/erp/settings/subjects_setup"_s;
  c.kpis = subjectKpis;
  c.bars = subjectCategories;
  c.barsTitle = u"Subject Categories"_s;
  DocListTab t;
  t.title = u"Subjects"_s;
  t.listPath = u"subjects"_s;
  t.searchKeys = {u"name"_s, u"code"_s};
  t.searchHint = u"Search by subject name or code..."_s;
  const QStringList types{u"Core"_s, u"Elective"_s, u"Language"_s, u"Activity"_s};
  QStringList classes;
  // Both ends are included, giving "Class 1" to "Class 12".
  for (int i = 1; i <= 12; ++i) classes << u"Class %1"_s.arg(i);
  // A subject stores a range in from and to, so no key holds a value equal to the chosen "Class
  // 6". Science, with 3 and 10, covers that class without containing its name, which is why this
  // filter needs a match function. Status needs one too, since the row has a boolean active and
  // not the words Active and Inactive.
  t.filters = {{.label = u"Type"_s, .key = u"type"_s, .options = types, .allLabel = u"All Types"_s},
               {.label = u"Applies To"_s, .options = classes, .allLabel = u"All Classes"_s, .match = subjectInClass},
               {.label = u"Teacher"_s, .key = u"teacher"_s, .allLabel = u"All Teachers"_s},
               {.label = u"Status"_s, .options = {u"Active"_s, u"Inactive"_s}, .allLabel = u"All Status"_s,
                .match = activeStatusMatch}};
  // Headings and values pair up by position, so subjectCsvRow has to give its eight values in
  // exactly this order. Adding or moving a column means changing both.
  t.csvExport = DocCsvExport{u"subjects"_s,
                             {u"Subject"_s, u"Code"_s, u"Type"_s, u"From Class"_s, u"To Class"_s, u"Teacher"_s,
                              u"Max Marks"_s, u"Status"_s},
                             subjectCsvRow};
  // The import takes seven columns, one fewer than the export, as it has no Status. From and To
  // are bare class numbers, as in "6, 12" for Biology. The sentence about types spells out the
  // four names of the types list by hand and speaks for parseSubjectsCsv, so a new type has to be
  // added here as well.
  t.csvImport = DocCsvImport{u"Import Subjects"_s, u"Name, Code, Type, From, To, Teacher, Max Marks"_s,
                             u"Biology, BIO, Elective, 6, 12, A. Teacher, 100\nGeography, GEO, Core, 6, 10, B. Teacher, 100"_s,
                             u"Type must be Core, Elective, Language, or Activity; anything else defaults to Core."_s,
                             parseSubjectsCsv, subjectCsvHeader};
  t.defaults = Json{{"active", true}};
  t.titleKey = u"name"_s;
  t.addLabel = u"Add subject"_s;
  // The starting value has to be set before t.fields is filled, because the braces there copy the
  // field and a later change would be lost. Some seeds, such as Art & Craft, hold 50 instead of
  // this 100.
  DocField maxMarks = number("maxMarks", u"Max marks"_s);
  maxMarks.initial = 100;
  // The list of options is empty because the choices come from the source named below. In the
  // seeds teacher is a plain name, not a staff id.
  DocField teacher = pick("teacher", u"Teacher"_s, {});
  teacher.source = u"staff"_s;
  t.fields = {text("name", u"Subject name"_s, true), text("code", u"Code"_s), pick("type", u"Type"_s, types, "Core"),
              number("from", u"From class"_s), number("to", u"To class"_s), teacher, maxMarks,
              check("active", u"Active"_s, true)};
  t.columns = {{u"name"_s, u"Subject"_s}, {u"code"_s, u"Code"_s}, {u"type"_s, u"Type"_s},
               {u"teacher"_s, u"Teacher"_s}, {u"active"_s, u"Active"_s}};
  // The three numbers after type are from, to and max, so 1, 8, 50 for Art & Craft means classes 1
  // to 8 with 50 marks. They are all int, so two swapped values would still compile. In each row
  // from is no greater than to.
  struct S { int id; const char *name, *code, *type; int from, to, max; bool active; const char *teacher; };
  for (const S &s : {S{1, "Mathematics", "MATH", "Core", 1, 12, 100, true, "A. Rao"},
                     S{2, "Science", "SCI", "Core", 3, 10, 100, true, "B. Iyer"},
                     S{3, "English", "ENG", "Language", 1, 12, 100, true, "C. Das"},
                     S{4, "Hindi", "HIN", "Language", 1, 10, 100, true, "D. Verma"},
                     S{5, "Social Studies", "SST", "Core", 5, 10, 100, true, "E. Nair"},
                     S{6, "Computer Science", "CS", "Elective", 6, 12, 100, true, "F. Khan"},
                     S{7, "Physical Education", "PE", "Activity", 1, 12, 50, true, "G. Singh"},
                     S{8, "Art & Craft", "ART", "Activity", 1, 8, 50, true, "H. Bose"},
                     S{9, "Sanskrit", "SAN", "Language", 6, 10, 100, false, "I. Joshi"},
                     S{10, "General Knowledge", "GK", "Elective", 3, 8, 50, true, "J. Menon"},
                     S{11, "Environmental Studies", "EVS", "Core", 1, 5, 100, true, "K. Pillai"},
                     S{12, "Moral Science", "MS", "Core", 1, 12, 50, true, "L. Gupta"}})
    t.seed.push_back(Json{{"id", s.id}, {"name", s.name}, {"code", s.code}, {"type", s.type}, {"from", s.from},
                          {"to", s.to}, {"teacher", s.teacher}, {"maxMarks", s.max}, {"active", s.active}});
  c.tabs = {t};
  return c;
}

} // namespace

// Each console is filed under its own href, so the map key and the member cannot disagree.
// emplace() leaves an existing entry alone: if two consoles had the same href, the first would
// stay and the second would be dropped without an error.
void addSetupConsoles(std::map<QString, DocListConsole> &table) {
  for (DocListConsole c : {customFields(), certificates(), notifications(), subjects()}) table.emplace(c.href, c);
}

} // namespace doc_tables

// The table is built on the first call and reused from then on, so its consoles and seeds stay
// fixed while the program runs. If several threads make the first call, C++ lets one build it
// while the others wait. A builder must not call this function, since entering the initialisation
// of a local static again from within it is undefined behaviour.
const std::map<QString, DocListConsole> &docListConsoles() {
  // Running a lambda on the spot lets the map be filled in steps and still be const. The set-up
  // consoles go in first, so they would win over an office console with the same href. The map is
  // sorted by href, not by the order of these calls.
  static const std::map<QString, DocListConsole> table = [] {
    std::map<QString, DocListConsole> t;
    doc_tables::addSetupConsoles(t);
    doc_tables::addOfficeConsoles(t);
    return t;
  }();
  return table;
}

// The href has to equal a key exactly. "/setup/library" is found, while "/setup/library/" or its
// settings address "/setup/library/rules" gives nullptr, so callers have to check the result. The
// pointer leads into the static table, which keeps ownership; it stays usable for as long as the
// table does and must not be deleted.
const DocListConsole *docListConsoleFor(const QString &href) {
  auto it = docListConsoles().find(href);
  return it == docListConsoles().end() ? nullptr : &it->second;
}

} // namespace kavrel
