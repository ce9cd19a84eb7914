#pragma once
// The admissions office's screens, the family's portfolio and live classes and the AI lab, in
// their roles' route tables.
class QWidget;
class QString;

namespace kavrel::admissions_records {

// The screen of a module of this group for a route-table role, or null for any other pair.
QWidget *buildModuleScreen(const QString &role, const QString &href);
void registerAdmissionsRecordScreens();

} // namespace kavrel::admissions_records
