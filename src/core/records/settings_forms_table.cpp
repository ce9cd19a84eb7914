// The seven settings forms.
#include "core/records/settings_forms.h"

namespace kavrel {

namespace {

using Def = std::optional<Json>;

// Leaves the type at SettingField's own default. A default is kept as the JSON given, so "2" is a
// string and not the number 2. Without one, a key missing from the document starts as the empty
// value emptyOf gives for the type.
SettingField text(const char *key, const QString &label, Def def = std::nullopt, const QString &hint = {}) {
  return {.key = QString::fromUtf8(key), .label = label, .hint = hint, .defaultValue = std::move(def)};
}
// Takes no default, so a missing key starts as "".
SettingField area(const char *key, const QString &label) {
  return {.key = QString::fromUtf8(key), .label = label, .type = u"textarea"_s};
}
// The default has to be a JSON boolean, because settingsConvertedValues turns anything else into
// false. Left out, as for showOnDocs, the box starts unticked when the document has no such key.
SettingField check(const char *key, const QString &label, Def def = std::nullopt, const QString &hint = {}) {
  return {.key = QString::fromUtf8(key), .label = label, .type = u"checkbox"_s, .hint = hint,
          .defaultValue = std::move(def)};
}
// The chosen text itself is what gets stored, so rewording a choice leaves saved documents with
// the old wording. The default is written apart from the choices and nothing here compares the
// two; change them together.
SettingField pick(const char *key, const QString &label, const QStringList &choices, Def def = std::nullopt,
                  const QString &hint = {}) {
  return {.key = QString::fromUtf8(key), .label = label, .type = u"select"_s, .choices = choices, .hint = hint,
          .defaultValue = std::move(def)};
}
// Has no conversion branch of its own, so the colour is stored as text, such as "#6C4BFF".
SettingField colour(const char *key, const QString &label, Def def = std::nullopt) {
  return {.key = QString::fromUtf8(key), .label = label, .type = u"colour"_s, .defaultValue = std::move(def)};
}
// The one helper whose fields are stored as JSON numbers: typed "15" is saved as 15 and "12.5" as
// 12.5. A cleared field is saved as null, which counts as found, so it opens empty next time and
// not at its default.
SettingField number(const char *key, const QString &label, Def def) {
  return {.key = QString::fromUtf8(key), .label = label, .type = u"number"_s, .defaultValue = std::move(def)};
}
// Builds defaults for multiselect fields in the shape settingsConvertedValues writes, an array of
// strings.
Json strings(const QStringList &items) {
  Json out = Json::array();
  for (const QString &s : items) out.push_back(ss(s));
  return out;
}

// The library scope sends this form to "/api/erp/library/library_settings", not to the school
// settings. Limits and amounts are built with text(), so their defaults are strings.
SettingsForm libraryRules() {
  SettingsForm f{u"/setup/library/rules"_s, u"library_settings"_s, SettingsScope::library, u"Library Rules"_s,
                 u"Circulation and operational rules for the library."_s, {}};
  // A section is a title, its fields and a note. The closing {} leaves the note empty; admission()
  // shows it filled.
  f.sections.push_back(
      {u"Circulation rules"_s,
       {text("finePerDay", u"Fine per day (₹)"_s, "2"), text("renewalLimit", u"Renewal limit"_s, "2"),
        text("gracePeriod", u"Grace period (days)"_s, "1"), text("reservationLimit", u"Reservation limit"_s, "1"),
        pick("lostBookCharge", u"Lost book charge"_s,
             {u"MRP + ₹50 processing"_s, u"MRP only"_s, u"2x MRP"_s, u"Fixed ₹500"_s}, ss(u"MRP + ₹50 processing"_s)),
        text("issuePrefix", u"Issue prefix / accession prefix"_s, "LIB"),
        check("autoAccession", u"Auto-generate accession no."_s, true),
        check("barcodeQR", u"Barcode / QR enabled"_s, true), check("allowReservations", u"Allow reservations"_s, true),
        check("allowRenewals", u"Allow renewals"_s, true), check("sendReminders", u"Send due-date reminders"_s, true),
        pick("reminderBefore", u"Reminder before due date"_s, {u"1 day"_s, u"2 days"_s, u"3 days"_s, u"1 week"_s},
             "2 days")},
       {}});
  SettingSection days{u"Working days for issue/return"_s, {}, {}};
  // The ">" makes each day a member of one object, so the document holds workingDays as {"Mon":
  // true, …, "Sun": false}. The general form uses the same name for an array of day names, so code
  // reading one cannot read the other. The c_str() of the temporary string lasts until the call
  // ends, and check() has copied it by then.
  for (const char *d : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"})
    days.fields.push_back(check(("workingDays>" + std::string(d)).c_str(), QString::fromLatin1(d),
                                std::string(d) != "Sun"));
  f.sections.push_back(days);
  f.sections.push_back(
      {u"Operational rules"_s,
       {text("maxOverdue", u"Max overdue books before blocking issue"_s, "2"),
        pick("damagedHandling", u"Damaged book handling"_s, {u"Manual review"_s, u"Auto fine"_s, u"Replace copy"_s},
             "Manual review"),
        check("referenceAllowed", u"Reference books issue allowed"_s, false),
        check("textbookAllowed", u"Textbook issue allowed"_s, true)},
       {}});
  return f;
}

// The dots in these keys are plain characters, since paths split only at ">". "notify.fee.sms" is
// therefore one member at the top of the document, not three levels. Turning the dots into ">"
// would look elsewhere, and preferences already saved would no longer be found.
SettingsForm parentSettings() {
  SettingsForm f{u"/settings"_s, u"parent-portal"_s, SettingsScope::user, u"Settings"_s,
                 u"Your own preferences. They save to your account."_s, {}};
  SettingSection notify{u"Notification Preferences"_s, {}, {}};
  const std::vector<std::pair<const char *, QString>> kinds{
      {"attendance", u"Attendance alerts"_s},  {"assignment", u"Assignment reminders"_s},
      {"exam", u"Exam result updates"_s},      {"fee", u"Fee due reminders"_s},
      {"ptm", u"PTM / meeting updates"_s},     {"announcement", u"School announcements"_s}};
  // Six kinds times three channels give 18 checkboxes, with keys from "notify.attendance.email" to
  // "notify.announcement.app".
  for (const auto &[kind, label] : kinds)
    for (const auto &[channel, word] : std::vector<std::pair<const char *, QString>>{
             {"email", u"email"_s}, {"sms", u"SMS"_s}, {"app", u"in the app"_s}}) {
      const std::string k = std::string(kind);
      // SMS starts off for three kinds, so 15 of the 18 boxes start ticked. This matters only
      // while the document lacks the key; a saved choice wins. The channel is made a std::string
      // because == on two char pointers would compare addresses, not text.
      const bool off = std::string(channel) == "sms" && (k == "assignment" || k == "ptm" || k == "announcement");
      notify.fields.push_back(
          check(("notify." + k + "." + channel).c_str(), label + u" — "_s + word, !off));
    }
  f.sections.push_back(notify);
  f.sections.push_back({u"Privacy"_s,
                        {check("privacy.teachersMayContact", u"Allow teachers to start a conversation with me"_s, true,
                               u"You can always write to them; this is about them writing first."_s)},
                        {}});
  // Languages are stored under the names shown, so Hindi is saved here as "हिन्दी" but in the
  // general form as "Hindi".
  f.sections.push_back(
      {u"App Preferences"_s,
       {pick("app.language", u"Language"_s, {u"English"_s, u"हिन्दी"_s, u"मराठी"_s, u"தமிழ்"_s}, "English"),
        pick("app.timeZone", u"Time zone"_s,
             {u"Asia/Kolkata"_s, u"Asia/Dubai"_s, u"Asia/Singapore"_s, u"Europe/London"_s, u"UTC"_s}, "Asia/Kolkata"),
        pick("app.dateFormat", u"Date format"_s,
             {u"DD Mon YYYY"_s, u"DD/MM/YYYY"_s, u"MM/DD/YYYY"_s, u"YYYY-MM-DD"_s}, "DD Mon YYYY")},
       {}});
  f.sections.push_back(
      {u"Payment & Billing"_s,
       {pick("billing.preferredMethod", u"Preferred payment method"_s, {u"UPI"_s, u"Card"_s, u"Net Banking"_s}, "UPI",
             u"Opens first when you pay a fee online. Card and UPI details are typed into the payment window each "
             u"time and are never kept here."_s)},
       {}});
  return f;
}

// Built during static initialisation, while the forms that copy it are built on the first call of
// settingsForms(). That call must not come from another file's static initialiser, which might run
// before this list is filled. The same holds for kCountries.
const QStringList kStates{
    u"Andaman and Nicobar Islands"_s, u"Andhra Pradesh"_s, u"Arunachal Pradesh"_s, u"Assam"_s, u"Bihar"_s,
    u"Chandigarh"_s, u"Chhattisgarh"_s, u"Dadra and Nagar Haveli and Daman and Diu"_s, u"Delhi"_s, u"Goa"_s,
    u"Gujarat"_s, u"Haryana"_s, u"Himachal Pradesh"_s, u"Jammu and Kashmir"_s, u"Jharkhand"_s, u"Karnataka"_s,
    u"Kerala"_s, u"Ladakh"_s, u"Lakshadweep"_s, u"Madhya Pradesh"_s, u"Maharashtra"_s, u"Manipur"_s,
    u"Meghalaya"_s, u"Mizoram"_s, u"Nagaland"_s, u"Odisha"_s, u"Puducherry"_s, u"Punjab"_s, u"Rajasthan"_s,
    u"Sikkim"_s, u"Tamil Nadu"_s, u"Telangana"_s, u"Tripura"_s, u"Uttar Pradesh"_s, u"Uttarakhand"_s,
    u"West Bengal"_s};

// Alphabetical, with "Other" kept last. "India" has to stay spelled this way, as general() names
// it as the default.
const QStringList kCountries{
    u"Australia"_s, u"Bahrain"_s, u"Bangladesh"_s, u"Bhutan"_s, u"Brazil"_s, u"Canada"_s, u"China"_s,
    u"Denmark"_s, u"Egypt"_s, u"France"_s, u"Germany"_s, u"Ghana"_s, u"Hong Kong"_s, u"India"_s,
    u"Indonesia"_s, u"Ireland"_s, u"Italy"_s, u"Japan"_s, u"Kenya"_s, u"Kuwait"_s, u"Malaysia"_s,
    u"Mauritius"_s, u"Mexico"_s, u"Nepal"_s, u"Netherlands"_s, u"New Zealand"_s, u"Nigeria"_s, u"Norway"_s,
    u"Oman"_s, u"Pakistan"_s, u"Philippines"_s, u"Portugal"_s, u"Qatar"_s, u"Saudi Arabia"_s, u"Singapore"_s,
    u"South Africa"_s, u"South Korea"_s, u"Spain"_s, u"Sri Lanka"_s, u"Sweden"_s, u"Switzerland"_s,
    u"Tanzania"_s, u"Thailand"_s, u"United Arab Emirates"_s, u"United Kingdom"_s, u"United States"_s,
    u"Vietnam"_s, u"Other"_s};

// The form that settingsFormError checks, by its address and by the keys schoolName, email,
// passingMarks and workingDays. Rename a key in both places: with schoolName renamed only here,
// the check would find nothing and refuse each save, while a renamed email would pass unchecked.
// Saving this form also makes SchoolLogos forget what it holds.
SettingsForm general() {
  SettingsForm f{u"/setup/general"_s, u"general"_s, SettingsScope::school, u"General Settings"_s,
                 u"The school itself: who it is, how it counts and how it prints."_s, {}};
  f.sections.push_back(
      {u"School"_s,
       {text("schoolName", u"School Name"_s), text("schoolCode", u"School Code"_s), area("address", u"Address"_s),
        text("phone", u"Phone"_s), text("email", u"Contact Email"_s),
        pick("board", u"Affiliation Board"_s, {u"CBSE"_s, u"ICSE"_s, u"State Board"_s, u"IB"_s, u"IGCSE"_s}),
        text("regNo", u"Registration No."_s), text("website", u"Website"_s),
        text("principalName", u"Principal Name"_s), text("city", u"City"_s), pick("state", u"State"_s, kStates),
        pick("country", u"Country"_s, kCountries, "India")},
       {}});
  // None of these selects has a default, so with no stored value they start as "" and are saved as
  // "" if left untouched.
  f.sections.push_back(
      {u"Localization"_s,
       {pick("timezone", u"Timezone"_s,
             {u"Asia/Kolkata (UTC +05:30)"_s, u"Asia/Dubai (UTC +04:00)"_s, u"Asia/Singapore (UTC +08:00)"_s}),
        pick("dateFormat", u"Date Format"_s, {u"DD-MM-YYYY"_s, u"MM-DD-YYYY"_s, u"YYYY-MM-DD"_s, u"DD MMM YYYY"_s}),
        pick("language", u"Language"_s, {u"English"_s, u"Hindi"_s, u"Marathi"_s, u"Tamil"_s}),
        pick("currency", u"Currency"_s, {u"Indian Rupee (₹)"_s, u"US Dollar ($)"_s, u"UAE Dirham (د.إ)"_s}),
        pick("numberFormat", u"Number Format"_s, {u"1,23,456.78"_s, u"123,456.78"_s, u"123456.78"_s}),
        pick("timeFormat", u"Time Format"_s, {u"12-Hour (02:30 PM)"_s, u"24-Hour (14:30)"_s})},
       {}});
  // One field holding an array of day names. Sunday can be chosen but is not in the default, so a
  // new document starts with six days. Clearing them all is refused on saving, because the check
  // wants an array with at least one entry.
  SettingField days{.key = u"workingDays"_s,
                    .label = u"Working Days"_s,
                    .type = u"multiselect"_s,
                    .choices = {u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s},
                    .defaultValue = strings({u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s})};
  // passingMarks is a text field with the string "33" as default; the check reads it as a number
  // and accepts 0 and 100 themselves. classTiming passes std::nullopt only to reach the hint
  // parameter behind the default.
  f.sections.push_back(
      {u"Academic Configuration"_s,
       {pick("academicYear", u"Current Academic Year"_s, {u"2025 - 2026"_s, u"2024 - 2025"_s}),
        pick("sessionStartsIn", u"Session Starts In"_s, {u"January"_s, u"April"_s, u"June"_s, u"July"_s}),
        pick("terms", u"Number of Terms"_s, {u"2 Terms"_s, u"3 Terms"_s, u"4 Terms"_s}),
        pick("weekStartsOn", u"Week Starts On"_s, {u"Monday"_s, u"Sunday"_s}),
        text("classTiming", u"Default Class Timing"_s, std::nullopt, u"e.g. 08:00 – 14:30"_s),
        text("passingMarks", u"Passing Marks (%)"_s, "33"), days,
        pick("attendanceType", u"Attendance Type"_s, {u"Daily"_s, u"Period-wise"_s}),
        pick("resultFormat", u"Result Format"_s, {u"Percentage"_s, u"Grade"_s})},
       {}});
  // The limit is 512 × 1024 bytes. fileNameKey points at the logoName field in the section below,
  // and the two names must stay equal.
  SettingField logo{.key = u"logoUrl"_s, .label = u"School Logo"_s, .type = u"logo"_s,
                    .fileNameKey = u"logoName"_s, .allowUrl = false, .maxBytes = 524288};
  // The hidden logoName field has to be in the form, because only keys with a field are converted
  // and merged; without it the file name would be dropped on saving.
  f.sections.push_back(
      {u"Branding & Documents"_s,
       {logo, SettingField{.key = u"logoName"_s, .label = u"Logo file"_s, .type = u"hidden"_s},
        colour("primaryColor", u"Primary Theme Color"_s), colour("secondaryColor", u"Secondary Color"_s),
        pick("letterhead", u"Letterhead Template"_s, {u"Default Letterhead"_s, u"Minimal"_s, u"Formal Crest"_s}),
        pick("idCard", u"ID Card Template"_s, {u"Default ID Card"_s, u"Vertical"_s, u"Landscape"_s}),
        pick("certificate", u"Certificate Template"_s, {u"Academic Certificate"_s, u"Merit"_s, u"Participation"_s}),
        check("showOnDocs", u"Show logo on documents"_s)},
       {}});
  return f;
}

// All four amounts default to the string "0", which applies only while a key is missing. An amount
// that was cleared and saved is stored as "" and opens blank again, not as 0.
SettingsForm admission() {
  SettingsForm f{u"/setup/admission"_s, u"admission_settings"_s, SettingsScope::school, u"Admission Settings"_s,
                 u"The fees an admission raises."_s, {}};
  f.sections.push_back({u"Admission Fee"_s,
                        {text("fee", u"Admission fee (₹)"_s, "0")},
                        u"Invoiced to the student when they are admitted. Leave at 0 to raise nothing."_s});
  f.sections.push_back({u"Before admission"_s,
                        {text("formFee", u"Application form fee (₹)"_s, "0"),
                         text("registrationFee", u"Registration fee (₹)"_s, "0"),
                         text("seatFee", u"Seat confirmation (₹)"_s, "0")},
                        u"Offered when collecting a payment against an enquiry. Admission numbers are set in Setup → "
                        u"Numbering."_s});
  return f;
}

SettingsForm frontDesk() {
  SettingsForm f{u"/setup/front-office/settings"_s, u"front_office_config"_s, SettingsScope::school,
                 u"Front Desk Settings"_s, u"How the front desk logs visitors, enquiries and complaints."_s, {}};
  SettingSection s{u"Front Desk Settings"_s, {}, {}};
  // Each name serves as label and as stored member, as in "deskSettings>Visitor Pass Required".
  // Rewording one therefore starts a new setting at its default of true, and the old member stays
  // in the document, since the merge removes nothing.
  for (const char *name : {"Visitor Pass Required", "Follow-up Reminder", "Auto Complaint ID",
                           "Enable Walk-in Enquiry Form"})
    s.fields.push_back(check(("deskSettings>" + std::string(name)).c_str(), QString::fromLatin1(name), true));
  // Its key has no prefix, so it is stored beside deskSettings and not inside it.
  s.fields.push_back(pick("followUpIn", u"Default Follow-up In"_s,
                          {u"1 day"_s, u"2 days"_s, u"3 days"_s, u"5 days"_s, u"1 week"_s}, "3 days"));
  f.sections.push_back(s);
  return f;
}

// The printed fields and their order have no field here, so a save leaves those members of the
// document as they were read. Adding a field for such a member would make each save write it.
SettingsForm idCards() {
  SettingsForm f{u"/setup/id-cards"_s, u"id_card_template"_s, SettingsScope::school, u"ID Card Templates"_s,
                 u"The card design. Which fields print, and in what order, is set on the web."_s, {}};
  f.sections.push_back(
      {u"Design"_s,
       {pick("theme", u"Theme"_s,
             {u"modern"_s, u"curve"_s, u"corner"_s, u"classic"_s, u"wave"_s, u"band"_s, u"minimal"_s}, "modern"),
        pick("accent", u"Colour"_s,
             {u"brand"_s, u"blue"_s, u"green"_s, u"amber"_s, u"red"_s, u"teal"_s, u"custom"_s}, "brand"),
        colour("customHex", u"Custom colour"_s, "#6C4BFF")},
       {}});
  f.sections.push_back(
      {u"Card"_s,
       {pick("orientation", u"Orientation"_s, {u"Portrait"_s, u"Landscape"_s}, "Portrait"),
        pick("cardSize", u"Card size"_s,
             {u"CR80 (Standard) 85.6 x 54 mm"_s, u"CR79 84 x 52 mm"_s, u"A7 105 x 74 mm"_s},
             "CR80 (Standard) 85.6 x 54 mm")},
       {}});
  return f;
}

// The prefixes give the document its shape: header, footer and page are objects, with margins one
// level deeper inside page, while enabled sits at the top. Missing objects are created by the
// merge on the first save.
SettingsForm print() {
  SettingsForm f{u"/setup/print"_s, u"print_header_footer"_s, SettingsScope::school, u"Print Header / Footer"_s,
                 u"The letterhead on every printed page."_s, {}};
  // Shared by the logo position and the footer alignment, so a choice added here shows up in both.
  const QStringList align{u"Left"_s, u"Center"_s, u"Right"_s};
  f.sections.push_back({u"Letterhead"_s, {check("enabled", u"Print the letterhead"_s, true)}, {}});
  // Unlike the logo of the general form, this one allows a URL, names no file name field and takes
  // up to 2 × 1024 × 1024 bytes.
  SettingField logo{.key = u"header>logoUrl"_s, .label = u"Logo"_s, .type = u"logo"_s, .allowUrl = true,
                    .maxBytes = 2097152};
  // Four of the six kinds are chosen at first; ID Cards and Admit Cards have to be added by the
  // user.
  SettingField docs{.key = u"header>docs"_s,
                    .label = u"Applies to"_s,
                    .type = u"multiselect"_s,
                    .choices = {u"Report Cards"_s, u"Fee Receipts"_s, u"Certificates"_s, u"Letters"_s, u"ID Cards"_s,
                                u"Admit Cards"_s},
                    .defaultValue = strings({u"Report Cards"_s, u"Fee Receipts"_s, u"Certificates"_s, u"Letters"_s})};
  // The key "header>schoolName" is not "schoolName", so settingsStartValues does not fill in the
  // caller's school name here; without a stored value the field starts empty.
  f.sections.push_back(
      {u"Header"_s,
       {check("header>showLogo", u"Show logo"_s, true), logo, text("header>logoLabel", u"Logo text (when no image)"_s),
        pick("header>logoPos", u"Logo position"_s, align, "Left"),
        pick("header>headerLayout", u"Layout"_s, {u"Standard"_s, u"Compact"_s, u"Centered"_s, u"Minimal"_s},
             "Standard"),
        check("header>showName", u"Show school name"_s, true), text("header>schoolName", u"School name"_s),
        text("header>tagline", u"Tagline"_s), text("header>addressLine", u"Address line"_s),
        text("header>contactLine", u"Contact line"_s), check("header>separator", u"Separator line"_s, true),
        pick("header>lineStyle", u"Line style"_s, {u"Solid"_s, u"Dashed"_s, u"Double"_s}, "Solid"),
        colour("header>lineColor", u"Line colour"_s, "#0054F8"), docs},
       {}});
  f.sections.push_back(
      {u"Footer"_s,
       {text("footer>footerText", u"Footer text"_s, "This is a computer-generated document."),
        check("footer>showPageNumber", u"Page number"_s, true),
        pick("footer>pageFormat", u"Page number format"_s, {u"Page X of Y"_s, u"Page X"_s, u"X / Y"_s, u"- X -"_s},
             "Page X of Y"),
        check("footer>showSignatory", u"Signatory"_s, true),
        text("footer>signatoryLabel", u"Signatory label"_s, "Authorised Signatory"),
        check("footer>showSeal", u"Seal note"_s, true), text("footer>sealNote", u"Seal text"_s, "For school use only"),
        check("footer>contactRepeat", u"Repeat contact line"_s),
        pick("footer>footerAlign", u"Footer alignment"_s, align, "Center")},
       {}});
  // The margins are the only fields in this table made with number(), so they are stored as
  // numbers, and typed text that is no number stops the save with a FormProblem before the
  // document is read or written.
  f.sections.push_back(
      {u"Page"_s,
       {pick("page>paperSize", u"Paper size"_s, {u"A4"_s, u"A5"_s, u"Letter"_s, u"Legal"_s}, "A4"),
        pick("page>orientation", u"Orientation"_s, {u"Portrait"_s, u"Landscape"_s}, "Portrait"),
        number("page>margins>top", u"Top margin (mm)"_s, 15),
        number("page>margins>bottom", u"Bottom margin (mm)"_s, 15),
        number("page>margins>left", u"Left margin (mm)"_s, 15),
        number("page>margins>right", u"Right margin (mm)"_s, 15),
        pick("page>colorMode", u"Colour mode"_s, {u"Color"_s, u"Grayscale"_s, u"Black & White"_s}, "Color")},
       {}});
  return f;
}

} // namespace

// Built once, on the first call, and kept until the program ends, so references to the table and
// pointers from settingsFormFor stay valid.
const std::map<QString, SettingsForm> &settingsForms() {
  static const std::map<QString, SettingsForm> table = [] {
    std::map<QString, SettingsForm> t;
    t.emplace(u"/setup/library/rules"_s, libraryRules());
    // The one entry filed under role and address, although its href is "/settings". Another role
    // asking for "/settings" finds neither key and gets null. Elsewhere the key repeats the form's
    // href, and the two must agree. With emplace a key used twice keeps its first form and drops
    // the second silently.
    t.emplace(u"parent/settings"_s, parentSettings());
    t.emplace(u"/setup/general"_s, general());
    t.emplace(u"/setup/admission"_s, admission());
    t.emplace(u"/setup/front-office/settings"_s, frontDesk());
    t.emplace(u"/setup/id-cards"_s, idCards());
    t.emplace(u"/setup/print"_s, print());
    return t;
  }();
  return table;
}

} // namespace kavrel
