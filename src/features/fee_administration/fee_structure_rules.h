#pragma once
// What the fee structure screen's tabs show and send, as plain functions: the tile texts,
// the form checks and bodies, the month choices of a fee run and the run bodies.
#include "core/values/json.h"
#include "core/values/kv_rules.h"

#include <QDate>
#include <optional>
#include <vector>

namespace kavrel::fees_extra {

// A year, class or section as the pickers offer it.
struct RefEntry {
  QString id;
  QString label;
  QString classId;
  bool current = false;
  QString start;
  QString end;
};

struct FeeSetup {
  std::vector<Json> components;
  std::vector<Json> structures;
  std::vector<Json> concessions;
  std::vector<RefEntry> years;
  std::vector<RefEntry> classes;
  std::vector<RefEntry> sections;
  std::vector<Json> activeComponents() const;
};

std::vector<RefEntry> yearEntries(const std::vector<Json> &rows);
std::vector<RefEntry> classEntries(const std::vector<Json> &rows);
std::vector<RefEntry> sectionEntries(const std::vector<Json> &rows, const std::vector<RefEntry> &classes);
// "Any" for no id, the entry's label, or "—" when no entry has it.
QString refLabel(const std::vector<RefEntry> &entries, const Json &id);
QString firstCurrentYear(const std::vector<RefEntry> &years);

QString componentCodeLine(const Json &c);
QString componentTaxLine(const Json &c);
QString structureName(const Json &s, const FeeSetup &d);
QString structureScopeLine(const Json &s, const FeeSetup &d);
QString structureTermsLine(const Json &s);
QString concessionKindLine(const Json &c);
QString concessionValueLine(const Json &c);
QString concessionScopeLine(const Json &c, const FeeSetup &d);
// "Name · 10%" or "Name · ₹500", as the award picker offers a type.
QString concessionChoiceLabel(const Json &c);

const std::vector<Choice> &frequencyChoices();
const std::vector<Choice> &lateFeeChoices();
const std::vector<Choice> &concessionKindChoices();

// A form's first problem, or the body to send.
struct FormResult {
  std::optional<QString> problem;
  Json body;
};
struct ComponentInput {
  QString name, code, group;
  bool taxable = false;
  QString rate, hsn;
  bool refundable = false;
};
FormResult componentBody(const ComponentInput &in);
struct StructureInput {
  QString component, year, klass, section;
  QString frequency = u"MONTHLY"_s;
  QString amount, dueDay;
  QString lateType = u"none"_s;
  QString lateValue, cap, grace = u"0"_s;
};
FormResult structureBody(const StructureInput &in);
struct ConcessionInput {
  QString name, code;
  QString kind = u"discount"_s;
  QString valueType = u"percent"_s;
  QString value, cap, component;
  bool approval = true;
};
FormResult concessionBody(const ConcessionInput &in);

// "The whole session at once", then the months of the chosen year (at most 39).
std::vector<Choice> monthChoices(const std::vector<RefEntry> &years, const QString &yearId, QDate today);

struct RunChoice {
  QString year, klass, section, period, due;
  bool operator==(const RunChoice &) const = default;
};
Json runBody(const RunChoice &c, bool dryRun);

} // namespace kavrel::fees_extra
