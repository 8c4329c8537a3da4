// The link's listeners for a program of the link alone (the ThreadSanitizer
// build of the reader's tests): the program's own table is app/'s, which
// such a program does not link.  Nobody listens.
#include "link/frame.h"

const LinkListenerTable LinkListeners = {};
