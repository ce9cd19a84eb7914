#pragma once
namespace kavrel::records {
// The stock screens' addresses in the principal's route table. Record modules, consoles and
// document lists are reached through the module builder.
void registerRecordScreens();
} // namespace kavrel::records
