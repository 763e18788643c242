#pragma once

#include <CLI/CLI.hpp>

namespace tiefmark {

// `tiefmark sheets INPUT... -o SET.dxf [--pdf SET.pdf] [--png DIR] ...`: draws
// every profile of the inputs as `tiefmark draw` draws one (each with its own
// kilometre), in worker processes, lays them out on sheets in the order of
// their kilometres and writes one drawing with a paper space layout per
// sheet (frame, title block, a viewport onto model space at the length
// scale), plotted to a PDF. Exit status 0, or 1 when a file or option cannot
// be used or a profile was skipped.
void AddSheetsCommand(CLI::App& app, int& status);

}  // namespace tiefmark
