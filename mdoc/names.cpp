/*
 * Maps short keys (a manual section, a standard, a library) to fixed titles and builds the names
 * of systems from version strings. The titles sit in three constant tables that Find searches by
 * halves, so each table must stay in the byte order of its keys, which Sorted proves while
 * compiling. Find reports a missing key as an empty view: Standard and Library pass that on for
 * the caller to test, while Volumename puts the section itself in its place. Attext and Bxtext use
 * no table and put their text together piece by piece. Nothing here changes at run time, so calls
 * may come in any order.
 */
#include "mdoc/names.h"

#include <algorithm>
#include <array>
#include <utility>

namespace norva::mdoc {

namespace {

using Row = std::pair<std::string_view, std::string_view>;

// Neighbours are compared with >=, so a repeated key fails as well as a misplaced one. Being
// constexpr, it can be used in the static_asserts below; without them a misplaced row would show
// only as a lookup that misses at run time.
template <std::size_t N> constexpr bool Sorted(const std::array<Row, N>& rows) {
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i - 1].first >= rows[i].first) return false;
    return true;
}

// The view returned points at a string literal of the table and so stays valid for the whole run.
// Because an empty view means "not found", no row may have an empty text.
template <std::size_t N>
std::string_view Find(const std::array<Row, N>& rows, std::string_view name) {
    // This gives the first row whose key is not less than the name, which need not be a match:
    // "3x" among the volumes lands on "4".
    auto at =
        std::lower_bound(rows.begin(), rows.end(), name,
                         [](const Row& row, std::string_view key) { return row.first < key; });
    // The test for the end must come first: a name that sorts after the last key, such as "n"
    // among the volumes, leaves no row to read.
    return at != rows.end() && at->first == name ? at->second : std::string_view();
}

// Keys are compared as text, not as numbers, so a section "10" would belong between "1" and "2". A
// key must match whole: "3p" has a row of its own, and "3x" does not fall back to "3".
constexpr std::array<Row, 11> Volumes{{
    {"1", "General Commands Manual"},
    {"2", "System Calls Manual"},
    {"3", "Library Functions Manual"},
    {"3p", "Perl Library Manual"},
    {"4", "Device Drivers Manual"},
    {"5", "File Formats Manual"},
    {"6", "Games Manual"},
    {"7", "Miscellaneous Information Manual"},
    {"8", "System Manager's Manual"},
    {"9", "Kernel Developer's Manual"},
    {"9p", "Kernel Developer's Manual"},
}};
// This also guards the array size. If the size is raised without adding a row, the spare row has
// an empty key, which cannot follow a filled one, and the build stops; more rows than the size do
// not compile either.
static_assert(Sorted(Volumes));

