// formatDocument, the driver's entry for one document: a fatal error returns its status after its
// message and the output set so far, and a later document in the same process comes out exactly
// as from a process of its own (the real binary).
#include "driver/startup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/memory_stream.h"
#include "base/state.h"
#include "driver/reset.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/run_testing.h"

namespace norva {
namespace {

using testing::Outcome;
using testing::readFile;
using testing::writeFile;

// The variables a run reads from the environment, set for the test and given back after it.
class Environment {
  public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The libraries: the repository's (lib/common switches on the extended language), and one of an
// empty device file and an empty common file, where a run keeps the specified language and its
// capacities.
enum class Library { repository, empty };

class Documents : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/norva-documents-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        empty_lib_ = dir_ + "/lib";
        ASSERT_EQ(mkdir(empty_lib_.c_str(), 0700), 0);
        writeFile(empty_lib_ + "/dumb.dev", "");
        writeFile(empty_lib_ + "/common", "");
        environment_.set("NORVALIB", empty_lib_.c_str());
        environment_.set("TERM", nullptr);
        environment_.set("LC_ALL", "C");
        environment_.set("SOURCE_DATE_EPOCH", "0");
    }

    void TearDown() override {
        Resetstate(the_formatter);
        std::filesystem::remove_all(dir_);
    }

    // The path of a document written into the test's directory; @DIR@ in text stands for the
    // directory.
    std::string document(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::string contents = text;
        for (std::size_t at; (at = contents.find("@DIR@")) != std::string::npos;)
            contents.replace(at, 5, dir_);
        writeFile(path, contents);
        return path;
    }

    void useLibrary(Library library) {
        setenv("NORVALIB", library == Library::repository ? REPO_LIB_DIR : empty_lib_.c_str(), 1);
    }

    // A run of formatDocument in this process.
    Outcome runHere(Library library, const std::string& path) {
        useLibrary(library);
        std::string program = "norva", file = path;
        char* argv[] = {program.data(), file.data(), nullptr};
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Outcome outcome;
        outcome.status = formatDocument(the_formatter, 2, argv);
        outcome.out = ::testing::internal::GetCapturedStdout();
        outcome.err = ::testing::internal::GetCapturedStderr();
        return outcome;
    }

    // A run of the real binary, a process of its own.
    Outcome runAlone(Library library, const std::string& path) {
        useLibrary(library);
        const std::string out = dir_ + "/alone.out", err = dir_ + "/alone.err";
        const std::string command =
            std::string("'") + NORVA_BIN + "' '" + path + "' >'" + out + "' 2>'" + err + "'";
        const int result = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        outcome.out = readFile(out);
        outcome.err = readFile(err);
        return outcome;
    }

    std::string dir_;
    std::string empty_lib_;
    Environment environment_;
};

// An earlier document: one that a fatal error ends (status 1, with the last line of its
// messages), or one that ends normally with something still open.
struct EarlierCase {
    const char* name;
    Library library;
    std::string text;
    int status;
    std::string last_message;
};

std::string definitions(const char* request, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += std::string(".") + request + " " + char('a' + i / 10) + char('0' + i % 10);
        text += std::string(request) == "de" ? "\n..\n" : " 1\n";
    }
    return text;
}

std::string registerCalls(int count) {
    std::string calls;
    for (int i = 0; i < count; ++i)
        calls += ".R " + std::string{char('a' + i / 10), char('0' + i % 10)} + "\n";
    return calls;
}

std::vector<EarlierCase> earlierCases() {
    return {
        // Start-up defines CH: 99 more strings fill the table.
        {"strings", Library::empty,
         "Some text.\n.br\n" + definitions("ds", 99) + ".ds zz 2\nnot set\n", 1,
         ": out of space for string zz - .ds zz 2"},
        {"macros", Library::empty,
         "written before the end\n.br\n" + definitions("de", 100) + ".de zz\n", 1,
         ": macro table full at zz - .de zz"},
        // The 51st register is made inside a macro's expansion.
        {"registers in a macro", Library::empty, ".de R\n.nr \\$1 1\n..\n" + registerCalls(51), 1,
         ": out of number registers at f0 - .R f0"},
        // .ab inside a macro run by a loop, while a diversion and a second environment are
        // open,
        // an .ie waits for its .el and a right-aligned tab field is open at the line's start.
        {"abort deep inside", Library::repository,
         ".ta 30R\n"
         ".char \\[xx] \\fBbold\\fP\n"
         "Before the stop.\n"
         ".ie 0 never\n"
         ".ev side\n"
         ".di D\n"
         ".de M\n"
         ".ie \\\\n[i]>2 .ab stopped at \\\\n[i]\n"
         "..\n"
         ".nr i 0 1\n"
         ".while \\n+[i]<5 \\{\\\n"
         "text \\[xx]\n"
         ".br\n"
         "\tright\n"
         ".M\n"
         "\\}\n",
         1, "stopped at 3"},
        // .ab in a file read as Latin-1: the extended language, which its first line switches
        // on,
        // reads the declaration on the next.
        {"abort in a Latin-1 file", Library::empty,
         ".^l\n.\\\" -*- coding: latin-1 -*-\ncaf\xc3\xa9\n.ab\n", 1, "User Abort."},
        // No fatal error: the document ends inside .ig, and an .ie still waits for its .el.
        {"open at the end", Library::repository, ".ie 0 never\n.ig\nignored\n", 0, ""},
    };
}

