// Runs every golden case (tests/golden/**/*.case) through the real binaries; the case format is
// described in tests/golden/README.md.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns each .case file below GOLDEN_DIR into a test that runs a real binary in a scratch
// directory and compares its output, messages and exit status with the file's sections. Parsecase
// splits the text into sections, the test carries them out in file order and gathers arguments and
// environment, Execute forks the program, and Updatecase can write the results back into the case.
// Placeholders such as @LIB@ and @WORK@ stand for the scratch paths, which change from run to run.
// A section keeps its written form for that rewrite beside the decoded content that the test uses.
struct Section {
    std::string name; // e.g. "file"
    std::string arg;  // e.g. the file name
    bool esc = false;
    bool noeol = false;
    std::string header;  // the header line as written
    std::string raw;     // the content as written
    std::string content; // decoded
};

// A file that cannot be opened reads as empty text, so a child that stopped before creating its
// output files shows up as empty output.
std::string Readfile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Missing parent directories are made first, so a section may name a file such as sub/a.tr.
void Writefile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

int Hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes Encode: \x1b becomes 1 * 16 + 11 = 27. An unknown escape keeps its backslash, and so does
// a backslash at the very end.
std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'e': out += '\x1b'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case 'x':
            // i stands on the x here, so both digits must lie within the text; otherwise \x stays
            // as written and the characters after it are read normally.
            if (i + 2 < text.size() && Hexdigit(text[i + 1]) >= 0 && Hexdigit(text[i + 2]) >= 0) {
                out += static_cast<char>(Hexdigit(text[i + 1]) * 16 + Hexdigit(text[i + 2]));
                i += 2;
                break;
            }
            [[fallthrough]];
        default:
            out += '\\';
            out += c;
            break;
        }
    }
    return out;
}

// Newline and tab count as readable. A backslash alone needs no escaping, because a section
// without esc is not decoded.
bool Needsesc(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the upper test.
        auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\n' && c != '\t') || c >= 0x7f;
    });
}

