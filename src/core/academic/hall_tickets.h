#pragma once
// What a hall ticket (admit card) says: its identity block, instructions, date and time texts,
// the on-screen tile lines, and one student's tickets found by admission number.
#include "core/values/json.h"

#include <QList>
#include <QPair>
#include <vector>

namespace kavrel::academic {

// A ticket value as text; missing, null and the text "null" read as empty.
QString ticketText(const Json &ticket, const char *key);

// The eight (label, value) lines of the identity block, in order.
QList<QPair<QString, QString>> ticketIdentity(const Json &ticket);
// The instruction lines with any typed numbering taken off; the six built-in lines when none.
QStringList ticketInstructions(const Json &ticket);
// "05 MAR 2025", or "—".
QString ticketDate(const Json &value);
// "01:05 PM", or "—".
QString ticketTime(const Json &value);

// The tickets whose admission number is exactly `admissionNo`.
std::vector<Json> hallTicketsFor(const std::vector<Json> &tickets, const QString &admissionNo);

// The tile's grey line: "Roll 7 · Reg A-1 · Class 5", parts left out when empty or "null".
QString ticketTileFacts(const Json &ticket);
// One tile line per paper: "Maths — 05 MAR 2025, 09:30 AM".
QStringList ticketTilePapers(const Json &ticket);

// The date-sheet row of one paper: subject, date, time, reporting time, centre code, centre.
QStringList ticketPaperRow(const Json &paper, const Json &ticket, const QString &schoolName);
QStringList ticketPaperColumns();

// Millimetres of the gap between two tickets as points.
double ticketGapPoints(double millimetres);

} // namespace kavrel::academic
