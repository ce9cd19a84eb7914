#pragma once
// The grading set-up route and the template previews of the document lists.
namespace kavrel::grading {

void registerGradingScreens();

} // namespace kavrel::grading
