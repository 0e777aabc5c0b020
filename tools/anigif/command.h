#pragma once
// The tool's subcommands. Each command lives in its own file and registers
// itself there with a CommandRegistration at namespace scope, so adding a
// command touches no other file:
//
//   const anigif_tool::CommandRegistration kInfo{
//       {"info", 10, "info FILE", "print what the parser found in FILE as JSON", RunInfo}};
#include <string>
#include <vector>

namespace anigif_tool {

struct Command {
  const char* name;      // the word after "anigif"
  int order;             // place in the help text
  const char* synopsis;  // "info FILE"
  const char* summary;   // one line
  // args: everything after the command's name. Returns the exit status.
  int (*run)(const std::vector<std::string>& args);
};

struct CommandRegistration {
  explicit CommandRegistration(const Command& command);
};

// Registered commands in help order.
std::vector<Command> Commands();

}  // namespace anigif_tool
