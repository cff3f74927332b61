#pragma once
// The second factor at the server's command line: "user totp NAME" gives a
// person who has none a new one, "user totp-reset NAME" removes theirs (a
// lost phone), and "user add NAME ... --totp" sets it up with the person.
// The otpauth URI is printed once, on standard output; the person's app
// reads it (or its QR code on /account).  Exit status 0 done; 1 refused (no
// such person, a factor there already or none to remove) or the database
// failed; 2 a usage error.

#include "auth/random_source.h"
#include "cli/command_row.h"
#include "store/account_store.h"

namespace pralix::desk {

CommandTable SecondFactorCommands();

// A new second factor for name, stored without a confirming code (the
// person has none to type yet) and its URI printed on out.  For "user add
// --totp" once the person is added.  Throws StoreFailure.
int SetUpSecondFactor(AccountStore& store, const QString& name, Console console, RandomSource& random);

}  // namespace pralix::desk