// Keeps newlines and tabs, so that the text still falls into lines, and doubles backslashes, so
// that Decode gives back the same bytes. Different texts thus stay different when encoded.
std::string Encode(const std::string& text) {
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\x1b': out += "\\e"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        case '\\': out += "\\\\"; break;
        default:
            if ((c < 0x20 && ch != '\n' && ch != '\t') || c >= 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

// Lines before the first header are dropped. A content line that begins like a header would start
// a new section; in an esc section it can be written \x3d== instead.
std::vector<Section> Parsecase(const std::string& text) {
    std::vector<Section> sections;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (line.rfind("=== ", 0) == 0) {
            Section s;
            s.header = line;
            std::istringstream words(line.substr(4));
            words >> s.name;
            // The flags may come in any order; the first other word is the argument and further
            // ones are ignored, as in "=== file a.tr esc noeol".
            for (std::string w; words >> w;) {
                if (w == "esc")
                    s.esc = true;
                else if (w == "noeol")
                    s.noeol = true;
                else if (s.arg.empty())
                    s.arg = w;
            }
            sections.push_back(s);
        } else if (!sections.empty()) {
            sections.back().raw += text.substr(pos, next - pos);
        }
        pos = next;
    }
    for (auto& s : sections) {
        std::string body = s.raw;
        // The newline goes before decoding, so noeol removes only the one that ends the written
        // line, not one spelled \n in an esc section.
        if (s.noeol && !body.empty() && body.back() == '\n') body.pop_back();
        s.content = s.esc ? Decode(body) : body;
    }
    return sections;
}

// The search goes on after the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text would match everywhere and never finish.
std::string Replaceall(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

struct Result {
    std::string out, err;
    int status = 0;
    bool timedout = false;
};

// There is no quoting: an argument in a case cannot hold a space.
std::vector<std::string> Splitwords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The paths must be absolute, since the child changes directory before it opens them and runs the
// binary. Output goes to files, so the child cannot block on a full pipe while the parent waits.
Result Execute(const std::string& binary, const std::string& argv0,
               const std::vector<std::string>& args, const std::vector<std::string>& envlines,
               const fs::path& work, const fs::path& stdinfile, const fs::path& outfile,
               const fs::path& errfile, const std::string& libdir) {
    pid_t pid = fork();
    if (pid == 0) {
        // A process group of its own lets the timeout kill the program together with the children
        // it started there.
        setpgid(0, 0);
        // _exit leaves out the exit handlers and the buffered output copied from the test process
        // by fork.
        if (chdir(work.c_str()) != 0) _exit(127);
        int in = open(stdinfile.c_str(), O_RDONLY);
        int out = open(outfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // PATH is copied before clearenv removes it. The case's own lines come last, so they can
        // replace or unset both PATH and NORVALIB.
        std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        clearenv();
        setenv("PATH", path.c_str(), 1);
        setenv("NORVALIB", libdir.c_str(), 1);
        for (const auto& line : envlines) {
            if (line.empty()) continue;
            // "-NAME" unsets a variable. Other lines split at the first =, so A=b=c sets A to b=c,
            // and a line without = is ignored.
            if (line[0] == '-') {
                unsetenv(line.c_str() + 1);
                continue;
            }
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            setenv(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(argv0.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails, since on success it does not return.
        _exit(127);
    }
    Result result;
    int wstatus = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            // The negative pid addresses the whole group. The blocking wait then reaps the child
            // and fills wstatus, which gives 128 + 9 = 137 if SIGKILL ended it.
            kill(-pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            result.timedout = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = Readfile(outfile);
    result.err = Readfile(errfile);
    return result;
}

std::vector<std::string> Findcases() {
    std::vector<std::string> names;
    fs::path root = GOLDEN_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".case")
            names.push_back(fs::relative(entry.path(), root).string());
    }
    // Directory iteration has no fixed order; sorting gives the tests the same order everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// Writes the expected sections of a case anew from what the program produced.
void Updatecase(const fs::path& file, std::vector<Section> sections, const Result& result,
                const std::string& lib, const std::string& work) {
    // Turns the scratch paths back into placeholders, the reverse of subst in the test, so the
    // stored text fits the next run's directories.
    auto output = [&](const std::string& text) {
        return Replaceall(Replaceall(text, lib, "@LIB@"), work, "@WORK@");
    };
    std::map<std::string, std::string> actual = {{"stdout", output(result.out)},
                                                 {"stderr", output(result.err)},
                                                 {"status", std::to_string(result.status) + "\n"}};
    for (auto& [name, text] : actual) {
        auto it = std::find_if(sections.begin(), sections.end(),
                               [&](const Section& s) { return s.name == name; });
        // A missing section already means empty output or status 0, so one is added only for
        // something else.
        bool empty = text.empty() || (name == "status" && text == "0\n");
        if (it == sections.end()) {
            if (empty) continue;
            sections.push_back(Section{name, "", false, false, "=== " + name, "", ""});
            // push_back may move the sections, so the iterator is taken anew.
            it = sections.end() - 1;
        }
        bool esc = Needsesc(text);
        bool noeol = !text.empty() && text.back() != '\n';
        it->header = "=== " + name + (esc ? " esc" : "") + (noeol ? " noeol" : "");
        // Output without a final newline still gets one here, so that the next header starts its
        // own line; noeol makes Parsecase take it off again.
        it->raw = (esc ? Encode(text) : text) + (noeol ? "\n" : "");
    }
    std::string out;
    for (const auto& s : sections) out += s.header + "\n" + s.raw;
    Writefile(file, out);
}

class Golden : public testing::TestWithParam<std::string> {};

// Of repeated args, stdin, stdout, stderr or status sections the last one counts, while env lines
// and files add up.
TEST_P(Golden, Case) {
    fs::path file = fs::path(GOLDEN_DIR) / GetParam();
    auto sections = Parsecase(Readfile(file));

    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/norva-golden-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path base = pattern;
    fs::path work = base / "work", lib = base / "lib";
    fs::create_directories(work);
    fs::create_directories(lib);
    auto subst = [&](const std::string& text) {
        std::string out = Replaceall(text, "@LIB@", lib.string());
        return Replaceall(Replaceall(out, "@WORK@", work.string()), "@DEFLIB@", DEFAULT_LIB_DIR);
    };

    std::string program = "norva", stdintext, expectout, expecterr;
    std::vector<std::string> args, envlines;
    int expectstatus = 0;
    bool haslib = false;
    for (const auto& s : sections) {
        if (s.name == "program") {
            auto words = Splitwords(s.content);
            if (!words.empty()) program = words[0];
        } else if (s.name == "args") {
            args = Splitwords(subst(s.content));
        } else if (s.name == "env") {
            std::istringstream lines(subst(s.content));
            for (std::string line; std::getline(lines, line);) envlines.push_back(line);
        } else if (s.name == "stdin") {
            stdintext = s.content;
        } else if (s.name == "file") {
            Writefile(work / s.arg, subst(s.content));
        } else if (s.name == "lib") {
            haslib = true;
            Writefile(lib / s.arg, subst(s.content));
        } else if (s.name == "uselib") {
            haslib = true;
            for (const auto& name : Splitwords(s.content))
                fs::copy_file(fs::path(REPO_LIB_DIR) / name, lib / name,
                              fs::copy_options::overwrite_existing);
        } else if (s.name == "stdout") {
            expectout = subst(s.content);
        } else if (s.name == "stderr") {
            expecterr = subst(s.content);
        } else if (s.name == "status") {
            expectstatus = std::atoi(s.content.c_str());
        } else if (s.name != "note") {
            // Not fatal: the case still runs, but a misspelt section name cannot pass unnoticed.
            ADD_FAILURE() << "unknown section " << s.name;
        }
    }
    // A case that brings no library gets an empty device file and an empty common file.
    if (!haslib) {
        Writefile(lib / "dumb.dev", "");
        Writefile(lib / "common", "");
    }
    Writefile(base / "stdin", stdintext);
    // The library files are older than the run, as installed ones are: a run saves a snapshot of
    // their state only from files that have settled (snapshot/snapshot.h).
    for (const auto& entry : fs::directory_iterator(lib))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Any other name also runs NORVA_BIN, and the program sees that name as its argv[0].
    std::string binary = program == "unstrike" ? UNSTRIKE_BIN : NORVA_BIN;
    Result result = Execute(binary, program, args, envlines, work, base / "stdin", base / "out",
                            base / "err", lib.string());

    EXPECT_FALSE(result.timedout) << "the program ran for more than 30 seconds";
    // Both sides are encoded to make control characters visible in the failure message.
    EXPECT_EQ(Encode(result.out), Encode(expectout)) << "standard output differs";
    EXPECT_EQ(Encode(result.err), Encode(expecterr)) << "standard error differs";
    EXPECT_EQ(result.status, expectstatus) << "exit status differs";

    // A run that saved a snapshot of the library state is run again, from the snapshot: it must
    // give the same.
    if (fs::exists(lib / "snapshots") && !fs::is_empty(lib / "snapshots")) {
        // Separate output files keep the first run's results, and the comparison is with that run,
        // not with the case, so a wrong expectation is not reported twice.
        Result again = Execute(binary, program, args, envlines, work, base / "stdin",
                               base / "out2", base / "err2", lib.string());
        EXPECT_EQ(Encode(again.out), Encode(result.out)) << "standard output from the snapshot";
        EXPECT_EQ(Encode(again.err), Encode(result.err)) << "standard error from the snapshot";
        EXPECT_EQ(again.status, result.status) << "exit status from the snapshot";
    }

    const char* update = std::getenv("GOLDEN_UPDATE");
    // Unset, empty or starting with 0 means no update. The checks above have already failed by
    // now, so an updated case passes only from the next run on.
    if (update && *update && *update != '0' &&
        (result.out != expectout || result.err != expecterr || result.status != expectstatus))
        Updatecase(file, sections, result, lib.string(), work.string());
    // With an error code remove_all reports a failed cleanup there instead of throwing.
    std::error_code ignored;
    fs::remove_all(base, ignored);
}

std::string Casename(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.size() - 5);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(Findcases()), Casename);
// Without this, googletest reports a failure when no case file is found.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

} // namespace
