#include "store/alert_delivery_migration.h"

namespace pralix::desk {

// A delivery is written in the same transaction as its event, for every
// channel whose rules hear it; a desk claims it with a lease (lease_owner,
// lease_until) and marks it delivered only after the receiver's answer, so
// a desk killed in between leaves it to be claimed again: at least once.
// state: 'pending', 'delivered' or 'given-up'; queued_at starts the 24 h
// after which a delivery that keeps failing is given up.
Migration AlertChannelsRulesAndDeliveries() {
  return {9, "alert channels, rules and deliveries", {
      QStringLiteral(
          "CREATE TABLE alert_channels ("
          " id {id},"
          " name TEXT {bytewise} NOT NULL UNIQUE,"
          " kind TEXT NOT NULL,"
          " dealer TEXT {bytewise} REFERENCES dealers (code),"
          " settings TEXT NOT NULL,"
          " secret TEXT,"
          " created_at {int64} NOT NULL,"
          " disabled_at {int64},"
          " disabled_reason TEXT,"
          " last_delivery_at {int64},"
          " last_error TEXT)"),
      QStringLiteral("CREATE INDEX alert_channels_by_dealer ON alert_channels (dealer)"),
      QStringLiteral(
          "CREATE TABLE alert_rules ("
          " id {id},"
          " name TEXT {bytewise} NOT NULL UNIQUE,"
          " channel_id {int64} NOT NULL REFERENCES alert_channels (id),"
          " findings TEXT NOT NULL,"
          " days INTEGER,"
          " created_at {int64} NOT NULL)"),
      QStringLiteral("CREATE INDEX alert_rules_by_channel ON alert_rules (channel_id)"),
      QStringLiteral(
          "CREATE TABLE deliveries ("
          " id {id},"
          " event_id {int64} NOT NULL REFERENCES finding_events (id),"
          " channel_id {int64} NOT NULL REFERENCES alert_channels (id) ON DELETE CASCADE,"
          " ibfm TEXT {bytewise} NOT NULL,"
          " state TEXT NOT NULL DEFAULT 'pending',"
          " attempts INTEGER NOT NULL DEFAULT 0,"
          " next_attempt_at {int64} NOT NULL,"
          " queued_at {int64} NOT NULL,"
          " lease_owner TEXT,"
          " lease_until {int64},"
          " last_error TEXT,"
          " delivered_at {int64},"
          " given_up_at {int64},"
          " UNIQUE (event_id, channel_id))"),
      QStringLiteral("CREATE INDEX deliveries_due ON deliveries (state, next_attempt_at)"),
      QStringLiteral("CREATE INDEX deliveries_by_channel_printer ON deliveries (channel_id, ibfm, event_id)"),
      QStringLiteral(
          "CREATE TABLE digests_sent ("
          " channel_id {int64} NOT NULL REFERENCES alert_channels (id) ON DELETE CASCADE,"
          " day TEXT NOT NULL,"
          " sent_at {int64} NOT NULL,"
          " PRIMARY KEY (channel_id, day))"),
  }};
}

}  // namespace pralix::desk
