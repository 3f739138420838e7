// The output device: escape-string decoding, the built-in devices and device.cf.
#include "device/device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/state.h"
#include "driver/reset.h"
#include "tests/unit/formatter_testing.h"

namespace norva {
namespace {

// Captures what the device configuration writes on the diagnostic stream.
class Devicetest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resetstate(the_formatter);
        the_formatter.run.Errstream = open_memstream(&buf_, &size_);
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/norva-device-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Only the path is set here; the file does not exist until a test calls Conf().
        conf_ = dir_ + "/device.cf";
    }
    void TearDown() override {
        std::fclose(the_formatter.run.Errstream);
        the_formatter.run.Errstream = nullptr;
        std::free(buf_);
        // The file has to go first, since rmdir removes only empty directories. In tests that
        // never wrote the file this call fails without harm.
        std::remove(conf_.c_str());
        rmdir(dir_.c_str());
        Resetstate(the_formatter);
    }
    // Returns everything written since SetUp, not just what is new. A test that compares the whole
    // text must therefore list the messages of all its earlier steps.
    std::string Messages() {
        std::fflush(the_formatter.run.Errstream);
        return std::string(buf_, size_);
    }
    // Writes the configuration file and points -c at it.
    void Conf(const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before Readdev opens it. A second call replaces the former contents.
        std::ofstream(conf_, std::ios::binary) << text;
        // Devconf borrows the characters of conf_, so conf_ must not change while the formatter
        // may still read the path.
        the_formatter.run.Devconf = conf_.c_str();
    }

    std::string dir_, conf_;
    char* buf_ = nullptr;
    std::size_t size_ = 0;
};

// Uses the stored length instead of stopping at a NUL, because device strings may contain one. A
// null pointer reads "<null>" and so differs from an empty string.
std::string Bytes(const Strptr& s, int16_t len) {
    return s ? std::string(s.get(), len) : "<null>";
}

// ---------------------------------------------------------------------------------------------
// Convstr

struct Convcase {
    const char* text;
    std::string bytes; // the decoded bytes, or the reason of the message
    bool ok;
};

