#pragma once
// The csrf token a posted form carries in its field, read the one way for
// every form the desk checks: the pages' forms behind the gate, the login
// form and the second factor's code form.

#include <QByteArray>

#include "http/http_exchange.h"

namespace pralix::desk {

// The form's "csrf" field, urlencoded or multipart alike; empty when the
// form has none or cannot be read.
QByteArray PostedFormToken(const HttpRequest& request);

}  // namespace pralix::desk
