#pragma once
// Texts of a report card and of an issue run, and the terms offered to families.
#include "core/academic/report_cards.h"

#include <optional>

namespace kavrel::academic {

// "3 report cards · RC-1 – RC-3", with " (n new, r already issued — stored copy)" after reprints.
QString issueSummary(const ReportCardIssue &issue);

// Distinct terms: Term 1, Term 2, Term 3, Annual, then the others as plain text.
QStringList releasedTerms(const Json &entries);
// The wanted term when released, else the latest one.
std::optional<QString> cardTermFor(const QStringList &terms, const QString &wanted);

QString cardFigure(std::optional<double> value); // 85.0 -> "85", 72.456 -> "72.46", nothing -> "—"
QString cardPct(std::optional<double> value);
std::optional<QString> cardRank(const ReportCard &card);
std::optional<QString> cardAttendance(const ReportCard &card);
// Why a result is a fail: "Below the pass mark in " and the subjects, or "Result incomplete"
// when no subject is named.
QString belowPassText(const QStringList &failedIn);
// The subjects a row names in its "failed_in" list, in order.
QStringList failedInOf(const Json &row);
// A card whose result is "Fail": its reason, from the subject rows that did not pass.
std::optional<QString> cardFailReason(const ReportCard &card);
QStringList reportCardSummaryColumns();
QStringList reportCardSummaryRow(const ReportCard &card);

} // namespace kavrel::academic