TEST_F(Devicetest, ConvstrDecodesEscapes) {
    // Octal escapes need exactly three digits and hexadecimal ones exactly two, after a lower-case
    // "x". "\377" is 255, the largest byte; "\400" would be 256 and is refused. Any other
    // character after a backslash stands for itself, so "\n" is the letter n. The rows with a NUL
    // give their length explicitly, since a plain literal would end there.
    const Convcase cases[] = {
        {"", "", true},
        {"plain", "plain", true},
        {"\\033[1m", "\033[1m", true},
        {"\\x1b", "\x1b", true},
        {"\\x1B", "\x1b", true},
        {"\\E", "\x1b", true},
        {"\\e", "\x1b", true},
        {"\\377", "\xff", true},
        {"\\000", std::string(1, '\0'), true},
        {"a\\000b", std::string("a\0b", 3), true},
        {"\\\\", "\\", true},
        {"\\n", "n", true},
        {"\\8", "8", true},
        {"\\X41", "X41", true},
        {"\\x41\\x42", "AB", true},
        {"\\33q", "non-octal char", false},
        {"\\33", "non-octal char", false},
        {"\\3", "non-octal char", false},
        {"\\400", "octal char > 0377", false},
        {"\\777", "octal char > 0377", false},
        {"\\x1", "non-hex char", false},
        {"\\x", "non-hex char", false},
        {"\\xg1", "non-hex char", false},
        {"\\x1g", "non-hex char", false},
        {"abc\\", "no char after \\", false},
        {"\\", "no char after \\", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value no success can return, so a length that was never set would be
        // noticed, also for empty text, whose length is 0.
        int16_t len = -1;
        Strptr s = Convstr(the_formatter, c.text, len);
        if (c.ok) {
            ASSERT_TRUE(s);
            EXPECT_EQ(len, static_cast<int16_t>(c.bytes.size()));
            EXPECT_EQ(std::string(s.get(), len), c.bytes);
            // The terminator lies outside the counted length, which lets callers use the result as
            // a C string as well.
            EXPECT_EQ(s[len], '\0');
        } else {
            EXPECT_FALSE(s);
        }
    }
    // Every failure printed its reason and the escape text as written.
    std::string msgs = Messages();
    // The loop above checks failing rows only for a null result. Here one escape of each kind of
    // failure is matched with its message.
    EXPECT_NE(msgs.find("norva: non-octal char : \\33q\n"), std::string::npos);
    EXPECT_NE(msgs.find("norva: octal char > 0377 : \\400\n"), std::string::npos);
    EXPECT_NE(msgs.find("norva: non-hex char : \\x1\n"), std::string::npos);
    EXPECT_NE(msgs.find("norva: no char after \\ : abc\\\n"), std::string::npos);
}

TEST_F(Devicetest, ReadfontSplitsAtFirstEquals) {
    Strptr name, str;
    // The result is the decoded length: "\E" is one byte and "(s10H" five, which makes 6.
    EXPECT_EQ(Readfont(the_formatter, "lp", "pica=\\E(s10H", name, str), 6);
    EXPECT_STREQ(name.get(), "pica");
    EXPECT_EQ(std::string(str.get(), 6), "\x1b(s10H");

    // Only the first "=" divides the line; the name before it may be empty and later ones belong
    // to the string.
    EXPECT_EQ(Readfont(the_formatter, "lp", "=a=b", name, str), 3);
    EXPECT_STREQ(name.get(), "");
    EXPECT_STREQ(str.get(), "a=b");

    // An empty string is a success with length 0. Callers must test for a negative result, not for
    // zero.
    EXPECT_EQ(Readfont(the_formatter, "lp", "x=", name, str), 0);
    EXPECT_STREQ(name.get(), "x");

    EXPECT_LT(Readfont(the_formatter, "lp", "noequals", name, str), 0);
    EXPECT_LT(Readfont(the_formatter, "lp", "bad=\\x", name, str), 0);
    EXPECT_EQ(Messages(), "norva: bad lp font line format: noequals\n"
                          "norva: non-hex char : \\x\n");
}

// ---------------------------------------------------------------------------------------------
// Built-in devices

TEST_F(Devicetest, BuiltinDevicesIgnoreCase) {
    // The spelling of the name does not matter for built-in devices, unlike the sections of
    // device.cf.
    for (const char* name : {"ansi", "ANSI", "Ansi"}) {
        SCOPED_TRACE(name);
        the_formatter.run.Device = name;
        the_formatter.run.Devconf = "/nonexistent/device.cf"; // never opened for a built-in device
        EXPECT_EQ(Readdev(the_formatter), 0);
        EXPECT_EQ(the_formatter.device.Devtype, 1);
        // Bold is shown in reverse video (7) and italic as underline (4); 0 switches both off
        // again.
        EXPECT_EQ(Bytes(the_formatter.device.Boldstr, the_formatter.device.Boldlen), "\033[7m");
        EXPECT_EQ(Bytes(the_formatter.device.Itstr, the_formatter.device.Itlen), "\033[4m");
        EXPECT_EQ(Bytes(the_formatter.device.Romstr, the_formatter.device.Romlen), "\033[0m");
        EXPECT_FALSE(the_formatter.device.Fontstr);
    }
    // "none" has the same device type as "ansi" but no strings. It runs after "ansi" on the same
    // formatter, so the strings left from there must have been dropped.
    for (const char* name : {"none", "NONE"}) {
        the_formatter.run.Device = name;
        EXPECT_EQ(Readdev(the_formatter), 0);
        EXPECT_EQ(the_formatter.device.Devtype, 1);
        EXPECT_FALSE(the_formatter.device.Boldstr);
        EXPECT_FALSE(the_formatter.device.Itstr);
        EXPECT_FALSE(the_formatter.device.Romstr);
        EXPECT_EQ(the_formatter.device.Boldlen + the_formatter.device.Itlen +
                      the_formatter.device.Romlen,
                  0);
    }
    // The cast gives the list a common element type; a bare nullptr next to string literals would
    // not compile. No device at all behaves like "normal".
    for (const char* name : {static_cast<const char*>(nullptr), "normal", "Normal"}) {
        the_formatter.run.Device = name;
        EXPECT_EQ(Readdev(the_formatter), 0);
        EXPECT_EQ(the_formatter.device.Devtype, 0);
        EXPECT_FALSE(the_formatter.device.Boldstr);
    }
    EXPECT_EQ(Messages(), "");
}

// Without a device name the message says NORMAL. A name that was given is quoted as the user wrote
// it, such as "Ansi".
TEST_F(Devicetest, FontIsIllegalForBuiltins) {
    the_formatter.run.Devfont = "pica";
    EXPECT_EQ(Readdev(the_formatter), 1);
    the_formatter.run.Device = "normal";
    EXPECT_EQ(Readdev(the_formatter), 1);
    the_formatter.run.Device = "Ansi";
    EXPECT_EQ(Readdev(the_formatter), 1);
    the_formatter.run.Device = "none";
    EXPECT_EQ(Readdev(the_formatter), 1);
    EXPECT_EQ(Messages(), "norva: font pica for device NORMAL illegal\n"
                          "norva: font pica for device normal illegal\n"
                          "norva: font pica for device Ansi illegal\n"
                          "norva: font pica for device none illegal\n");
}

// ---------------------------------------------------------------------------------------------
// device.cf

TEST_F(Devicetest, ReadsTheSectionOfTheDevice) {
    // A line at the left margin names a section, and the indented lines below it define its
    // strings. Tabs and blanks both serve as indent. The "b" of the section "other" comes first
    // and must not be picked up.
    Conf("# sample\n"
         "other\n"
         "\tb=OTHER\n"
         "vt\n"
         "\tb=\\E[1m\n"
         "   i=\\E[4m\n"
         "\tr=\\E[0m\n");
    the_formatter.run.Device = "vt";
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(the_formatter.device.Devtype, 1);
    EXPECT_EQ(Bytes(the_formatter.device.Boldstr, the_formatter.device.Boldlen), "\033[1m");
    EXPECT_EQ(Bytes(the_formatter.device.Itstr, the_formatter.device.Itlen), "\033[4m");
    EXPECT_EQ(Bytes(the_formatter.device.Romstr, the_formatter.device.Romlen), "\033[0m");
    EXPECT_EQ(Messages(), "");
}

TEST_F(Devicetest, FindsTheFileInTheLibraryDirectory) {
    Conf("lib\n b=B\n");
    // Without an explicit path the file is looked for as device.cf in the directory that NORVALIB
    // names.
    the_formatter.run.Devconf = nullptr;
    const char* old = std::getenv("NORVALIB");
    // A copy is needed, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("NORVALIB", dir_.c_str(), 1);
    the_formatter.run.Device = "lib";
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(Bytes(the_formatter.device.Boldstr, the_formatter.device.Boldlen), "B");
    the_formatter.run.Device = "nosuch";
    EXPECT_EQ(Readdev(the_formatter), 1);
    // The environment outlives the fixture, so the variable is put back by hand; if it was not set
    // before, it is removed and not left empty.
    if (old)
        setenv("NORVALIB", saved.c_str(), 1);
    else
        unsetenv("NORVALIB");
    EXPECT_EQ(Messages(), "norva: can't find device nosuch in " + conf_ + "\n");
}

TEST_F(Devicetest, HeaderMatchesExactly) {
    // Two near misses come before the real section: one with a blank at the end and one in
    // capitals. Taking either would yield "wrong" or no string at all.
    Conf("vt \nVT\n\tb=wrong\nvt\n\tb=right\n");
    the_formatter.run.Device = "vt";
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(Bytes(the_formatter.device.Boldstr, the_formatter.device.Boldlen), "right");
}

TEST_F(Devicetest, EmptyLineIsAHeaderWithAnEmptyName) {
    Conf("x\n\n\tb=empty\n");
    the_formatter.run.Device = "";
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(Bytes(the_formatter.device.Boldstr, the_formatter.device.Boldlen), "empty");
}

TEST_F(Devicetest, SectionEndsAtTheFirstLineThatIsNoDefinition) {
    // A definition is an indent of one kind, a single letter and "=". These lines each miss that
    // in one way: no indent, tab and blank mixed, two letters, a digit, or no "=". The "i" line
    // after them must then stay unread, and the end of the section is not an error.
    const char* enders[] = {"", "# comment", "next", "\t b=x", " \tb=x", "\tbb=x", "\t1=x", "\tb"};
    for (const char* ender : enders) {
        SCOPED_TRACE(ender);
        Conf(std::string("vt\n\tb=B\n") + ender + "\n\ti=I\n");
        the_formatter.run.Device = "vt";
        EXPECT_EQ(Readdev(the_formatter), 0);
        EXPECT_EQ(Bytes(the_formatter.device.Boldstr, the_formatter.device.Boldlen), "B");
        EXPECT_FALSE(the_formatter.device.Itstr);
    }
    // A second section of the same name is never read.
    Conf("vt\n\tb=B\nvt\n\ti=I\n");
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_FALSE(the_formatter.device.Itstr);
    EXPECT_EQ(Messages(), "");
}

// A tab, "b", "=" and 252 characters add up to 255, the longest line read in one piece.
TEST_F(Devicetest, LongLinesAreSplit) {
    // 255 characters make one line; the 256th starts a new one, which ends the section.
    std::string exact = "\tb=" + std::string(252, 'x');
    // The newline after a line of full length belongs to that line. If it were left over it would
    // read as an empty line and end the section before "i".
    Conf("vt\n" + exact + "\n\ti=I\n");
    the_formatter.run.Device = "vt";
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(the_formatter.device.Boldlen, 252);
    EXPECT_EQ(Bytes(the_formatter.device.Itstr, the_formatter.device.Itlen), "I");

    // The string keeps its first 252 characters. The leftover "yz" is read as a line of its own,
    // is no definition and so hides the "i" after it.
    Conf("vt\n" + exact + "yz\n\ti=I\n");
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(the_formatter.device.Boldlen, 252);
    EXPECT_FALSE(the_formatter.device.Itstr);

    // The rest of a long line can itself be a definition.
    Conf("vt\n\tb=" + std::string(252, 'x') + "\ti=I\n");
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(Bytes(the_formatter.device.Itstr, the_formatter.device.Itlen), "I");
}

TEST_F(Devicetest, RepeatedDefinitionsWarnAndTheLaterWins) {
    Conf("vt\n\tb=1\n\tb=2\n  i=1\n  i=2\n\tr=1\n\tr=\n");
    the_formatter.run.Device = "vt";
    // Repeats are reported but do not count as errors, so the result is still 0.
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(Bytes(the_formatter.device.Boldstr, the_formatter.device.Boldlen), "2");
    EXPECT_EQ(Bytes(the_formatter.device.Itstr, the_formatter.device.Itlen), "2");
    // The later "r" is empty and still replaces the first. The string exists with length 0, which
    // differs from having none.
    ASSERT_TRUE(the_formatter.device.Romstr);
    EXPECT_EQ(the_formatter.device.Romlen, 0);
    EXPECT_EQ(Messages(), "norva: dup bold for vt in " + conf_ + ": \tb=2\n" +
                              "norva: dup italic for vt in " + conf_ + ":   i=2\n" +
                              "norva: dup roman for vt in " + conf_ + ": \tr=\n");
}

// A bad value or an unknown letter does not end the section, so "i" is still read. The result is 1
// for three bad lines, not 3. "B" is unknown because the letters are case-sensitive.
TEST_F(Devicetest, ErrorsAreCountedAndReadingGoesOn) {
    Conf("vt\n\tb=\\x1\n\tq=1\n\tB=1\n\ti=I\n");
    the_formatter.run.Device = "vt";
    EXPECT_EQ(Readdev(the_formatter), 1);
    EXPECT_FALSE(the_formatter.device.Boldstr);
    EXPECT_EQ(Bytes(the_formatter.device.Itstr, the_formatter.device.Itlen), "I");
    EXPECT_EQ(Messages(), "norva: non-hex char : \\x1\n"
                          "norva: unknown device vt line: \tq=1\n"
                          "norva: unknown device vt line: \tB=1\n");
}

// A file that cannot be opened and a file without the section both fail with 1, each with its own
// message.
TEST_F(Devicetest, MissingFileAndDevice) {
    the_formatter.run.Devconf = "/nonexistent/dir/device.cf";
    the_formatter.run.Device = "vt";
    EXPECT_EQ(Readdev(the_formatter), 1);
    Conf("other\n\tb=1\n");
    EXPECT_EQ(Readdev(the_formatter), 1);
    EXPECT_EQ(Messages(), "norva: can't open config file: /nonexistent/dir/device.cf\n"
                          "norva: can't find device vt in " +
                              conf_ + "\n");
}

TEST_F(Devicetest, FontLines) {
    // A font line has a second "=" that divides the font's name from its escape string. Of the two
    // lines for "pica" the first is used, and reading goes on to the "b" line after them.
    const std::string sec = "lp\n"
                            "\tf=elite=\\E(s12H\n"
                            "\tf=pica=\\E(s10H\n"
                            "\tf=pica=second\n"
                            "\tb=\\E(s3B\n";
    Conf(sec);
    the_formatter.run.Device = "lp";
    the_formatter.run.Devfont = "pica";
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(Bytes(the_formatter.device.Fontstr, the_formatter.device.Fontlen), "\033(s10H");
    EXPECT_EQ(Bytes(the_formatter.device.Boldstr, the_formatter.device.Boldlen), "\033(s3B");

    // Without -f the font lines are not read, even a malformed one.
    Conf("lp\n\tf=broken\n\tb=B\n");
    // Devfont stays set between the steps of this test, so it has to be cleared to try the case
    // without a font.
    the_formatter.run.Devfont = nullptr;
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_FALSE(the_formatter.device.Fontstr);

    // Once the font is found, later font lines are skipped unread.
    Conf("lp\n\tf=pica=P\n\tf=broken\n");
    the_formatter.run.Devfont = "pica";
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_EQ(Bytes(the_formatter.device.Fontstr, the_formatter.device.Fontlen), "P");

    // Font names compare case-sensitively; an empty escape string is a font.
    Conf("lp\n\tf=PICA=X\n\tf=pica=\n");
    // "PICA" is passed over. The matching line has an empty string, which must count as found, so
    // the check is for a pointer and not for a length.
    EXPECT_EQ(Readdev(the_formatter), 0);
    ASSERT_TRUE(the_formatter.device.Fontstr);
    EXPECT_EQ(the_formatter.device.Fontlen, 0);
    EXPECT_EQ(Messages(), "");
}

// Font lines are parsed in full until the wanted font is found, so an error in any line before it
// counts, even one for another font.
TEST_F(Devicetest, FontErrors) {
    the_formatter.run.Device = "lp";
    the_formatter.run.Devfont = "pica";
    // A malformed line before the wanted one fails the device.
    Conf("lp\n\tf=broken\n\tf=pica=P\n");
    EXPECT_EQ(Readdev(the_formatter), 1);
    // A line for another font only: not found.
    Conf("lp\n\tf=elite=E\n");
    EXPECT_EQ(Readdev(the_formatter), 1);
    // A bad escape in another font's line is an error too.
    Conf("lp\n\tf=elite=\\400\n\tf=pica=P\n");
    // The string of "elite" is decoded before its name is compared, so its bad escape fails the
    // device although "pica" is correct.
    EXPECT_EQ(Readdev(the_formatter), 1);
    EXPECT_EQ(Messages(), "norva: bad lp font line format: broken\n"
                          "norva: font pica for device lp not found in " +
                              conf_ +
                              "\n"
                              "norva: octal char > 0377 : \\400\n");
}

TEST_F(Devicetest, StringsAreClearedOnEachRun) {
    Conf("vt\n\tb=B\n");
    the_formatter.run.Device = "vt";
    EXPECT_EQ(Readdev(the_formatter), 0);
    // "none" sets no strings itself, so the bold string of the run before would stay in use if
    // Readdev did not drop it together with its length.
    the_formatter.run.Device = "none";
    EXPECT_EQ(Readdev(the_formatter), 0);
    EXPECT_FALSE(the_formatter.device.Boldstr);
    EXPECT_EQ(the_formatter.device.Boldlen, 0);
}

} // namespace
} // namespace norva
