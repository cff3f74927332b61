#pragma once
// The audit log's words for what is done to dealers, their printers and
// their rules; the entry's dealer is the dealer concerned.

namespace pralix::desk::audit {

inline constexpr char kDealerAdded[] = "dealer-added";            // detail: the name
inline constexpr char kDealerRemoved[] = "dealer-removed";
inline constexpr char kPrintersAssigned[] = "printers-assigned";  // detail: "12 printers"
inline constexpr char kPrintersUnassigned[] = "printers-unassigned";
inline constexpr char kRuleAdded[] = "rule-added";                // detail: the rule
inline constexpr char kRuleRemoved[] = "rule-removed";

}  // namespace pralix::desk::audit
