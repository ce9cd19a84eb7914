#pragma once
// Puts the sign-in screen and the school picker under the root's signed-out and
// choose-a-school stages. The host calls this once before the root is built.
namespace kavrel::auth {

void registerAuthScreens();

} // namespace kavrel::auth
