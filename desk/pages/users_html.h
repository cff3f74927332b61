#pragma once
// The /users page's content: the form that adds a person (the roles and
// dealers the viewer may give), the people with what may be done to each,
// and the API tokens.  Built from what was read, so it is tested without a
// database.  Ids: add-person, new-name, new-role, new-dealer, add, people,
// add-token, token-name, token-dealer, tokens; each person's row carries
// data-name and its buttons the classes disable, enable, reset, remove and
// set-role.

#include <QString>

#include "auth/people_management.h"
#include "http/page_handler.h"

namespace pralix::desk {

inline constexpr char kUsersPath[] = "/users";
inline constexpr char kUsersTitle[] = "Korisnici / People";

struct UsersView {
  PeopleView data;
  QString noticeHtml;
  QString errorHtml;
};

QString UsersPageMain(const UsersView& view, const Viewer& viewer);

}  // namespace pralix::desk
