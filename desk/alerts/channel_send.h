#pragma once
// One event to one channel, one attempt: the webhook signed and posted, or
// the e-mail sent, and what came of it.  The delivery worker and "channel
// test" both send through here.

#include <QString>

#include "alerts/alert_event.h"
#include "alerts/alert_input.h"
#include "alerts/alert_transport.h"
#include "store/sql_alert_store.h"

namespace pralix::desk {

struct SendOutcome {
  enum class Kind { Delivered, Failed, ChannelGone };
  Kind kind = Kind::Failed;
  QString error;  // empty when delivered

  bool delivered() const { return kind == Kind::Delivered; }
};

struct SendContext {
  QString publicUrl;   // serve --public-url; empty when not known
  DeskAddresses desk;  // where the desk itself answers
  qint64 nowMs = 0;
};

// webhookId: the webhook-id, the same on every attempt of the event; the
// e-mail's Message-ID is made from it and the channel's id.
SendOutcome SendToChannel(const AlertChannel& channel, const AlertEvent& event, const QString& webhookId,
                          const SendContext& context, AlertTransport& transport);

// What an HTTP answer comes to: 2xx delivered, 410 the channel is gone,
// anything else (a redirect too: it is not followed) a failure to retry.
SendOutcome OutcomeOfAnswer(const WebhookAnswer& answer);

}  // namespace pralix::desk
