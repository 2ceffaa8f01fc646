#pragma once

// `talvik90 --report day|week|month [--date YYYY-MM-DD] [--location L]
// --output FILE`: the traffic report written as CSV, XLSX, PNG, SVG or HTML
// by the file's extension, without a window. The exit status and standard
// error tell what went wrong.

// Whether the arguments ask for the report command.
bool isReportCommand(int argc, char **argv);

int runReportCommand(int argc, char **argv);
