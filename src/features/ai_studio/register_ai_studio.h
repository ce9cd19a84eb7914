#pragma once

namespace kavrel::ai_studio {

// The teacher's routes of the AI studio, its tools and My Notes.
void registerAiStudioScreens();

} // namespace kavrel::ai_studio
