// Showing a selection on the radio groups of BASIC_PAGE.
#pragma once

// Sets the `count` buttons from `firstButton` on (consecutive control ids
// on BASIC_PAGE, numbers 1 to count) in ascending order: the button of
// number `chosen` to 1, every other to 0.  A `chosen` outside 1 to count
// leaves all of them as they are.
void ShowSelection(int firstButton, int count, unsigned chosen);
