// Test hook of the registry file's reader: lets tests compare the quicker reader of the
// lines the registry's own writer produces with the general parser.
#pragma once

namespace linvhost::regfile {

// On (the default): lines of the common shape are read by the quicker reader and the
// others by the general parser; off: every line by the general parser.
void UseCommonLineReader(bool on);

} // namespace linvhost::regfile
