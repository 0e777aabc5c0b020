// The connection check against real sockets on 127.0.0.1: a port where
// nothing listens, a server that answers, and checks that are called off.
#include "player/playback/engine/connection_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "tests/support/eventually.h"
#include "tests/support/local_http_server.h"

namespace player {
namespace {

using namespace std::chrono_literals;
using testsupport::Eventually;
using testsupport::Holds;

// Runs each case with a check of its own, so that nothing carries over from one to the next. An
// error status still counts as connected: the outcome tells whether the server was reached, and
// httpStatus what it said.
TEST(ConnectionCheck, TellsARefusedPortFromAServerThatAnswers) {
  testsupport::LocalHttpServer server;
  struct Case {
    const char* name;
    std::string uri;
    bool askStatus;
    ConnectOutcome outcome;
    int httpStatus;
  };
  server.Route("/clips/a.ts", {'x'});
  server.Route("/clips/locked.ts", {'x'}, 403);
  server.Route("/clips/busy.ts", {'x'}, 503);
  // A status of 0 has several causes: it was not asked for, nothing answered, or the address is
  // there and there is nothing to report. Only the 403 and 503 come through as numbers.
  const Case cases[] = {
      {"nothing listens", testsupport::LocalHttpServer::RefusedUrl(), false,
       ConnectOutcome::kRefused, 0},
      {"a server answers", server.Url("/clips/a.ts"), false, ConnectOutcome::kConnected, 0},
      {"asked: nothing listens", testsupport::LocalHttpServer::RefusedUrl(), true,
       ConnectOutcome::kRefused, 0},
      {"asked: the address is there", server.Url("/clips/a.ts"), true, ConnectOutcome::kConnected,
       0},
      {"asked: refused to us", server.Url("/clips/locked.ts"), true, ConnectOutcome::kConnected,
       403},
      {"asked: the server fails", server.Url("/clips/busy.ts"), true, ConnectOutcome::kConnected,
       503},
      {"not asked, the status is not known", server.Url("/clips/locked.ts"), false,
       ConnectOutcome::kConnected, 0},
  };
  for (const Case& c : cases) {
    ConnectionCheck check;
    std::optional<ConnectResult> result;
    ASSERT_TRUE(check.Start(c.uri, 80, 5, c.askStatus, [&](const ConnectResult& r) { result = r; }))
        << c.name;
    // Start merely begins the attempt. The result arrives later, while Eventually waits.
    EXPECT_TRUE(check.Running());
    ASSERT_TRUE(Eventually([&] { return result.has_value(); }, 10s)) << c.name;
    EXPECT_EQ(result->outcome, c.outcome) << c.name;
    EXPECT_EQ(result->httpStatus, c.httpStatus) << c.name;
    // The check has finished by the time its result can be seen, so a caller need not cancel it
    // after a report.
    EXPECT_FALSE(check.Running()) << c.name;
  }
}

TEST(ConnectionCheck, ACheckCalledOffOrOutlivedReportsNothing) {
  int reports = 0;
  // Shared by the three checks that must stay silent: one cancelled, one destroyed and one
  // replaced. A single late report from any of them raises the count.
  auto count = [&](const ConnectResult&) { ++reports; };
  const std::string refused = testsupport::LocalHttpServer::RefusedUrl();
  {
    ConnectionCheck check;
    ASSERT_TRUE(check.Start(refused, 80, 5, false, count));
    // Takes effect at once: Running is false right after, with no wait for the attempt to wind
    // down.
    check.Cancel();
    EXPECT_FALSE(check.Running());
  }
  {
    auto check = std::make_unique<ConnectionCheck>();
    ASSERT_TRUE(check->Start(refused, 80, 5, false, count));
    check.reset();  // gone while its attempt is under way
  }
  // A second start replaces the first: only the second reports.
  ConnectionCheck check;
  // One object is started twice without a Cancel between; the callback of the first start is
  // dropped along with its attempt.
  std::optional<ConnectResult> last;
  ASSERT_TRUE(check.Start(refused, 80, 5, false, count));
  ASSERT_TRUE(check.Start(refused, 80, 5, false, [&](const ConnectResult& r) { last = r; }));
  // Waiting for the second result also gives the abandoned attempts on the same refused port time
  // to report, if they were going to.
  ASSERT_TRUE(Eventually([&] { return last.has_value(); }, 10s));
  // Nothing left over arrives.
  EXPECT_TRUE(Holds([&] { return reports == 0; }, 300ms));
  // Holds says only yes or no; this prints how many reports came if some did.
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(last->outcome, ConnectOutcome::kRefused);
}

TEST(ConnectionCheck, AnAddressWithoutAHostIsNotTried) {
  ConnectionCheck check;
  bool called = false;
  // False from Start is the whole answer: no callback follows and nothing is left running, so the
  // caller has to act on the return value.
  EXPECT_FALSE(check.Start("", 80, 5, false, [&](const ConnectResult&) { called = true; }));
  EXPECT_FALSE(
      check.Start("http://127.0.0.1/", 0, 5, false, [&](const ConnectResult&) { called = true; }));
  EXPECT_FALSE(check.Running());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace player