// A document of the extended language that meets what the earlier documents leave behind: a
// .break outside a loop, a loop of macro calls, an .el without its .ie, tab stops, diversions,
// environments, a table, and UTF-8 text, also in an included file.
const std::string kExtendedDocument = "Tab\tstops and first, caf\xc3\xa9.\n"
                                      ".if c \\[xx] a character left behind\n"
                                      ".break\n"
                                      ".ta 30R\n"
                                      ".char \\[xx] \\fBbold\\fP\n"
                                      ".de M\n"
                                      ".ie \\\\n[i]>2 .tm at \\\\n[i]\n"
                                      ".el loop \\\\n[i]\n"
                                      "..\n"
                                      ".nr i 0 1\n"
                                      ".while \\n+[i]<5 \\{\\\n"
                                      ".M\n"
                                      "text \\[xx]\tright\n"
                                      "\\}\n"
                                      ".el a lone el is skipped\n"
                                      ".di D\n"
                                      "diverted\n"
                                      ".di\n"
                                      ".ev side\n"
                                      "in side\n"
                                      ".ev\n"
                                      ".D\n"
                                      ".so @DIR@/utf8.tr\n"
                                      ".TS\n"
                                      "l r.\n"
                                      "one\t1\n"
                                      "two\t2\n"
                                      ".TE\n";

const std::string kSpecifiedDocument = ".ds s string\n"
                                       ".de m\n"
                                       "macro \\\\$1\n"
                                       "..\n"
                                       ".nr r 7\n"
                                       "A \\*s, \\nr.\n"
                                       ".m arg\n";

TEST_F(Documents, AnEarlierDocumentLeavesNothingBehind) {
    document("utf8.tr", "caf\xc3\xa9\n");
    const std::string extended = document("extended.tr", kExtendedDocument);
    const std::string specified = document("specified.tr", kSpecifiedDocument);
    const Outcome extended_alone = runAlone(Library::repository, extended);
    const Outcome specified_alone = runAlone(Library::empty, specified);
    // Its .break outside a loop has a message, as in groff, and the status is 1.
    ASSERT_EQ(extended_alone.status, 1) << extended_alone;
    ASSERT_NE(extended_alone.err.find("no while loop"), std::string::npos) << extended_alone;
    ASSERT_EQ(specified_alone.status, 0) << specified_alone;
    for (const EarlierCase& c : earlierCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = document("earlier.tr", c.text);
        const Outcome earlier = runHere(c.library, path);
        EXPECT_EQ(earlier.status, c.status);
        EXPECT_TRUE(earlier.err.ends_with(c.last_message + (c.status != 0 ? "\n" : "")))
            << earlier.err;
        EXPECT_EQ(earlier, runAlone(c.library, path));
        EXPECT_EQ(runHere(Library::repository, extended), extended_alone);
        EXPECT_EQ(runHere(c.library, path), earlier);
        EXPECT_EQ(runHere(Library::empty, specified), specified_alone);
    }
}

// Two formatters in one process, each with a document of its own (one in each language), stepped
// in turn line by line: each document comes out exactly as from a process of its own.
TEST_F(Documents, TwoFormattersSteppedInTurnGiveWhatEachGivesAlone) {
    document("utf8.tr", "caf\xc3\xa9\n");
    const std::string paths[2] = {document("extended.tr", kExtendedDocument),
                                  document("specified.tr", kSpecifiedDocument)};
    const Library libraries[2] = {Library::repository, Library::empty};
    std::unique_ptr<Formatter> formatters[2];
    std::unique_ptr<DocumentSteps> documents[2];
    MemoryStream out[2], err[2];
    // A run keeps pointers into its command line, which lives as long as the run.
    std::string programs[2] = {"norva", "norva"}, files[2] = {paths[0], paths[1]};
    for (int i = 0; i < 2; ++i) {
        formatters[i] = std::make_unique<Formatter>();
        formatters[i]->output.Outstream = out[i].stream();
        useLibrary(libraries[i]);
        char* argv[] = {programs[i].data(), files[i].data(), nullptr};
        documents[i] = std::make_unique<DocumentSteps>(*formatters[i], 2, argv);
        formatters[i]->run.Errstream = err[i].stream();
    }
    int steps = 0;
    for (bool more = true; more; ++steps) {
        more = false;
        for (auto& document : documents) more = document->step() || more;
    }
    EXPECT_GT(steps, 20);
    for (int i = 0; i < 2; ++i) {
        Outcome stepped;
        stepped.status = documents[i]->finish();
        stepped.out = out[i].take();
        stepped.err = err[i].take();
        EXPECT_EQ(stepped, runAlone(libraries[i], paths[i])) << paths[i];
    }
}

// Two formatters on two threads at once, each with a document of its own, as the mode of many
// documents runs them: each document comes out exactly as from a process of its own.
TEST_F(Documents, TwoFormattersOnTwoThreadsGiveWhatEachGivesAlone) {
    document("utf8.tr", "caf\xc3\xa9\n");
    const std::string paths[2] = {document("extended.tr", kExtendedDocument),
                                  document("specified.tr", kSpecifiedDocument)};
    useLibrary(Library::repository); // one library: the environment is the process's
    MemoryStream out[2], err[2];
    int status[2] = {-1, -1};
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                Formatter formatter;
                formatter.output.Outstream = out[i].stream();
                std::string program = "norva", file = paths[i];
                char* argv[] = {program.data(), file.data(), nullptr};
                status[i] = formatDocument(formatter, 2, argv, err[i].stream());
            });
        }
    }
    for (int i = 0; i < 2; ++i) {
        const Outcome together{status[i], out[i].take(), err[i].take()};
        EXPECT_EQ(together, runAlone(Library::repository, paths[i])) << paths[i];
    }
}

} // namespace
} // namespace norva
