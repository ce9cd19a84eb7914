#pragma once
// What the academic list screen works out from a list configuration and plain values: the
// list path with the chosen scopes, the search, a row card's texts, the option lists, the form
// checks and the bodies it sends.
#include "core/academic/academic_lists.h"
#include "core/values/json.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

namespace kavrel::academics {

struct AcademicOption {
  QString id;
  QString label;
};
using AcademicOptions = std::vector<AcademicOption>;
// Scope key -> chosen id, in the order the keys were first chosen.
using ScopeSelections = QList<QPair<QString, QString>>;

QString scopeValue(const ScopeSelections &s, const QString &key);
void setScope(ScopeSelections &s, const QString &key, const QString &id); // empty id removes

// The list path with the selections appended as query pairs.
QString scopedListPath(const QString &listPath, const ScopeSelections &s);
// Rows whose values, joined by spaces, hold the trimmed search text (any case).
bool rowMatchesSearch(const Json &row, const QString &search);

// The text of one column of a row; "—" when there is nothing to show.
QString columnText(const QString &key, const Json &row, const QMap<QString, QString> &yearLabels);
struct RowCardText {
  QString title;
  QString details;    // empty: no detail line
  QStringList parts;  // the details one by one, for a narrow card
};
RowCardText rowCardText(const AcademicListConfig &c, const Json &row, const QMap<QString, QString> &yearLabels);

// The option list of a source from its read's reply.
AcademicOptions optionsFrom(OptionSource source, const Json &reply);
// The read of a source, or empty for none and for the class years.
QString optionPath(OptionSource source);
QString classYearsPath(const QString &classId, const QString &yearId);
bool usesSource(const AcademicListConfig &c, OptionSource source);

// A number field's text as sent: a whole number, else a decimal, else the text.
Json numberValue(const QString &text);
// The message of a text-like or select field, or nothing. `text` is the typed text (a select's
// chosen id); `check` is the cross-field message for the key, if any.
std::optional<QString> fieldMessage(const AcademicField &f, const QString &text, const std::optional<QString> &check);

// The submitted body from the stored values (texts for text-like fields), in field order.
Json submittedBody(const QList<AcademicField> &fields, const Json &values, bool editing);
// Values without the local keys, then the configuration's prepare.
Json outgoingBody(const AcademicListConfig &c, const Json &values);
// A create body: the outgoing body with the selections whose keys are not fields.
Json createBody(const AcademicListConfig &c, const Json &submitted, const ScopeSelections &s);
// The queued label of a new row.
QString queuedLabel(const AcademicListConfig &c, const Json &submitted);
// The date part of a stored date value.
QString dateOnly(const QString &text);

inline const QString queuedSentence = QStringLiteral("No signal — queued, it will send itself.");

} // namespace kavrel::academics
