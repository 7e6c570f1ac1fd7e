// What the toolkit's accessibility layer does wrong when an assistive client
// (a screen reader, a test tool) reads the program or acts in it, done right.
#pragma once

// From now on:
// - an assistive client's action on a row of a closed menu activates the row
//   once the client's request is answered, as the row's accelerator would,
//   instead of the toolkit's selecting it in the closed menu; rows of open
//   menus and rows that open submenus keep the toolkit's action;
// - a radio button's relations read for the first time (or after its group
//   changed) are built anew without a complaint of the toolkit.
// Called once the toolkit is up; later calls do nothing.
void AnswerAssistiveClientsCleanly();
