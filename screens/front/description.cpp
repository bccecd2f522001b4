#include "screens/front/description.h"

void Description_screen::build() { addImage("main_bg.png", {384, 512}); }
