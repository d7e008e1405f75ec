#pragma once

// The start-up benchmark's mark (bench/startup.py): when ORVEL_STARTUP_MARKER names a file, a program
// writes there the wall-clock time, in nanoseconds since the epoch, at which its start was complete
// (the first pass of the event loop after its main window was shown). Nothing happens otherwise.
namespace platform {

void writeStartUpMarker();

} // namespace platform
