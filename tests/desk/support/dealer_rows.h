#pragma once
// Dealers, their printers and the roles of people and tokens written
// straight into a desk database, as the desk's own commands leave them:
// a dealer's row, printer_dealers with the printer's printers.dealer beside
// it, a user's role and dealer, a token's dealer.  For the tests of what
// each scope reads, which must not wait on the commands that write these.
// Each call throws StoreFailure when the database failed.

#include <QString>

#include "records/access_scope.h"

namespace pralix::desk::test {

void AddDealerRow(const QString& databaseUrl, const QString& code, const QString& name);
// The printer (seen or not yet) assigned to dealer, by hand.
void AssignPrinterRow(const QString& databaseUrl, const QString& ibfm, const QString& dealer);
// The user's role and dealer (empty for an admin's none).
void SetUserScope(const QString& databaseUrl, const QString& user, const AccessScope& scope);
// The token's dealer; empty: none, an admin's token.
void SetTokenDealer(const QString& databaseUrl, const QString& token, const QString& dealer);

}  // namespace pralix::desk::test
