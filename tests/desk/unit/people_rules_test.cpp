// The rules of people managed in the pages, without a database: who may do
// what to whom, a one-time link's life under a clock the test sets, where
// the audit page continues, the audit command's day, and what the people
// pages draw from given data (names with markup shown as text, the forms a
// dealer's admin gets).

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "auth/one_time_links.h"
#include "auth/secret_text.h"
#include "cli/audit_command.h"
#include "pages/audit_page.h"
#include "pages/users_html.h"
#include "records/people_permissions.h"

namespace pralix::desk {
namespace {

// Epoch milliseconds that every link, audit and cursor case below is measured from.
constexpr qint64 kNow = 1796803200000;  // 2026-12-09T08:00:00Z
// One day in milliseconds. The 24LL makes the product 64-bit from the first multiplication, and
// this is the exact lifetime a new link must get.
constexpr qint64 kDay = 24LL * 60 * 60 * 1000;

// Scopes shared by the cases: the maker's admin with no dealer, then an admin and a technician
// both bound to SRV-A.
const AccessScope kAdmin = AccessScope::admin();
const AccessScope kAdminOfA = AccessScope::ofDealer(Role::DealerAdmin, QStringLiteral("SRV-A"));
const AccessScope kTechnicianOfA = AccessScope::ofDealer(Role::Technician, QStringLiteral("SRV-A"));
// A dealer's admin whose dealer is missing: a damaged row must not manage "no dealer".
const AccessScope kAdminOfNone = AccessScope::ofDealer(Role::DealerAdmin, QString());

// Each row gives MayGive a viewer, the role to be given and the dealer it comes with, and the
// row's text is streamed on failure so it names itself. A dealer's admin may give DealerAdmin at
// its own dealer, but may never give Admin, even with its own dealer named.
TEST(PeoplePermissions, WhoMayGiveWhichRoleAtWhichDealer) {
  struct Case {
    const char* what;
    AccessScope viewer;
    Role role;
    const char* dealer;
    bool allowed;
  } cases[] = {
      {"an admin makes an admin", kAdmin, Role::Admin, "", true},
      {"an admin makes a technician of any dealer", kAdmin, Role::Technician, "SRV-B", true},
      {"a dealer's admin makes its technician", kAdminOfA, Role::Technician, "SRV-A", true},
      {"a dealer's admin makes another admin of its dealer", kAdminOfA, Role::DealerAdmin, "SRV-A", true},
      {"a dealer's admin makes an admin", kAdminOfA, Role::Admin, "", false},
      {"a dealer's admin makes an admin at its dealer", kAdminOfA, Role::Admin, "SRV-A", false},
      {"a dealer's admin makes another dealer's technician", kAdminOfA, Role::Technician, "SRV-B", false},
      {"a dealer's admin makes a technician of no dealer", kAdminOfA, Role::Technician, "", false},
      {"a technician makes a technician of its dealer", kTechnicianOfA, Role::Technician, "SRV-A", false},
      {"a dealer's admin without a dealer", kAdminOfNone, Role::Technician, "", false},
  };
  // The C strings become QString only here, so each row can stay a plain literal.
  for (const Case& c : cases) EXPECT_EQ(MayGive(c.viewer, c.role, QString::fromLatin1(c.dealer)), c.allowed) << c.what;
}

// Person and token rights part in one row: an Admin row naming SRV-A cannot be managed as a person
// by SRV-A's admin, yet its token can. MayManageToken is given only the dealer and not the role.
TEST(PeoplePermissions, WhoMayManageWhichPersonAndToken) {
  struct Case {
    const char* what;
    AccessScope viewer;
    Role personRole;
    const char* dealer;
    bool person;
    bool token;
  } cases[] = {
      {"an admin: an admin", kAdmin, Role::Admin, "", true, true},
      {"an admin: another dealer's technician", kAdmin, Role::Technician, "SRV-B", true, true},
      {"a dealer's admin: its technician", kAdminOfA, Role::Technician, "SRV-A", true, true},
      {"a dealer's admin: its other admin", kAdminOfA, Role::DealerAdmin, "SRV-A", true, true},
      {"a dealer's admin: another dealer's technician", kAdminOfA, Role::Technician, "SRV-B", false, false},
      {"a dealer's admin: the maker's admin", kAdminOfA, Role::Admin, "", false, false},
      {"a dealer's admin: an admin row that names its dealer", kAdminOfA, Role::Admin, "SRV-A", false, true},
      {"a technician: its colleague", kTechnicianOfA, Role::Technician, "SRV-A", false, false},
      {"a dealer's admin without a dealer: no dealer's", kAdminOfNone, Role::Technician, "", false, false},
  };
  for (const Case& c : cases) {
    // Converted once and passed to both checks, so that both judge the same dealer.
    const QString dealer = QString::fromLatin1(c.dealer);
    EXPECT_EQ(MayManagePerson(c.viewer, c.personRole, dealer), c.person) << c.what;
    EXPECT_EQ(MayManageToken(c.viewer, dealer), c.token) << c.what;
  }
}

// RoleDealerProblem returns empty text when a role and a dealer fit. Admin must have no dealer,
// while Technician and DealerAdmin must have one, and the value "srv a" is refused even for a role
// that needs a dealer.
TEST(PeoplePermissions, ARoleAndItsDealerGoTogether) {
  EXPECT_TRUE(RoleDealerProblem(Role::Admin, QString()).isEmpty());
  EXPECT_FALSE(RoleDealerProblem(Role::Admin, QStringLiteral("SRV-A")).isEmpty());
  EXPECT_TRUE(RoleDealerProblem(Role::Technician, QStringLiteral("SRV-A")).isEmpty());
  EXPECT_FALSE(RoleDealerProblem(Role::Technician, QString()).isEmpty());
  EXPECT_FALSE(RoleDealerProblem(Role::DealerAdmin, QString()).isEmpty());
  EXPECT_FALSE(RoleDealerProblem(Role::DealerAdmin, QStringLiteral("srv a")).isEmpty());
}

// A repeatable RandomSource: it hands out the bytes 0, 1, 2 and so on, continuing across calls.
// Two links issued from one instance therefore differ, while every run gives the same bytes.
class CountingRandom : public RandomSource {
 public:
  QByteArray bytes(int count) override {
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i) out[i] = char(next_++);
    return out;
  }