// The keys keep their leading hyphen. In byte order digits come before capitals and capitals
// before small letters, so "-iso9945-2-93" precedes "-isoC", and "-isoC-2011" precedes "-isoC-90".
// The texts are roff: \~ is a blank at which the line must not break, and the backslashes are
// doubled only for C++.
constexpr std::array<Row, 46> Standards{{
    {"-ansiC", "ANSI X3.159-1989 (\\(lqANSI\\~C89\\(rq)"},
    {"-ansiC-89", "ANSI X3.159-1989 (\\(lqANSI\\~C89\\(rq)"},
    {"-ieee1275-94", "IEEE Std 1275-1994 (\\(lqOpen\\~Firmware\\(rq)"},
    {"-ieee754", "IEEE Std 754-1985"},
    {"-iso8601", "ISO 8601"},
    {"-iso8802-3", "ISO 8802-3: 1989"},
    {"-iso9945-1-90", "ISO/IEC 9945-1:1990 (\\(lqPOSIX.1\\(rq)"},
    {"-iso9945-1-96", "ISO/IEC 9945-1:1996 (\\(lqPOSIX.1\\(rq)"},
    {"-iso9945-2-93", "ISO/IEC 9945-2:1993 (\\(lqPOSIX.2\\(rq)"},
    {"-isoC", "ISO/IEC 9899:1990 (\\(lqISO\\~C90\\(rq)"},
    {"-isoC-2011", "ISO/IEC 9899:2011 (\\(lqISO\\~C11\\(rq)"},
    {"-isoC-90", "ISO/IEC 9899:1990 (\\(lqISO\\~C90\\(rq)"},
    {"-isoC-99", "ISO/IEC 9899:1999 (\\(lqISO\\~C99\\(rq)"},
    {"-isoC-amd1", "ISO/IEC 9899/AMD1:1995 (\\(lqISO\\~C90,\\~Amendment\\~1\\(rq)"},
    {"-isoC-tcor1", "ISO/IEC 9899/TCOR1:1994 (\\(lqISO\\~C90,\\~Technical\\~Corrigendum\\~1\\(rq)"},
    {"-isoC-tcor2", "ISO/IEC 9899/TCOR2:1995 (\\(lqISO\\~C90,\\~Technical\\~Corrigendum\\~2\\(rq)"},
    {"-p1003.1", "IEEE Std 1003.1 (\\(lqPOSIX.1\\(rq)"},
    {"-p1003.1-2001", "IEEE Std 1003.1-2001 (\\(lqPOSIX.1\\(rq)"},
    {"-p1003.1-2004", "IEEE Std 1003.1-2004 (\\(lqPOSIX.1\\(rq)"},
    {"-p1003.1-2008", "IEEE Std 1003.1-2008 (\\(lqPOSIX.1\\(rq)"},
    {"-p1003.1-88", "IEEE Std 1003.1-1988 (\\(lqPOSIX.1\\(rq)"},
    {"-p1003.1-90", "IEEE Std 1003.1-1990 (\\(lqPOSIX.1\\(rq)"},
    {"-p1003.1-96", "ISO/IEC 9945-1:1996 (\\(lqPOSIX.1\\(rq)"},
    {"-p1003.1b", "IEEE Std 1003.1b (\\(lqPOSIX.1b\\(rq)"},
    {"-p1003.1b-93", "IEEE Std 1003.1b-1993 (\\(lqPOSIX.1b\\(rq)"},
    {"-p1003.1c-95", "IEEE Std 1003.1c-1995 (\\(lqPOSIX.1c\\(rq)"},
    {"-p1003.1g-2000", "IEEE Std 1003.1g-2000 (\\(lqPOSIX.1g\\(rq)"},
    {"-p1003.1i-95", "IEEE Std 1003.1i-1995 (\\(lqPOSIX.1i\\(rq)"},
    {"-p1003.2", "IEEE Std 1003.2 (\\(lqPOSIX.2\\(rq)"},
    {"-p1003.2-92", "IEEE Std 1003.2-1992 (\\(lqPOSIX.2\\(rq)"},
    {"-p1003.2a-92", "IEEE Std 1003.2a-1992 (\\(lqPOSIX.2\\(rq)"},
    {"-susv1", "Version 1 of the Single UNIX Specification (\\(lqSUSv1\\(rq)"},
    {"-susv2", "Version 2 of the Single UNIX Specification (\\(lqSUSv2\\(rq)"},
    {"-susv3", "Version 3 of the Single UNIX Specification (\\(lqSUSv3\\(rq)"},
    {"-susv4", "Version 4 of the Single UNIX Specification (\\(lqSUSv4\\(rq)"},
    {"-svid4", "System V Interface Definition, Fourth Edition (\\(lqSVID4\\(rq)"},
    {"-xbd5", "X/Open Base Definitions Issue 5 (\\(lqXBD5\\(rq)"},
    {"-xcu5", "X/Open Commands and Utilities Issue 5 (\\(lqXCU5\\(rq)"},
    {"-xcurses4.2", "X/Open Curses Issue 4, Version 2 (\\(lqXCURSES4.2\\(rq)"},
    {"-xns5", "X/Open Networking Services Issue 5 (\\(lqXNS5\\(rq)"},
    {"-xns5.2", "X/Open Networking Services Issue 5.2 (\\(lqXNS5.2\\(rq)"},
    {"-xpg3", "X/Open Portability Guide Issue 3 (\\(lqXPG3\\(rq)"},
    {"-xpg4", "X/Open Portability Guide Issue 4 (\\(lqXPG4\\(rq)"},
    {"-xpg4.2", "X/Open Portability Guide Issue 4, Version 2 (\\(lqXPG4.2\\(rq)"},
    {"-xsh4.2", "X/Open System Interfaces and Headers Issue 4, Version 2 (\\(lqXSH4.2\\(rq)"},
    {"-xsh5", "X/Open System Interfaces and Headers Issue 5 (\\(lqXSH5\\(rq)"},
}};
static_assert(Sorted(Standards));

