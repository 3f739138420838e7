// Snapshots: the state after the library files, saved in a file and read back at the start of a
// later run with the same settings, so that the run goes straight to its documents. The library
// files stay the only source of truth: a snapshot names every file they read, with its size and
// modification time, and is used only while each is still so; it also names the program that
// made it and carries a checksum. Anything else — missing, stale, truncated, from another build —
// is ignored, and the run reads the library files as without snapshots (and saves a new one).
//
// A snapshot lives beside the library, in LIBDIR/snapshots/, or, where that can't be written, in
// the cache directory: $NORVACACHE, else $XDG_CACHE_HOME/norva, else $HOME/.cache/norva. An empty
// NORVACACHE turns snapshots off. A snapshot is written to a file of its own and renamed into
// place, so that runs racing to write it each leave a whole one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/formatter.h"
#include "base/image.h"

namespace norva {

// The settings of a run that the state after its library files depends on, apart from the files:
// each given as a line. The day is kept apart: a snapshot made on another day is replaced rather
// than kept beside.
struct SnapshotSettings {
    std::string libdir; // the library directory, as the run names it
    std::string lines;  // the options, the device file, the locale ...
    std::string day;    // the date the run gives its package, or empty
};

// The good snapshot of the settings, beside the library or in the cache directory: its image of
// the state (snapshot/state_image.h), mapped; empty when there is none.
HeldImage Findsnapshot(const SnapshotSettings& settings);

// Whether the files recorded while the library files were read allow a snapshot: each is in the
// library directory or named by an absolute path, none changed since it was read, and none was
// changed so recently that it might still be being written.
bool Inputsallow(const SnapshotSettings& settings, const std::vector<LibraryInput>& inputs);

// Saves the image as the snapshot of the settings, with the files it depends on; nothing, and no
// message, when neither place can be written.
void Savesnapshot(const SnapshotSettings& settings, const std::vector<LibraryInput>& inputs,
                  std::string_view image);

// Whether snapshots are on: not when NORVACACHE is set and empty.
bool Snapshotson();

} // namespace norva
