// The shared registry code loads its strings through its library's instance handle. The
// tool is no library and loads none of its own strings through it.
#include "linvhost/types.h"

HINSTANCE gHInstance = nullptr;
