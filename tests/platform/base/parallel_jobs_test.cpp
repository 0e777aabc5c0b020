// Jobs shared among threads: each runs exactly once, helpers really run
// beside the caller, and the caller alone does everything when asked to.
#include "platform/base/parallel_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

TEST(RunJobs, RunsEveryJobExactlyOnceWhateverTheThreads) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
    for (const unsigned threads : {0u, 1u, 2u, 4u, 9u}) {
      SCOPED_TRACE(testing::Message() << count << " jobs on " << threads << " threads");
      std::vector<std::atomic<int>> runs(count);
      vb::RunJobs(count, threads, [&](size_t i) { runs[i].fetch_add(1); });
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "job " << i;
    }
  }
}

// Each of the jobs waits for all the others to have started: with fewer
// threads than jobs running them at once this would never return.
TEST(RunJobs, HelpersRunBesideTheCaller) {
  constexpr unsigned kThreads = 3;
  std::latch allStarted(kThreads);
  std::vector<std::thread::id> ranOn(kThreads);
  vb::RunJobs(kThreads, kThreads, [&](size_t i) {
    ranOn[i] = std::this_thread::get_id();
    allStarted.arrive_and_wait();
  });
  for (unsigned a = 0; a < kThreads; ++a) {
    for (unsigned b = a + 1; b < kThreads; ++b) EXPECT_NE(ranOn[a], ranOn[b]);
  }
}

TEST(RunJobs, OneThreadRunsTheJobsOnTheCallerInOrder) {
  std::vector<size_t> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  vb::RunJobs(5, 1, [&](size_t i) {
    order.push_back(i);
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
  });
  EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(elsewhere);
}

TEST(DecodingThreads, AtLeastOneAndAtMostFour) {
  EXPECT_GE(vb::DecodingThreads(), 1u);
  EXPECT_LE(vb::DecodingThreads(), 4u);
}

}  // namespace
