// Snapshots of the library state (snapshot/): through the real binary, a run from a snapshot
// gives what a run that reads the library files gives, and a snapshot that is stale, damaged,
// from another build, that can't be written or that runs race to write is never used wrongly;
// in this process, an image reads back as the state it was made from, and a damaged one is
// refused without reading outside it.
#include "snapshot/snapshot.h"
#include "snapshot/state_image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/report.h"
#include "device/glyphs.h"
#include "driver/startup.h"
#include "input/pass1.h"
#include "output/pass3.h"
#include "tests/unit/run_testing.h"

namespace norva {
namespace {

namespace fs = std::filesystem;

using testing::Outcome;
using testing::readFile;
using testing::writeFile;

// A file's identity: a snapshot that a run replaced is a new file.
struct Identity {
    ino_t inode = 0;
    long long modified = 0;
    bool operator==(const Identity&) const = default;
};

Identity identity(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {info.st_ino,
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// A page that uses the package, a glyph of the glyph table, a device character and a string the
// test may define in the package.
constexpr const char* Page = R"(.TH SNAP 1
.SH NAME
snap \- a page \(em with a glyph
.SH DESCRIPTION
Text \(bu and \*(Xx here, \(*a.
)";

class Snapshots : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/norva-snapshot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        lib_ = dir_ / "lib";
        fs::create_directories(lib_);
        for (const auto& entry : fs::directory_iterator(REPO_LIB_DIR))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), lib_ / entry.path().filename());
        settle();
        writeFile(dir_ / "page.1", Page);
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The library files as installed ones are: older than the run (a run saves a snapshot only
    // of files that have settled), each modified at its own time.
    void settle() {
        int age = 60;
        for (const auto& entry : fs::directory_iterator(lib_))
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(),
                                    fs::file_time_type::clock::now() - std::chrono::minutes(age++));
    }

    // norva with the arguments, snapshots beside the library (cache is NORVACACHE: "" turns them
    // off); env is put before the command.
    Outcome run(const std::string& args, const std::string& cache = "none",
                const std::string& env = "") const {
        const fs::path out = dir_ / "run.out", err = dir_ / "run.err";
        const std::string cachedir = cache == "none" ? (dir_ / "nocache" / "x").string() : cache;
        const std::string command =
            "cd '" + dir_.string() + "' && env -i NORVALIB='" + lib_.string() + "' NORVACACHE='" +
            cachedir + "' TERM=dumb LC_ALL=C " + env + " '" + program_.string() + "' " + args +
            " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int result = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        outcome.out = readFile(out);
        outcome.err = readFile(err);
        return outcome;
    }

    // The same without snapshots.
    Outcome reference(const std::string& args, const std::string& env = "") const {
        return run(args, "", env);
    }

    // The snapshot files of a directory.
    static std::vector<fs::path> files(const fs::path& directory) {
        std::vector<fs::path> found;
        if (!fs::is_directory(directory)) return found;
        for (const auto& entry : fs::directory_iterator(directory)) found.push_back(entry.path());
        return found;
    }

    // The one snapshot beside the library.
    fs::path snapshot() const {
        const std::vector<fs::path> found = files(lib_ / "snapshots");
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found.front();
    }

    fs::path dir_;
    fs::path lib_;
    fs::path program_ = NORVA_BIN; // the norva that run() starts
};

// A copy of the program with another build identity: its GNU build-id note changed in one byte.
bool Copywithotheridentity(const fs::path& from, const fs::path& to) {
    std::string bytes = readFile(from);
    // The note's header: a name of 4 bytes, a description of 20, type 3 (NT_GNU_BUILD_ID), "GNU".
    const std::string header("\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU\0", 16);
    const std::size_t at = bytes.find(header);
    if (at == std::string::npos || at + header.size() + 20 > bytes.size()) return false;
    bytes[at + header.size()] ^= 0x5A;
    writeFile(to, bytes);
    fs::permissions(to, fs::perms::owner_all);
    return true;
}

TEST_F(Snapshots, ARunFromTheSnapshotGivesWhatTheLibraryGives) {
    writeFile(dir_ / "own.cf", "mine\n\tb=<b>\n\ti=<i>\n\tr=</>\n\tf=big=<big>\n");
    fs::last_write_time(dir_ / "own.cf", fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string own = "-c " + (dir_ / "own.cf").string() + " -d mine -f big -man page.1";
    for (const std::string& args :
         {std::string("-man page.1"), std::string("page.1"), std::string("-man -rLL=40n page.1"),
          std::string("-mdoc page.1"), std::string("-ms page.1"), std::string("-me page.1"),
          std::string("-d ansi -man page.1"), std::string("-d laserjet -f elite -man page.1"),
          std::string("-n 7 -o 1 -man page.1"), own}) {
        SCOPED_TRACE(args);
        fs::remove_all(lib_ / "snapshots");
        const Outcome expected = reference(args, "SOURCE_DATE_EPOCH=86400");
        EXPECT_TRUE(files(lib_ / "snapshots").empty()) << "no snapshot without snapshots";
        EXPECT_EQ(run(args, "none", "SOURCE_DATE_EPOCH=86400"), expected)
            << "the run that saves it";
        const fs::path saved = snapshot();
        const Identity before = identity(saved);
        EXPECT_EQ(run(args, "none", "SOURCE_DATE_EPOCH=86400"), expected) << "from the snapshot";
        EXPECT_EQ(identity(saved), before) << "the snapshot was used, not made again";
    }
}

TEST_F(Snapshots, SettingsTheLibraryReadsAtLoadTimeHaveTheirOwnSnapshot) {
    const Outcome narrow = reference("-man -rLL=40n page.1");
    const Outcome wide = reference("-man page.1");
    ASSERT_NE(narrow.out, wide.out);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(run("-man -rLL=40n page.1"), narrow);
        EXPECT_EQ(run("-man page.1"), wide);
    }
    EXPECT_EQ(files(lib_ / "snapshots").size(), 2u);
    // The date the package is given is part of its state.
    const Outcome day1 = reference("-ms page.1", "SOURCE_DATE_EPOCH=86400");
    const Outcome day2 = reference("-ms page.1", "SOURCE_DATE_EPOCH=864000");
    EXPECT_EQ(run("-ms page.1", "none", "SOURCE_DATE_EPOCH=86400"), day1);
    EXPECT_EQ(run("-ms page.1", "none", "SOURCE_DATE_EPOCH=864000"), day2);
    EXPECT_EQ(run("-ms page.1", "none", "SOURCE_DATE_EPOCH=86400"), day1);
    // A package that reads today's date without being given it keeps no snapshot.
    writeFile(lib_ / "mdated.mac", ".ds Xx \\n[year]\n");
    settle();
    const std::size_t before = files(lib_ / "snapshots").size();
    const Outcome dated = reference("-mdated page.1", "SOURCE_DATE_EPOCH=86400");
    EXPECT_NE(dated.out.find("1970"), std::string::npos) << dated;
    EXPECT_EQ(run("-mdated page.1", "none", "SOURCE_DATE_EPOCH=86400"), dated);
    EXPECT_EQ(files(lib_ / "snapshots").size(), before);
}

// A library file edited after the snapshot was made: the next run reads the library.
TEST_F(Snapshots, AStaleSnapshotIsNotUsed) {
    struct Edit {
        const char* file;
        std::string text;
        const char* shows;
    };
    const std::vector<Edit> edits = {
        {"dumb.dev", ".ds Xx DEVICE\n", "DEVICE"},
        {"glyphs", ".^g em 2014 EM-DASH\n", "EM-DASH"},
        {"man.mac", ".ds Xx EDITED\n", "EDITED"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.file);
        EXPECT_EQ(run("-man page.1"), reference("-man page.1"));
        const Identity before = identity(snapshot());
        std::ofstream(lib_ / edit.file, std::ios::app) << edit.text;
        settle();
        const Outcome expected = reference("-man page.1");
        EXPECT_NE(expected.out.find(edit.shows), std::string::npos) << expected;
        EXPECT_EQ(run("-man page.1"), expected);
        EXPECT_NE(identity(snapshot()), before) << "a new snapshot is made";
        EXPECT_EQ(run("-man page.1"), expected);
    }
    // The device configuration file that -d reads.
    const std::string laserjet = "-d laserjet -man page.1";
    EXPECT_EQ(run(laserjet), reference(laserjet));
    std::string conf = readFile(lib_ / "device.cf");
    conf.replace(conf.find("\tb=\\E(s3B"), 10, "\tb=<BOLD>");
    writeFile(lib_ / "device.cf", conf);
    settle();
    const Outcome edited = reference(laserjet);
    EXPECT_NE(edited.out.find("<BOLD>"), std::string::npos) << edited;
    EXPECT_EQ(run(laserjet), edited);
    // A file the library looked for and did not find, which is there now.
    writeFile(lib_ / "extra.mac", ".ds Xx FOUND\n");
    std::ofstream(lib_ / "man.mac", std::ios::app) << ".mso extra2.mac\n";
    settle();
    EXPECT_EQ(run("-man page.1"), reference("-man page.1"));
    fs::rename(lib_ / "extra.mac", lib_ / "extra2.mac");
    settle();
    const Outcome found = reference("-man page.1");
    EXPECT_NE(found.out.find("FOUND"), std::string::npos);
    EXPECT_EQ(run("-man page.1"), found);
}

// The damages a snapshot file may come to: each is noticed, the library read as without
// snapshots, and a good snapshot made again.
TEST_F(Snapshots, ADamagedOrForeignSnapshotIsNotUsed) {
    struct Damage {
        const char* name;
        void (*apply)(std::string& bytes);
    };
    const std::vector<Damage> damages = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"truncated to its header", [](std::string& b) { b.resize(12); }},
        {"truncated to half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"one byte short", [](std::string& b) { b.pop_back(); }},
        {"one byte more", [](std::string& b) { b.push_back('x'); }},
        {"another format version", [](std::string& b) { ++b[8]; }},
        {"another program", [](std::string& b) { ++b[16]; }},
        {"a changed byte in the middle", [](std::string& b) { b[b.size() / 2] ^= 1; }},
        {"a changed byte near the end", [](std::string& b) { b[b.size() - 100] ^= 0x40; }},
        {"not a snapshot", [](std::string& b) { b.assign(b.size(), 'x'); }},
    };
    const Outcome expected = reference("-man page.1");
    EXPECT_EQ(run("-man page.1"), expected);
    const fs::path saved = snapshot();
    const std::string good = readFile(saved);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::string bytes = good;
        damage.apply(bytes);
        writeFile(saved, bytes);
        EXPECT_EQ(run("-man page.1"), expected);
        EXPECT_EQ(readFile(snapshot()), good) << "a good snapshot is made again";
    }
}

// Neither beside the library nor in the cache can a snapshot be written: the run is as without.
TEST_F(Snapshots, ASnapshotThatCantBeWrittenIsLeftOut) {
    writeFile(dir_ / "blocked", "");
    if (::geteuid() != 0) { // a read-only library directory (root writes in any)
        fs::permissions(lib_, fs::perms::owner_read | fs::perms::owner_exec);
        const Outcome expected = reference("-man page.1");
        EXPECT_EQ(run("-man page.1", (dir_ / "blocked" / "cache").string()), expected);
        EXPECT_FALSE(fs::exists(lib_ / "snapshots"));
        fs::permissions(lib_, fs::perms::owner_all);
    }
    writeFile(lib_ / "snapshots", "a file where the directory would be\n");
    const Outcome expected = reference("-man page.1");
    EXPECT_EQ(run("-man page.1", (dir_ / "blocked" / "cache").string()), expected);
    EXPECT_EQ(run("-man page.1", (dir_ / "blocked" / "cache").string()), expected);
    EXPECT_EQ(readFile(lib_ / "snapshots"), "a file where the directory would be\n");
    // With a cache directory, the snapshot goes there, and is used from there.
    const fs::path cache = dir_ / "cache";
    EXPECT_EQ(run("-man page.1", cache.string()), expected);
    ASSERT_EQ(files(cache).size(), 1u);
    const Identity before = identity(files(cache).front());
    EXPECT_EQ(run("-man page.1", cache.string()), expected);
    EXPECT_EQ(identity(files(cache).front()), before);
    // Its library directory is named in it: another library with the same files has its own.
    fs::create_directories(dir_ / "other");
    fs::copy(lib_, dir_ / "other" / "lib", fs::copy_options::recursive);
    fs::remove(dir_ / "other" / "lib" / "snapshots");
    std::ofstream(dir_ / "other" / "lib" / "man.mac", std::ios::app) << ".ds Xx OTHER\n";
    writeFile(dir_ / "other" / "lib" / "snapshots", "");
    const fs::path saved_lib = lib_;
    lib_ = dir_ / "other" / "lib";
    settle();
    const Outcome other = reference("-man page.1");
    EXPECT_NE(other.out.find("OTHER"), std::string::npos);
    EXPECT_EQ(run("-man page.1", cache.string()), other);
    EXPECT_EQ(files(cache).size(), 2u);
    lib_ = saved_lib;
    EXPECT_EQ(run("-man page.1", cache.string()), expected);
}

// Two builds of the program using one library (an installed one and a developer's) each keep
// their own snapshot, instead of replacing each other's on every run.
TEST_F(Snapshots, TwoBuildsSharingALibraryEachKeepTheirOwn) {
    const Outcome expected = reference("-man page.1");
    EXPECT_EQ(run("-man page.1"), expected);
    const fs::path first = snapshot();
    const Identity before = identity(first);
    const fs::path other = dir_ / "other-norva";
    ASSERT_TRUE(Copywithotheridentity(NORVA_BIN, other));
    program_ = other;
    EXPECT_EQ(run("-man page.1"), expected);
    EXPECT_EQ(run("-man page.1"), expected);
    EXPECT_EQ(files(lib_ / "snapshots").size(), 2u);
    program_ = NORVA_BIN;
    EXPECT_EQ(run("-man page.1"), expected);
    EXPECT_EQ(identity(first), before) << "the first build's snapshot was kept";
}

// A directory of snapshots does not grow without end as settings and builds come and go: the
// oldest are removed when one is written, other files are left alone.
TEST_F(Snapshots, TheOldestSnapshotsAreRemovedBeyondAFew) {
    fs::create_directories(lib_ / "snapshots");
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%016x.snap", 0xabc00 + i);
        writeFile(lib_ / "snapshots" / name, "an old snapshot\n");
        fs::last_write_time(lib_ / "snapshots" / name,
                            fs::file_time_type::clock::now() - std::chrono::hours(100 - i));
    }
    writeFile(lib_ / "snapshots" / "notes", "not a snapshot\n");
    const Outcome expected = reference("-man page.1");
    EXPECT_EQ(run("-man page.1"), expected);
    const std::vector<fs::path> left = files(lib_ / "snapshots");
    EXPECT_EQ(left.size(), 32u + 1u) << "32 snapshots and the other file";
    EXPECT_TRUE(fs::exists(lib_ / "snapshots" / "notes"));
    EXPECT_FALSE(fs::exists(lib_ / "snapshots" / "00000000000abc00.snap")) << "the oldest went";
    EXPECT_TRUE(fs::exists(lib_ / "snapshots" / "00000000000abc27.snap")) << "the newest stay";
    fs::path made;
    for (const fs::path& file : left)
        if (readFile(file).rfind("an old", 0) != 0 && file.filename() != "notes") made = file;
    ASSERT_FALSE(made.empty());
    const Identity before = identity(made);
    EXPECT_EQ(run("-man page.1"), expected);
    EXPECT_EQ(identity(made), before) << "the new snapshot is used";
}

// Runs that start together all find no snapshot and each write one: each leaves a whole file in
// place, and nothing else.
TEST_F(Snapshots, RunsRacingToWriteTheSnapshotEachLeaveAWholeOne) {
    const Outcome expected = reference("-man page.1");
    const std::string command = "cd '" + dir_.string() +
                                "' && for i in 1 2 3 4 5 6 7 8; do env -i NORVALIB='" +
                                lib_.string() + "' TERM=dumb LC_ALL=C '" + NORVA_BIN +
                                "' -man page.1 >race$i.out 2>race$i.err & done; wait";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(readFile(dir_ / ("race" + n + ".out")), expected.out) << "run " << n;
        EXPECT_EQ(readFile(dir_ / ("race" + n + ".err")), "") << "run " << n;
    }
    const fs::path saved = snapshot(); // one file, no temporary one left
    const Identity before = identity(saved);
    EXPECT_EQ(run("-man page.1"), expected);
    EXPECT_EQ(identity(saved), before) << "the snapshot left is good";
}

