#pragma once
// What goes on each printed identity card: one record per student or employee, built once
// when the printing screen has loaded, the validity and birth dates as printed, the school's
// address line, and which records the filters leave visible.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/id_cards/id_card_view.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::id_cards {

enum class CardPopulation { student, employee };

using TextPairs = QList<QPair<QString, QString>>;

struct IdCardPerson {
  QString id;
  QString name;
  TextPairs details; // searched by the filters, exported as CSV columns
  QMap<QString, QString> fields;
  std::optional<QString> sectionId;
  QString department;
  QString designation;
  QString emergencyName, emergencyRelation, emergencyPhone;
  QString email;
  TextPairs backLines;
};

// "31 Mar " and the end year of the current academic year (else the first); without a year
// that names two numbers, the 31 March still ahead of `today`.
QString idCardValidTill(const std::vector<Json> &academicYears, QDate today);
// dd/MM/yyyy when the stored date reads as one; else the fallback, else "—".
QString idCardDob(const std::optional<QString> &dateOfBirth, const QString &fallback);
// "student@" or "staff@", the slug's letters and digits ("school" when none) and a fixed ending.
QString placeholderEmail(CardPopulation population, const QString &slug);
// City and state, then the address, that pair and the pincode, joined by ", " (blanks left out).
QString schoolAddressOf(const Json &general);
// Section id → "<class name> <section name>", trimmed.
QMap<QString, QString> sectionLabels(const std::vector<Json> &classes, const std::vector<Json> &sections);

IdCardPerson studentCard(const StudentRecord &s, const QMap<QString, QString> &sectionLabels, const QString &validTill,
                         const QString &slug);
IdCardPerson staffCard(const StaffRecord &s, const QString &validTill, const QString &slug);

// The option list, then each record's trimmed value, without repeats or blanks, first seen first.
QStringList choicesWith(const QStringList &options, const QStringList &values);

// Everything the cards share: the school, the general document, the population.
struct CardSetting {
  CardPopulation population = CardPopulation::student;
  QString school;       // the membership's school name, "School" without one
  Json general = Json::object();
};
// One person's card data; without a person, the emergency texts are "—" and the back is bare.
IdCardData cardDataOf(const CardSetting &setting, const IdCardPerson *person);
// The design thumbnails' sample person.
IdCardData sampleCardData(const CardSetting &setting);

inline const QStringList &employeeScopes() {
  static const QStringList scopes{u"All"_s, u"Department Wise"_s, u"Designation Wise"_s, u"Particular Employee"_s};
  return scopes;
}

struct CardFilter {
  CardPopulation population = CardPopulation::student;
  QSet<QString> picked;
  std::optional<QString> sectionId;
  QString scope = u"All"_s;
  std::optional<QString> department, designation;
  QStringList departments, designations;
  QString query;
};
bool cardVisible(const IdCardPerson &card, const CardFilter &filter);
// Lower-cased name, a space and the detail values joined by spaces.
QString searchTextOf(const IdCardPerson &card);

} // namespace kavrel::id_cards
