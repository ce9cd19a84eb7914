#pragma once

namespace kavrel::reports_ui {

// The report page for every built-in report the office opens that no screen of its own claims,
// the server's report categories of the hub and the platform administrator's reports.
void registerReportScreens();

} // namespace kavrel::reports_ui
