#pragma once
// The /dealers page's content: the dealers with their printers and people,
// the forms that add and remove one, assign printers (typed one a line, or
// a file of lines IBFM;CODE) and unassign them, and the rules for printers
// not seen yet.  Built from what was read, so it is tested without a
// database.  Ids: add-dealer (dealer-code, dealer-name, add-dealer-button),
// dealers (each row data-code, its button class remove), assign
// (assign-dealer, assign-ibfms, assign-file, assign-button), unassign
// (unassign-ibfms, unassign-button), add-rule (rule-dealer, rule-kind,
// rule-key, add-rule-button), rules (each row data-id, its button class
// remove).

#include <QString>

#include "dealers/dealer_management.h"
#include "http/page_handler.h"

namespace pralix::desk {

inline constexpr char kDealersPath[] = "/dealers";
inline constexpr char kDealersTitle[] = "Servisi / Dealers";

struct DealersPageView {
  DealersOverview data;
  QString noticeHtml;
  QString errorHtml;
};

QString DealersPageMain(const DealersPageView& view, const Viewer& viewer);

}  // namespace pralix::desk
