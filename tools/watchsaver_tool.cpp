// watchsaver-tool: the saver's companion command.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "player/player.h"
#include "saver/saver_program.h"
#include "tools/files.h"
#include "tools/tool_common.h"

namespace ws::tool {

// Reads the command line, runs one command and turns failures into messages. main answers help and
// version requests first, then calls the command by name with the arguments after it and returns
// its result as the exit status. The helpers for reading, writing and sizes serve the commands in
// common and report trouble by throwing ToolError; main prints that on standard error and exits
// with 2. The form and movie commands only copy bytes carried by the saver into a file.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadInputFile(path, kMostInputBytes, bytes, error)) throw ToolError(error);
  return bytes;
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  std::string error;
  const bool ok = ReplaceFile(
      path,
      [&](std::FILE* f, std::string& why) {
        // An empty span writes 0 of 0 bytes and counts as success. On a short write the reason
        // goes back through why, with errno read right after the failing call.
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size()) return true;
        why = std::string("write failed: ") + std::strerror(errno);
        return false;
      },
      error);
  if (!ok) throw ToolError(error);
}

void ParseSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0, consumed = 0;
  // %n stores how many characters were read and is not counted in the result of 2. Comparing it
  // with the length refuses trailing text: 640x480px reads 7 of 9 characters.
  if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &consumed) != 2 ||
      consumed != static_cast<int>(text.size()) || w < 1 || h < 1 || w > 16384 || h > 16384) {
    throw ToolError("bad size \"" + text + "\" (expected WxH, each 1 to 16384)");
  }
  // Set only once both numbers have passed, so a caller's defaults survive a refused size.
  width = w;
  height = h;
}

namespace {

constexpr const char* kUsage =
    "usage: watchsaver-tool COMMAND [options]\n"
    "\n"
    "  form OUT                 write the stored window description the saver carries\n"
    "  movie OUT                write the movie carried in the player's record\n"
    "  render MOVIE [--size WxH] [--frames N] [--out DIR] [--scale MODE] [--budgets]\n"
    "                           play a movie headless, one PNG per frame shown; --budgets\n"
    "                           prints what it used of each budget: budget KEY USED LIMIT\n"
    "  simulate [--start \"YYYY-MM-DD HH:MM:SS[.fff]\"] [--screen WxH] [--until S]\n"
    "           [--input FILE|-] [--clock FILE] [--snapshot T=FILE.png]... [--trace gotos]\n"
    "                           run the saver on the simulated platform and print a trace\n"
    "  bench [--quick]          print performance figures, one KEY VALUE a line\n"
    "  --help, --version\n";

// Each command's own help, as its manual page has it.
struct CommandHelp {
  const char* name;
  const char* text;
};
// main looks a command up here only to answer --help and --version after its name; running it
// takes a separate branch there. A new command needs both, and a line in kUsage.
constexpr CommandHelp kCommandHelp[] = {
    {"form",
     "usage: watchsaver-tool form OUT\n"
     "  writes the stored window description that the saver carries, byte for byte, to OUT\n"},
    {"movie",
     "usage: watchsaver-tool movie OUT\n"
     "  writes the movie carried in the player's record, byte for byte, to OUT\n"},
    {"render",
     "usage: watchsaver-tool render MOVIE [--size WxH] [--frames N] [--out DIR] [--scale MODE]\n"
     "                              [--budgets]\n"
     "  plays any movie file headless at its own frame rate and writes DIR/frame-0001.png ...,\n"
     "  one PNG per frame shown (defaults: 640x480, 1 frame, the current folder); --scale is\n"
     "  noborder (the default), showall, exactfit or noscale; --budgets prints what the movie\n"
     "  used of each of the player's budgets: budget KEY USED LIMIT\n"},
    {"simulate",
     "usage: watchsaver-tool simulate [--start \"YYYY-MM-DD HH:MM:SS[.fff]\"] [--screen WxH]\n"
     "                                [--until S] [--input FILE|-] [--clock FILE]\n"
     "                                [--snapshot T=FILE.png]... [--trace gotos]\n"
     "  runs the saver itself on the simulated platform (a virtual clock, scripted input) and\n"
     "  prints a trace, one event a line: T EVENT [ARGS]\n"
     "  input lines: T move|down|up|wheel X Y, T key CODE, T monitor off|on\n"
     "  clock lines: T set YYYY-MM-DD HH:MM:SS[.fff]\n"},
    {"bench",
     "usage: watchsaver-tool bench [--quick]\n"
     "  prints performance figures, one KEY VALUE a line; --quick takes fewer runs of each\n"},
};

int WriteForm(const std::vector<std::string>& args) {
  // Checked first, so a wrong count leaves no file behind.
  if (args.size() != 1) throw ToolError("form takes one argument: OUT");
  WriteFileAtomically(args[0], saver::EmbeddedForm());
  return 0;
}

int WriteMovie(const std::vector<std::string>& args) {
  if (args.size() != 1) throw ToolError("movie takes one argument: OUT");
  WriteFileAtomically(args[0], saver::EmbeddedMovie());
  return 0;
}

}  // namespace
}  // namespace ws::tool

int main(int argc, char** argv) {
  using namespace ws::tool;
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  // argc is at least 2 here, so the range is valid; with no further arguments it is empty.
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (command == "--version") {
      std::printf("watchsaver-tool %s\n", WS_VERSION);
      return 0;
    }
    for (const CommandHelp& h : kCommandHelp) {
      if (command != h.name) continue;
      // Looks through the arguments before the command runs, so render a.swf --help prints the
      // help and plays nothing. This holds even where -h would be the value of an option.
      for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
          std::fputs(h.text, stdout);
          return 0;
        }
        if (a == "--version") {
          std::printf("watchsaver-tool %s\n", WS_VERSION);
          return 0;
        }
      }
    }
    if (command == "form") return WriteForm(args);
    if (command == "movie") return WriteMovie(args);
    if (command == "render") return Render(args);
    if (command == "simulate") return Simulate(args);
    if (command == "bench") return Bench(args);
    throw ToolError("unknown command \"" + command + "\" (see --help)");
  } catch (const ToolError& e) {
    // ToolError is itself a std::exception, so its handler must stand first or the one below would
    // take it.
    std::fprintf(stderr, "watchsaver-tool: %s\n", e.what());
  } catch (const std::exception& e) {
    // Names the command, since the text of other exceptions may not say what was being run.
    std::fprintf(stderr, "watchsaver-tool: %s: %s\n", command.c_str(), e.what());
  }
  return 2;
}
