#pragma once

namespace kavrel::materials {

// The teacher's "/lesson-plans" and "/resources".
void registerMaterialScreens();

} // namespace kavrel::materials
