// Menu rows chosen through an assistive client's action.
#pragma once

// From now on, an assistive client's action on a row of a closed menu
// activates the row once the client's request is answered, as the row's
// accelerator would, instead of the toolkit's selecting it in the closed menu
// and running its command inside the request; rows of open menus and rows
// that open submenus keep the toolkit's action. Called once the toolkit is up;
// later calls do nothing.
void ChooseClosedMenuRowsDirectly();