// Byte order again decides the place of a row: the capital puts "libSystem" first, and the
// underscore puts "libc_r" before "libcalendar". The keys include "lib", so "c" alone finds
// nothing. Unlike the standards, these texts hold no escapes.
constexpr std::array<Row, 78> Libraries{{
    {"libSystem", "System Library"},
    {"libarchive", "Streaming Archive Library"},
    {"libarm", "ARM Architecture Library"},
    {"libarm32", "ARM32 Architecture Library"},
    {"libbe", "Boot Environment Library"},
    {"libbluetooth", "Bluetooth Library"},
    {"libbsdxml", "eXpat XML parser library"},
    {"libbsm", "Basic Security Module Library"},
    {"libc", "Standard C Library"},
    {"libc_r", "Reentrant C Library"},
    {"libcalendar", "Calendar Arithmetic Library"},
    {"libcam", "Common Access Method User Library"},
    {"libcasper", "Casper Library"},
    {"libcdk", "Curses Development Kit Library"},
    {"libcipher", "FreeSec Crypt Library"},
    {"libcompat", "Compatibility Library"},
    {"libcrypt", "Crypt Library"},
    {"libcurses", "Curses Library"},
    {"libdevinfo", "Device and Resource Information Utility Library"},
    {"libdevstat", "Device Statistics Library"},
    {"libdisk", "Interface to Slice and Partition Labels Library"},
    {"libdl", "Dynamic Linker Services Filter"},
    {"libdwarf", "DWARF Access Library"},
    {"libedit", "Command Line Editor Library"},
    {"libelf", "ELF Access Library"},
    {"libevent", "Event Notification Library"},
    {"libfetch", "File Transfer Library"},
    {"libform", "Curses Form Library"},
    {"libgeom", "Userland API Library for Kernel GEOM subsystem"},
    {"libi386", "i386 Architecture Library"},
    {"libintl", "Internationalized Message Handling Library"},
    {"libipsec", "IPsec Policy Control Library"},
    {"libiscsi", "iSCSI protocol library"},
    {"libjail", "Jail Library"},
    {"libkiconv", "Kernel-side iconv Library"},
    {"libkse", "N:M Threading Library"},
    {"libkvm", "Kernel Data Access Library"},
    {"libm", "Math Library"},
    {"libm68k", "m68k Architecture Library"},
    {"libmagic", "Magic Number Recognition Library"},
    {"libmd", "Message Digest (MD4, MD5, etc.) Support Library"},
    {"libmemstat", "Kernel Memory Allocator Statistics Library"},
    {"libmenu", "Curses Menu Library"},
    {"libnetgraph", "Netgraph User Library"},
    {"libnetpgp", "Netpgp Signing, Verification, Encryption and Decryption"},
    {"libnv", "Name/value pairs library"},
    {"libossaudio", "OSS Audio Emulation Library"},
    {"libpam", "Pluggable Authentication Module Library"},
    {"libpcap", "Packet capture Library"},
    {"libpci", "PCI Bus Access Library"},
    {"libpmc", "Performance Counters Library"},
    {"libposix", "POSIX Compatibility Library"},
    {"libprop", "Property Container Object Library"},
    {"libpthread", "POSIX Threads Library"},
    {"libpuffs", "puffs Convenience Library"},
    {"libradius", "RADIUS Client Library"},
    {"librefuse", "File System in Userspace Convenience Library"},
    {"libresolv", "DNS Resolver Library"},
    {"librpcsec_gss", "RPC GSS-API Authentication Library"},
    {"librpcsvc", "RPC Service Library"},
    {"librt", "POSIX Real-time Library"},
    {"libsbuf", "Safe String Composition Library"},
    {"libsdp", "Bluetooth Service Discovery Protocol User Library"},
    {"libssp", "Buffer Overflow Protection Library"},
    {"libstdthreads", "C11 Threads Library"},
    {"libtacplus", "TACACS+ Client Library"},
    {"libtermcap", "Termcap Access Library"},
    {"libterminfo", "Terminal Information Library"},
    {"libthr", "1:1 Threading Library"},
    {"libufs", "UFS File System Access Library"},
    {"libugidfw", "File System Firewall Interface Library"},
    {"libulog", "User Login Record Library"},
    {"libusbhid", "USB Human Interface Devices Library"},
    {"libutil", "System Utilities Library"},
    {"libvgl", "Video Graphics Library"},
    {"libx86_64", "x86_64 Architecture Library"},
    {"libxo", "Text, XML, JSON, and HTML Output Emission Library"},
    {"libz", "Compression Library"},
}};
static_assert(Sorted(Libraries));

} // namespace

