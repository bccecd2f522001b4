/*
 * Fills the chooser with one background picture centred at (384, 512).
 */
#include "screens/chooser/level_screen.h"

void level_screen::build() { addImage("level_Background.png", {384, 512}); }
