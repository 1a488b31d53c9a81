#pragma once

#include "CommandLine.h"

#include <optional>

// The command line read, its home folder in force; empty after its error went to standard error.
std::optional<CommandLine> ReadCommandLine(int argc, char *argv[]);

// True for the modes that need no window: --help, --version, --history-csv, --tones-csv, --headless.
bool NeedsNoWindow(CommandLine::Mode mode);

// Runs such a mode on a core application (no display needed); returns the exit code.
int RunWithoutWindows(int argc, char *argv[], const CommandLine &line);