std::string Volumename(std::string_view section) {
    std::string_view volume = Find(Volumes, section);
    // The result is a copy, so it does not depend on how long the section's text lives. An empty
    // section gives an empty volume, for which Settitles writes LOCAL unless an architecture was
    // added.
    return std::string(volume.empty() ? section : volume);
}

// The match is exact, with case and hyphen: "ansiC" gives an empty view. Nothing is put in its
// place, so the caller has to test for that.
std::string_view Standard(std::string_view name) {
    return Find(Standards, name);
}

std::string_view Library(std::string_view name) {
    return Find(Libraries, name);
}

// The known forms are matched exactly, and whatever fits none of them ends in the last branch, so
// there is a usable text for every argument.
std::string Attext(std::string_view version) {
    std::string text;
    // The size is tested before the characters are read, which also keeps "v10" out of this
    // branch. "v7" passes and gives "Version\~7 AT&T UNIX".
    if (version.size() == 2 && version[0] == 'v' && version[1] >= '1' && version[1] <= '7') {
        text = "Version\\~";
        text += version[1];
        text += " AT&T UNIX";
    } else if (version == "32v") {
        text = "Version\\~7 AT&T UNIX/32V";
    } else if (version == "III") {
        text = "AT&T System\\~III UNIX";
    } else if (version == "V") {
        text = "AT&T System\\~V UNIX";
    } else if (version.size() == 3 && version.substr(0, 2) == "V." && version[2] >= '1' &&
               version[2] <= '4') {
        // Only "V.1" to "V.4" get here, as "V" alone was taken by the branch before: "V.4" gives
        // "AT&T System\~V Release\~4 UNIX".
        text = "AT&T System\\~V Release\\~";
        text += version[2];
        text += " UNIX";
    } else {
        // Forms outside the ranges above are kept as given: "v8" becomes "AT&T UNIX v8". Without
        // an argument no blank is added, so the text does not end in one.
        text = "AT&T UNIX";
        if (!version.empty()) {
            text += ' ';
            text += version;
        }
    }
    return text;
}

// Either argument may be empty: with no version the text begins at "BSD", and with no variant no
// hyphen is written.
std::string Bxtext(std::string_view version, std::string_view variant) {
    std::string text(version);
    text += "BSD";
    if (!variant.empty()) { // capitalised, as with mandoc
        text += '-';
        text += variant;
        // The variant was appended last, so its first letter stands its own length before the end:
        // "4.3BSD-tahoe" has 12 characters, less 5 gives index 7, the "t". The reference is taken
        // after the last append, since growing the string could move its characters.
        char& first = text[text.size() - variant.size()];
        // Only a to z are changed, whatever the locale; a variant that begins with a digit or a
        // capital stays as it is.
        if (first >= 'a' && first <= 'z') first = char(first - 'a' + 'A');
    }
    return text;
}

} // namespace norva::mdoc