// The state after the library files, in this process.
class Images : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("NORVALIB", REPO_LIB_DIR, 1);
        setenv("NORVACACHE", "", 1); // no snapshot: the library files are read
        setenv("LC_ALL", "C", 1);
        unsetenv("TERM");
    }
    void TearDown() override {
        unsetenv("NORVACACHE");
        unsetenv("LC_ALL");
    }

    // The image of the state after the library files of the -man package.
    static std::string image() {
        Formatter f;
        std::string program = "norva", package = "-man", input = "/dev/null";
        char* argv[] = {program.data(), package.data(), input.data(), nullptr};
        DocumentSteps steps(f, 3, argv);
        EXPECT_EQ(Unimageable(f), nullptr);
        return Saveimage(f);
    }
};

TEST_F(Images, AnImageReadsBackAsTheStateItWasMadeFrom) {
    const std::string made = image();
    Formatter f;
    ASSERT_TRUE(Loadimage(f, Holdimage(made)));
    EXPECT_EQ(Saveimage(f), made);
    const Glyph* em = Lookglyph(f, "em");
    ASSERT_NE(em, nullptr) << "the glyph table, read when first asked for";
    EXPECT_EQ(em->utf8, "\xE2\x80\x94");
}

// Every prefix is refused; a changed byte may give another state, but never a read outside the
// image or a table pointing outside itself (the sanitizers watch).
TEST_F(Images, ADamagedImageIsRefusedWithoutReadingOutsideIt) {
    const std::string made = image();
    for (std::size_t n = 0; n < made.size(); n += 1 + n / 8) {
        Formatter f;
        EXPECT_FALSE(Loadimage(f, Holdimage(made.substr(0, n)))) << n << " bytes";
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> nowhere(std::fopen("/dev/null", "w"),
                                                                  std::fclose);
    for (std::size_t at = 0; at < made.size(); at += 53) {
        std::string changed = made;
        changed[at] = static_cast<char>(changed[at] ^ 0xA5);
        Formatter f;
        if (!Loadimage(f, Holdimage(changed))) continue;
        f.output.Outstream = f.run.Errstream = nowhere.get();
        try {
            for (const char* line : {".TH A 1", ".SH NAME", "a \\- b \\(em \\(bu \\*(Xx", ".PP",
                                     "text \\fBbold\\fP", ".TP", ".B x", "y"})
                Pass1(f, line);
            Pass1(f, nullptr);
            Finishpages(f);
        } catch (const RunAborted&) {
        }
    }
}

// The glyph table of an image is read where it lies: glyphs defined and redefined after it
// change the run's own copy of it, and the image stays as it was.
TEST_F(Images, AGlyphTableReadInPlaceBecomesTheRunsOwnWhenChanged) {
    const std::string made = image();
    auto bytes = std::make_shared<const std::string>(made);
    Formatter f;
    ASSERT_TRUE(Loadimage(f, {bytes, *bytes}));
    const Glyph* bullet = Lookglyph(f, "bu");
    ASSERT_NE(bullet, nullptr);
    const std::string bullet_utf8 = bullet->utf8;
    ASSERT_NE(Glyphforcode(f, 0x2014), nullptr);
    EXPECT_EQ(Glyphforcode(f, 0x2014)->utf8, "\xE2\x80\x94");
    Doglyph(f, ".^g em 2013 -", Break::yes);
    Doglyph(f, ".^g zz 263A :)", Break::yes);
    ASSERT_NE(Lookglyph(f, "em"), nullptr);
    EXPECT_EQ(Lookglyph(f, "em")->utf8, "\xE2\x80\x93");
    ASSERT_NE(Lookglyph(f, "zz"), nullptr);
    EXPECT_EQ(Lookglyph(f, "zz")->ascii, ":)");
    EXPECT_EQ(Glyphforcode(f, 0x263A), Lookglyph(f, "zz"));
    EXPECT_EQ(Lookglyph(f, "bu")->utf8, bullet_utf8);
    EXPECT_EQ(*bytes, made);
}

// Body lines are read where they lie in the image, which the formatter keeps: they outlive the
// caller's hold on it, and appending to, redefining or removing a macro of the image gives what
// it gives after the library files and leaves the image's bytes alone. A line whose NUL is gone
// is refused.
TEST_F(Images, BodyLinesAreReadFromTheImageAndLeaveItAlone) {
    const std::string made = image();
    const auto run = [](Formatter& f) {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        f.output.Outstream = out;
        for (const char* line : {".TH A 1", ".SH NAME", "a \\- b", ".am PP", "appended \\$0", "..",
                                 ".PP", "text", ".de SH", "new heading \\$1", "..", ".SH X",
                                 ".rm TP", ".TP", "after", ".IP tag 4", "item"})
            Pass1(f, line);
        Pass1(f, nullptr);
        Finishpages(f);
        Flushoutput(f);
        std::fclose(out);
        std::string written(text, size);
        std::free(text);
        return written;
    };
    Formatter read;
    std::string program = "norva", package = "-man", input = "/dev/null";
    char* argv[] = {program.data(), package.data(), input.data(), nullptr};
    DocumentSteps steps(read, 3, argv);
    const std::string expected = run(read);
    ASSERT_NE(expected.find("appended PP"), std::string::npos) << expected;
    ASSERT_NE(expected.find("new heading X"), std::string::npos) << expected;

    Formatter loaded;
    {
        auto bytes = std::make_shared<const std::string>(made);
        ASSERT_TRUE(Loadimage(loaded, {bytes, *bytes}));
        const std::string_view held = *bytes;
        bytes.reset(); // the formatter's hold alone
        EXPECT_EQ(run(loaded), expected);
        EXPECT_EQ(held, made);
    }

    const std::size_t line = made.find(std::string_view(".sp \\n[PD]u\0", 12));
    ASSERT_NE(line, std::string::npos);
    std::string unended = made;
    unended[line + 11] = 'x';
    Formatter refused;
    EXPECT_FALSE(Loadimage(refused, Holdimage(unended)));
}

} // namespace
} // namespace norva
