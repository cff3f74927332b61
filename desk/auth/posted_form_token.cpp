/*
 * Reads the posted form's csrf field according to its Content-Type; a missing header is passed on
 * as empty, and a form that cannot be read gives an empty token.
 */
#include "auth/posted_form_token.h"

#include "auth/cookies.h"
#include "http/page_handler.h"
#include "records/posted_form.h"

namespace pralix::desk {

QByteArray PostedFormToken(const HttpRequest& request) {
  const std::optional<PostedForm> form =
      ReadPostedForm(HeaderValue(request, "Content-Type").value_or(QByteArray()), request.body);
  return form ? form->text(QLatin1String(kCsrfField)).toUtf8() : QByteArray();
}

}  // namespace pralix::desk
