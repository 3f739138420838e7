// The state of a formatter as bytes, and back: what the library files leave, saved once and set
// again for each run (a snapshot on disk, or the documents of one -D run). Every field of the
// formatter is in the image except those that belong to whoever runs it (the streams, the sink,
// the command line's own strings), the compiled patterns (compiled again when needed) and the
// stage parts that hold nothing between lines (macro calls, the line reader, tables).
#pragma once

#include <string>
#include <string_view>

namespace norva {

struct Formatter;
struct HeldImage;

// Why the state can't be kept as an image now, or null when it can: it must be between input
// lines, with no file open, no macro running, no diversion or sink taking the output, and the
// stage parts at rest.
const char* Unimageable(Formatter& f);

// The image of the state (which Unimageable must allow).
std::string Saveimage(Formatter& f);

// Sets the state from an image Saveimage wrote, keeping what belongs to whoever runs the
// formatter; parts that many runs never need are read from the image when first asked for, the
// formatter holding it till then. False when the bytes are not such an image: the formatter must
// then be reset.
bool Loadimage(Formatter& f, const HeldImage& image);

} // namespace norva
