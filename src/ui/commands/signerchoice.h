#pragma once

#include <QString>

class CommandHost;

// The secret key to sign with: the highlighted one, the only one or the user's choice; empty
// when there is none or the user cancelled (a missing key has been said in a box).
QString chooseSigner(CommandHost &host);
