// The rows of a list box read without the blanks before their text: blanks
// that indent a row or set it off on the screen are no words of it.
#pragma once

class wxListBox;

// From now on an assistive client reads each row of `list` (a list box whose
// rows are text) without the blanks its text starts with, as the row's name
// and as its text. The list shows its rows as they are.
void ReadRowsWithoutLeadingBlanks(wxListBox* list);
