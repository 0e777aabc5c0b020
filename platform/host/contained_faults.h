#pragma once
// The edge between the system and the code it calls back: a host's
// notification to its control, an event-loop timer or task, a toolkit signal.
// Nothing thrown below such an edge may unwind past it (into the toolkit's C
// code or out of the message loop): the call ends there, the program keeps
// running, and the first fault contained at an edge is reported on stderr.
#include <cstddef>
#include <exception>
#include <string>
#include <utility>

namespace host {

class ContainedFaults {
 public:
  // Runs `call`. Returns true when it returned, false when it threw; what it
  // threw is counted and, if it is the first fault here, reported on stderr
  // with `where` (a fixed text naming the edge, such as "paint").
  template <typename F>
  bool Run(const char* where, F&& call) noexcept {
    try {
      std::forward<F>(call)();
      return true;
    } catch (const std::exception& e) {
      Note(where, e.what());
    } catch (...) {
      Note(where, "an exception of unknown type");
    }
    return false;
  }

  size_t Count() const noexcept { return count_; }
  // "where: what" of the first fault, empty while there is none.
  const std::string& First() const noexcept { return first_; }

 private:
  void Note(const char* where, const char* what) noexcept;

  size_t count_ = 0;
  std::string first_;
};

}  // namespace host
