#pragma once
// The family's portfolio page in the parent's route table.
namespace kavrel::admissions_records {

void registerAdmissionsRecordScreens();

} // namespace kavrel::admissions_records
