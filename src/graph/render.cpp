/*
 * Turns DOT text into SVG by running an external program and waiting for it to end. The text goes
 * in and the picture comes out through two files in a temporary folder that lives for one call, so
 * the SVG is read into the result before the folder goes. A step that fails returns at once with
 * its reason in the error; ok is set last.
 */
#include "graph/render.h"

#include <cstring>
#include <vector>

#include "platform/folder.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace graph {

std::string findDot() { return platform::findInPath("dot"); }

Rendered renderSvg(std::string_view dot, const std::string& dotProgram) {
  Rendered result;
  if (dotProgram.empty()) {
    result.error = std::string(kDotMissing);
    return result;
  }
  platform::PrivateFolder folder("quenthal-graph", true);
  if (folder.path().empty()) {
    result.error = std::string("cannot make a temporary folder: ") + std::strerror(platform::lastError());
    return result;
  }
  if (!platform::writeNewFile(folder.reach() + "/picture.dot", dot)) {
    result.error = "cannot write " + folder.path() + "/picture.dot: " + std::strerror(platform::lastError());
    return result;
  }
  // Started in the folder by its descriptor, on names of its own: no part
  // of a path that others may change is read again.
  platform::SpawnOptions options;
  options.workingFolderFd = folder.folder().descriptor();
  std::vector<std::string> argv = {dotProgram, "-Tsvg", "-o", "picture.svg", "picture.dot"};
  platform::ProgramHandle child = platform::spawnProgram(argv, options);
  if (!child.running()) {
    result.error = "cannot run " + dotProgram + ": " + std::strerror(platform::lastError());
    return result;
  }
  int signal = 0;
  int status = platform::waitProgram(child, &signal);
  // A signal is told ahead of the status, because a program stopped by one did not choose an exit
  // status.
  if (status != 0) {
    result.error = signal != 0 ? dotProgram + " was stopped by " + platform::signalName(signal)
                               : dotProgram + " failed with exit status " + std::to_string(status);
    return result;
  }
  result.svg = platform::readFileIn(folder.folder(), "picture.svg");
  // Exit status 0 is not enough: an empty read fails too, so ok goes with a non-empty svg.
  if (result.svg.empty()) {
    result.error = dotProgram + " wrote no SVG";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace graph
