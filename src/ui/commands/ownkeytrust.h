#pragma once

#include "cryptcore.h"

class CommandHost;

// After an import that brought secret keys: asks of each one the keyring does not yet trust as
// the user's own whether it is, and gives those confirmed ultimate owner trust, as GnuPG gives a
// key made in the keyring. A restored back-up is then the user's key again, not a stranger's.
void offerOwnKeyTrust(CommandHost &host, const velmora::ImportResult &result);
