/*
 * Keeps what an engine tells its observer, so that a test can drive the engine and read the fields
 * afterwards. Each callback adds one to a shared counter, then appends to a history, raises a
 * count or overwrites the latest value. Histories and counts are not reset here, so a new recorder
 * is the way to start from zero.
 */
#pragma once
// What a playback engine under test reported, kept for the test to look at.
#include <algorithm>
#include <ostream>
#include <vector>

#include "player/playback/engine/playback_report.h"

namespace player {

// GoogleTest finds this through the namespace of the argument, so a failed expectation prints the
// state's name.
inline void PrintTo(PlaybackState state, std::ostream* out) {
  *out << StateName(state);
}

// Everything the engine reported; `reports` counts every call.
struct Recorder : PlaybackObserver {
  void OnState(PlaybackState state) override {
    ++reports;
    states.push_back(state);
  }
  void OnRunning(bool now) override {
    ++reports;
    running = now;
  }
  void OnAtRest() override {
    ++reports;
    ++rests;
    // Coming to rest also ends running, even if no OnRunning(false) arrives.
    running = false;
  }
  void OnBuffering(int percent) override {
    ++reports;
    buffering.push_back(percent);
  }
  void OnLive() override {
    ++reports;
    ++lives;
  }
  void OnTimes(double position, double duration) override {
    ++reports;
    times.push_back({position, duration});
  }
  void OnProblem(const PlaybackProblem& problem) override {
    ++reports;
    problems.push_back(problem);
  }
  void OnTracks(const TrackList& list) override {
    ++reports;
    // Only the latest list is kept, unlike the states and problems.
    tracks = list;
  }
  void OnPictureShown() override {
    ++reports;
    ++pictures;
  }

  bool Saw(PlaybackState state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
  }
  std::vector<PlaybackProblem::Kind> ProblemKinds() const {
    std::vector<PlaybackProblem::Kind> kinds;
    for (const auto& p : problems) kinds.push_back(p.kind);
    return kinds;
  }

  struct Times {
    double position, duration;
  };
  int reports = 0;
  std::vector<PlaybackState> states;
  bool running = false;
  int rests = 0;
  std::vector<int> buffering;
  int lives = 0;
  int pictures = 0;
  std::vector<Times> times;
  std::vector<PlaybackProblem> problems;
  TrackList tracks;
};

}  // namespace player
