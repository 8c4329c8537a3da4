// Displays that paint their own backdrop.  A display's text changes on
// every frame of the live stream; a label without a background of its own
// makes Qt repaint whatever lies behind it (its group box, the tab page)
// each time.  Once a display has been painted, what lies behind it is
// taken as one colour, and from then on the display fills itself with it
// and is opaque to Qt, so that only the display repaints.  The picture
// stays the same pixel for pixel.
#pragma once

class QLabel;

// Gives `display` its own backdrop as above.  A display whose surroundings
// are not one colour (a gradient, the edge of a frame) stays as it was.
// The colour is taken anew after the display moves or is resized, or its
// style, palette or state changes.
void KeepOwnBackdrop(QLabel *display);
