#include "screens/front/main_menu.h"

void HelloWorld::build() { addImage("main_bg.png", {384, 512}); }
