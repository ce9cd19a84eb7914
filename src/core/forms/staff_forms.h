#pragma once
// The staff add and edit forms: their rules, prefills and the choice lists they share.
#include "core/forms/entity_form.h"

#include <QStringList>
#include <optional>

namespace kavrel {

namespace staff_choices {
extern const QStringList genders;
extern const QStringList bloodGroups;
extern const QStringList roles;
extern const QStringList employmentTypes;
extern const QStringList shifts;
extern const QStringList categories;
extern const QStringList permissionProfiles;
extern const QStringList permissions;
extern const QStringList documentKinds;
} // namespace staff_choices

// The first problem of the add form's further checks, or nothing.
std::optional<QString> staffAddError(const FormValues &values);
Json staffAccessPayrollPrefill(const Json &profile);
// The access and payroll entries of the profile; raises FormProblem for a bad basic salary.
Json staffAccessPayrollProfile(const Json &storedProfile, const FormValues &values);
Json staffEditPrefill(const Json &record);

// Profile parts both forms build the same way.
Json staffWorkExperience(const Json &rows);
Json staffDocuments(const Json &value);
QStringList staffSections(const Json &value); // "Section " taken off once

} // namespace kavrel