 private:
  // Kept across calls. char(next_) wraps after 255, which the two 32-byte requests here never
  // reach.
  int next_ = 0;
};

// Issuing a link gives the token to hand out and an entry to keep. StateOf then judges that entry
// against a clock the test chooses, and IsOneTimeLinkToken judges the shape of a token.
TEST(OneTimeLinks, ATokenOf32BytesKeptAsItsHashLivesFor24HoursAndIsUsedOnce) {
  CountingRandom random;
  const IssuedLink first = IssueOneTimeLink(random, kNow);
  const IssuedLink second = IssueOneTimeLink(random, kNow);
  // 43 characters is 32 bytes in unpadded base64url: 30 bytes make 10 groups of 4 characters (40),
  // and the 2 left over make 3 more.
  EXPECT_EQ(first.token.size(), 43);
  EXPECT_TRUE(IsOneTimeLinkToken(first.token));
  EXPECT_NE(first.token, second.token);
  // Decoding back shows the token is base64url of exactly 32 bytes, not merely 43 characters long.
  EXPECT_EQ(QByteArray::fromBase64(first.token, QByteArray::Base64UrlEncoding).size(), 32);
  // Only the SHA-256 hex of the token is kept, and the next check makes sure the raw token does
  // not appear inside what is kept.
  EXPECT_EQ(first.stored.tokenHash, Sha256Hex(first.token));
  EXPECT_FALSE(first.stored.tokenHash.contains(first.token));
  EXPECT_EQ(first.stored.createdMs, kNow);
  // The expiry is the creation time plus exactly one day.
  EXPECT_EQ(first.stored.expiresMs, kNow + kDay);

  // A user name, creation and expiry times, and no use yet; the copy below gets a use time one
  // second after creation.
  const OneTimeLinkEntry fresh{QStringLiteral("ana"), kNow, kNow + kDay, std::nullopt};
  OneTimeLinkEntry used = fresh;
  used.usedMs = kNow + 1000;
  struct Case {
    const char* what;
    // Held by reference, since fresh and used outlive the array, so no entry is copied per case.
    const OneTimeLinkEntry& link;
    qint64 at;
    LinkState state;
  } cases[] = {
      {"at once", fresh, kNow, LinkState::Usable},
      {"a millisecond before 24 hours", fresh, kNow + kDay - 1, LinkState::Usable},
      {"at 24 hours", fresh, kNow + kDay, LinkState::Expired},
      {"a week later", fresh, kNow + 7 * kDay, LinkState::Expired},
      {"used, a second later", used, kNow + 2000, LinkState::Used},
      {"used, after its time too", used, kNow + 2 * kDay, LinkState::Used},
      // A clock set back does not make a link live longer than it was made for.
      {"a clock set back", fresh, kNow - kDay, LinkState::Usable},
  };
  // A spent link reads Used even past its expiry. Otherwise the expiry is exclusive: kNow + kDay -
  // 1 is Usable and kNow + kDay is Expired. A time before creation is still Usable, because only
  // the expiry ends a link.
  for (const Case& c : cases) EXPECT_EQ(StateOf(c.link, c.at), c.state) << c.what;

  // Refused shapes: empty, one character short (42), one long (44), and 42 valid characters
  // followed by padding, the standard-base64 slash, a dot or a newline.
  for (const QByteArray& bad : {QByteArray(), QByteArray(42, 'A'), QByteArray(44, 'A'), QByteArray(42, 'A') + '=',
                                QByteArray(42, 'A') + '/', QByteArray(42, 'A') + '.', QByteArray(42, 'A') + '\n'})
    EXPECT_FALSE(IsOneTimeLinkToken(bad)) << bad.constData();
}

// The cursor text is "milliseconds.id". ParseAuditCursor returns nullopt for anything else, and
// the page then starts at the newest entry.
TEST(AuditPage, APlaceInTheLogIsTwoNumbersAndAnythingElseStartsAtTheNewest) {
  const std::optional<AuditCursor> place = ParseAuditCursor(QStringLiteral("1796803200000.42"));
  ASSERT_TRUE(place);
  EXPECT_EQ(place->atMs, kNow);
  EXPECT_EQ(place->id, 42);
  // Refused: an empty string, a missing half, an empty half, letters, a minus sign on either half,
  // a third part and an inner space.
  for (const char* bad : {"", "1796803200000", ".42", "1796803200000.", "a.b", "-1.2", "1.-2", "1.2.3", "1 .2"})
    EXPECT_FALSE(ParseAuditCursor(QString::fromLatin1(bad))) << bad;
}

// ParseSinceDay accepts only a strict four-two-two digit calendar day and returns the epoch
// milliseconds of that day's UTC midnight.
TEST(AuditCommand, SinceIsADayInUtcAndNothingElse) {
  // kNow is 08:00 UTC, so its day began eight hours earlier; the epoch's own day maps to 0.
  EXPECT_EQ(ParseSinceDay(QStringLiteral("2026-12-09")), std::optional<qint64>(kNow - 8 * 60 * 60 * 1000));
  EXPECT_EQ(ParseSinceDay(QStringLiteral("1970-01-01")), std::optional<qint64>(0));
  // Refused: a one-digit day, month 13, a day the month lacks, a two-digit year, a full timestamp,
  // a leading space, slashes and full-width digits.
  for (const char* bad : {"", "2026-12-9", "2026-13-01", "2026-02-30", "26-12-09", "2026-12-09T00:00:00Z", " 2026-12-09",
                          "2026/12/09", "２０２６-12-09"})
    EXPECT_FALSE(ParseSinceDay(QString::fromUtf8(bad))) << bad;
}

// Markup used as a name, a detail and a token's name; every page must print it escaped.
const QString kMarkup = QStringLiteral("<img src=x onerror=alert(1)>");

TEST(PeoplePagesRender, NamesDetailsAndAddressesAreShownAsText) {
  AuditView audit;
  // Both the name and the detail carry the markup, and the detail ends in U+202E, which the page
  // must show as the visible tag ⟨U+202E⟩ rather than as a raw character.
  audit.entries.push_back({kNow, kMarkup, QStringLiteral("SRV-A"), QStringLiteral("sign-in-failed"),
                           QStringLiteral("203.0.113.7"), kMarkup + QChar(0x202E), 7});
  // Setting older makes the page link to the next older page as before=atMs.id. No newer cursor is
  // set, so no newer link may appear.
  audit.older = AuditCursor{kNow, 7};
  const QString auditHtml = AuditPageMain(audit);
  EXPECT_FALSE(auditHtml.contains(QStringLiteral("<img")));
  EXPECT_TRUE(auditHtml.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;⟨U+202E⟩")));
  // The entry's time is printed in UTC, to the second.
  EXPECT_TRUE(auditHtml.contains(QStringLiteral("2026-12-09 08:00:00")));
  EXPECT_TRUE(auditHtml.contains(QStringLiteral("href=\"/audit?before=1796803200000.7\"")));
  EXPECT_FALSE(auditHtml.contains(QStringLiteral("id=\"newer\"")));

  UsersView users;
  users.data.people.push_back({kMarkup, Role::Technician, QStringLiteral("SRV-A"), false, kNow});
  users.data.tokens.push_back({kMarkup, QStringLiteral("SRV-A"), kNow, std::nullopt});
  // The viewer is SRV-A's dealer admin, and its name differs from the listed person's, so that
  // person's row gets its action forms.
  const Viewer viewer{QStringLiteral("pera"), "csrf-token-1", kAdminOfA};
  const QString usersHtml = UsersPageMain(users, viewer);
  EXPECT_FALSE(usersHtml.contains(QStringLiteral("<img")));
  // The person's row: data-name, the cell and its four forms (disable,
  // reset, role, remove); the token's: data-name, the cell and one form.
  EXPECT_EQ(usersHtml.count(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")), 6 + 3);
}

// Each form must post and carry the viewer's csrf value. Only the maker's admin may offer the
// admin role or pick a dealer. One's own row has no forms, and a disabled person is offered
// enable.
TEST(PeoplePagesRender, ADealersAdminIsOfferedOnlyItsOwnRolesAndEveryFormCarriesTheToken) {
  UsersView users;
  users.data.people.push_back({QStringLiteral("pera"), Role::DealerAdmin, QStringLiteral("SRV-A"), false, kNow});
  users.data.people.push_back({QStringLiteral("mika"), Role::Technician, QStringLiteral("SRV-A"), true, kNow});
  users.data.dealers.push_back({QStringLiteral("SRV-A"), QStringLiteral("Servis A")});
  // adminOffered means the role select lists admin, and dealerChosen means the new-person form has
  // a dealer select.
  const struct {
    const char* what;
    AccessScope scope;
    bool adminOffered;
    bool dealerChosen;
  } cases[] = {{"an admin", kAdmin, true, true}, {"a dealer's admin", kAdminOfA, false, false}};
  for (const auto& c : cases) {
    const QString html = UsersPageMain(users, Viewer{QStringLiteral("pera"), "csrf-token-1", c.scope});
    // Every counted form must then carry the csrf value and post, so a form lacking either makes
    // the counts differ.
    const int forms = int(html.count(QStringLiteral("<form ")));
    // More than two forms keeps the equalities below from passing on zero.
    EXPECT_GT(forms, 2) << c.what;
    EXPECT_EQ(int(html.count(QStringLiteral("name=\"csrf\" value=\"csrf-token-1\""))), forms) << c.what;
    EXPECT_EQ(int(html.count(QStringLiteral("method=\"post\""))), forms) << c.what;
    EXPECT_EQ(html.contains(QStringLiteral("<option value=\"admin\"")), c.adminOffered) << c.what;
    EXPECT_EQ(html.contains(QStringLiteral("<select id=\"new-dealer\"")), c.dealerChosen) << c.what;
    // One's own row leads to /account, not to buttons that act on oneself;
    // a disabled person is offered "enable".
    const QRegularExpression ownRow(QStringLiteral("<tr data-name=\"pera\">.*?</tr>"));
    // The lazy .*? stops at the first </tr>, so only the viewer's own row is searched; the viewer
    // is pera in both cases.
    EXPECT_FALSE(ownRow.match(html).captured().contains(QStringLiteral("<form"))) << c.what;
    const QRegularExpression mikaRow(QStringLiteral("<tr data-name=\"mika\">.*?</tr>"));
    // mika was stored disabled, so its row offers enable and not disable.
    EXPECT_TRUE(mikaRow.match(html).captured().contains(QStringLiteral("class=\"enable\""))) << c.what;
    EXPECT_FALSE(mikaRow.match(html).captured().contains(QStringLiteral("class=\"disable\""))) << c.what;
  }
}

}  // namespace
}  // namespace pralix::desk
