#pragma once
// The users and tokens as "user list" and "token list" show them: one line
// each for people, JSON for programs.
// Users: [{"name":…,"role":…,"dealer":code or null,"disabled":bool,"totp":bool}, …]

#include <QByteArray>
#include <QString>
#include <vector>

#include "store/account_store.h"

namespace pralix::desk {

// "NAME  CREATED  ROLE[ DEALER][  disabled][  totp]".
QString UsersTable(const std::vector<UserEntry>& users);
QByteArray UsersJson(const std::vector<UserEntry>& users);
// "NAME  created CREATED  last used WHEN|never[  dealer CODE]".
QString TokensTable(const std::vector<TokenEntry>& tokens);

}  // namespace pralix::desk
