// The /dealers page as it is drawn from what was read: every form posts to
// /dealers with the session's csrf token (the assign form as
// multipart/form-data, for its file), names are text, and only an admin's
// bar links to the page.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "pages/dealers_html.h"
#include "pages/page_frame.h"

namespace pralix::desk {
namespace {

Viewer ViewerOf(const AccessScope& scope) { return Viewer{QStringLiteral("ana"), "csrf-token-1", scope}; }

TEST(DealersPageMain, EveryFormPostsToDealersWithTheCsrfTokenAndNamesAreText) {
  DealersPageView view;
  view.data.dealers = {{QStringLiteral("SRV-A"), QStringLiteral("Servis <b>A</b> & \"sin\""), 0, 1234, 2}};
  view.data.rules = {{7, QStringLiteral("SRV-A"), QStringLiteral("AG12"), QString(), 0},
                     {8, QStringLiteral("SRV-A"), QString(), QStringLiteral("100200300"), 0}};
  const QString html = DealersPageMain(view, ViewerOf(AccessScope::admin()));

  const QRegularExpression form(QStringLiteral("<form ([^>]*)>(.*?)</form>"), QRegularExpression::DotMatchesEverythingOption);
  int forms = 0;
  for (auto match = form.globalMatch(html); match.hasNext(); ++forms) {
    const QRegularExpressionMatch one = match.next();
    EXPECT_TRUE(one.captured(1).startsWith(QStringLiteral("method=\"post\" action=\"/dealers\""))) << one.captured(1).toStdString();
    EXPECT_TRUE(one.captured(2).contains(QStringLiteral("name=\"csrf\" value=\"csrf-token-1\""))) << one.captured(0).toStdString();
    const bool assign = one.captured(2).contains(QStringLiteral("value=\"assign\""));
    EXPECT_EQ(one.captured(1).contains(QStringLiteral("enctype=\"multipart/form-data\"")), assign) << one.captured(1).toStdString();
  }
  // Add a dealer, remove it, assign, unassign, add a rule, remove each rule.
  EXPECT_EQ(forms, 7);

  EXPECT_TRUE(html.contains(QStringLiteral("Servis &lt;b&gt;A&lt;/b&gt; &amp; &quot;sin&quot;")));
  EXPECT_FALSE(html.contains(QStringLiteral("<b>A</b>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"/?dealer=SRV-A\">1")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"key mono\">AG12</td>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"key mono\">100200300</td>")));
}

TEST(DealersPageMain, WithoutDealersOrRulesSaysSo) {
  const QString html = DealersPageMain({}, ViewerOf(AccessScope::admin()));
  EXPECT_TRUE(html.contains(QStringLiteral("id=\"no-dealers\"")));
  EXPECT_TRUE(html.contains(QStringLiteral("id=\"no-rules\"")));
  EXPECT_FALSE(html.contains(QStringLiteral("id=\"dealers\"")));
}

TEST(PageFrame, OnlyAnAdminsBarLinksToTheDealers) {
  const struct {
    AccessScope scope;
    bool linked;
  } cases[] = {{AccessScope::admin(), true},
               {AccessScope::ofDealer(Role::DealerAdmin, QStringLiteral("SRV-A")), false},
               {AccessScope::ofDealer(Role::Technician, QStringLiteral("SRV-A")), false}};
  for (const auto& c : cases) {
    const QByteArray body = HtmlPage(200, QStringLiteral("x"), ViewerOf(c.scope), QString()).body;
    EXPECT_EQ(body.contains("<a id=\"nav-dealers\" href=\"/dealers\">"), c.linked) << RoleName(c.scope.role).toStdString();
  }
}

}  // namespace
}  // namespace pralix::desk
