#pragma once
// A part of /account that another feature brings (the second factor's
// set-up): the page shows each section's HTML below the password's form,
// in the order given.  A section's forms post to paths the feature
// registers itself, each with the csrf field (pages/form_fields.h), and
// lead back to /account when done.

#include <QString>

#include "http/http_exchange.h"
#include "http/page_handler.h"

namespace pralix::desk {

class AccountSection {
 public:
  virtual ~AccountSection() = default;
  // HTML, every value escaped (pages/html_text.h).  May throw StoreFailure.
  virtual QString html(const HttpRequest& request, const Viewer& viewer) = 0;
};

}  // namespace pralix::desk
