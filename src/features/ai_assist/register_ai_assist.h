#pragma once
// The AI chat in the teachers', students' and parents' route tables and behind every "AI"
// button, and the online-class screens of teachers and principals.
namespace kavrel::ai_assist {

void registerAiAssistScreens();

} // namespace kavrel::ai_assist
