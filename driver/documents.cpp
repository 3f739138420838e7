#include "driver/documents.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/formatter.h"
#include "base/memory_stream.h"
#include "base/state.h"
#include "driver/startup.h"
#include "output/pass3.h"

namespace norva {

namespace {

// The command line of the mode of many documents.
struct ManyDocuments {
    char* program = nullptr;          // argv[0]
    std::string directory;            // DIR as given
    std::vector<std::string> options; // every other option and argument a word of its own, "--"
    std::vector<char*> files;         // the operands in order
};

// The mode's command line; none when argv holds no -D, or asks for help or holds a bad option,
// which the usual run reports once.
std::optional<ManyDocuments> scanCommandLine(int argc, char** argv) {
    ManyDocuments many;
    many.program = argv[0];
    bool directory_given = false;
    OptionScanner options(argc, argv, kOptions, false);
    for (int c; (c = options.next()) != -1;) {
        const char* const optarg = options.argument();
        if (c == '?' || c == 'h') return std::nullopt;
        if (c == 'D') {
            many.directory = optarg;
            directory_given = true;
            continue;
        }
        many.options.push_back({'-', static_cast<char>(c)});
        if (optarg != nullptr) many.options.emplace_back(optarg);
    }
    if (!directory_given) return std::nullopt;
    many.options.emplace_back("--"); // a file named like an option stays a file
    many.files.assign(argv + options.index(), argv + argc);
    return many;
}

// The command line of one document: the program, the options, the file (set per document; the
// second last entry) and the null that ends it. It points into many, which must outlive it.
std::vector<char*> documentArguments(ManyDocuments& many) {
    std::vector<char*> argv{many.program};
    for (std::string& word : many.options) argv.push_back(word.data());
    argv.push_back(nullptr);
    argv.push_back(nullptr);
    return argv;
}

// A message in the program's own form, "norva: can't ...": text starts with a blank.
void reportLine(const char* program, const std::string& text, std::FILE* errors = stderr) {
    std::fprintf(errors, "%s:%s\n", baseName(program), text.c_str());
}

// The components of the operand's name under the directory: the empty ones (of a leading or a
// doubled "/") and "." are dropped.
std::vector<std::string_view> nameParts(std::string_view operand) {
    std::vector<std::string_view> parts;
    while (!operand.empty()) {
        const std::size_t slash = std::min(operand.find('/'), operand.size());
        const std::string_view part = operand.substr(0, slash);
        if (!part.empty() && part != ".") parts.push_back(part);
        operand.remove_prefix(std::min(slash + 1, operand.size()));
    }
    return parts;
}

// Why an operand gets no output file, or null: standard input has no name to write under, and
// a ".." component could lead out of the directory.
const char* refusal(std::string_view operand, const std::vector<std::string_view>& parts) {
    if (operand == "-") return "the standard input has no file name";
    if (parts.empty()) return "the name holds no file name";
    for (std::string_view part : parts)
        if (part == "..") return "a name holding .. is refused";
    return nullptr;
}

// An open directory, closed with its owner; not open when the descriptor is negative.
class Directory {
  public:
    explicit Directory(int fd) : fd_(fd) {}
    Directory(Directory&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Directory& operator=(Directory&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

  private:
    int fd_;
};

// The directory name in the directory at, made when it is missing; flags are added to the
// opening (O_NOFOLLOW). errno tells why it is not open. Another thread or process may make it at
// the same time: then it is there.
Directory openDirectory(int at, const char* name, int flags) {
    const int open_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags;
    int fd = ::openat(at, name, open_flags);
    if (fd < 0 && errno == ENOENT && (::mkdirat(at, name, 0777) == 0 || errno == EEXIST))
        fd = ::openat(at, name, open_flags);
    return Directory(fd);
}

// An output file, or why it could not be made.
struct Output {
    Fileptr file;
    std::string error;
};

// Whether the open file fd is the file named path.
bool sameFile(int fd, const char* path) {
    struct stat output, input;
    return ::fstat(fd, &output) == 0 && ::stat(path, &input) == 0 &&
           output.st_dev == input.st_dev && output.st_ino == input.st_ino;
}

// The empty output file of parts under root, its directories made as needed. No symbolic link
// is followed, so that nothing is written outside root; the document operand itself is never
// emptied.
Output createOutput(const Directory& root, const std::vector<std::string_view>& parts,
                    const char* operand) {
    Directory parent(-1);
    int at = root.fd();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = openDirectory(at, std::string(parts[i]).c_str(), O_NOFOLLOW);
        if (!parent.isOpen()) return {nullptr, std::strerror(errno)};
        at = parent.fd();
    }
    // A file made new is empty and can't be the document; one that was there is checked and
    // emptied.
    const std::string name(parts.back());
    constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(at, name.c_str(), flags | O_EXCL, 0666);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST) fd = ::openat(at, name.c_str(), flags, 0666);
    if (fd < 0) return {nullptr, std::strerror(errno)};
    Fileptr file(::fdopen(fd, "w"));
    if (!file) {
        const int error = errno;
        ::close(fd);
        return {nullptr, std::strerror(error)};
    }
    if (!made && sameFile(fd, operand)) return {nullptr, "it is the document itself"};
    if (!made && ::ftruncate(fd, 0) != 0) return {nullptr, std::strerror(errno)};
    // The output is gathered into large blocks already (Putstr), as for standard output.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return {std::move(file), {}};
}

// Sends the output of the runs to file for its lifetime.
class OutputTo {
  public:
    OutputTo(Formatter& f, std::FILE* file)
        : f_(f), previous_(std::exchange(f.output.Outstream, file)) {}
    ~OutputTo() { f_.output.Outstream = previous_; }
    OutputTo(const OutputTo&) = delete;
    OutputTo& operator=(const OutputTo&) = delete;

  private:
    Formatter& f_;
    std::FILE* previous_;
};

// Closes an output file; false when a byte of it could not be written. The run writes through
// the stream, so errno still holds the reason of its last failed write, which is at its end.
bool closeOutput(Fileptr file, std::string& error) {
    const bool written = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
    if (!written) error = std::strerror(errno);
    const bool closed = std::fclose(file.release()) == 0;
    if (written && !closed) error = std::strerror(errno);
    return written && closed;
}

// Formats the operand into its file under root, with argv the command line of a document and
// its messages to errors; whether the document went well and its output is whole, each failure
// reported.
bool formatOne(Formatter& f, const ManyDocuments& many, const Directory& root,
               std::vector<char*>& argv, char* operand, std::FILE* errors,
               SharedLibraries& shared) {
    const std::vector<std::string_view> parts = nameParts(operand);
    if (const char* reason = refusal(operand, parts)) {
        reportLine(many.program,
                   std::string(" can't write ") + operand + " under " + many.directory + ": " +
                       reason,
                   errors);
        return false;
    }
    std::string path = many.directory;
    for (std::string_view part : parts) path.append("/").append(part);
    Output output = createOutput(root, parts, operand);
    if (!output.file) {
        reportLine(many.program, " can't create " + path + ": " + output.error, errors);
        return false;
    }
    argv[argv.size() - 2] = operand;
    int status = 0;
    {
        OutputTo redirect(f, output.file.get());
        status = formatDocument(f, static_cast<int>(argv.size() - 1), argv.data(), errors, &shared);
    }
    std::string error;
    if (!closeOutput(std::move(output.file), error)) {
        reportLine(many.program, " can't write " + path + ": " + error, errors);
        return false;
    }
    return status == 0;
}

// The messages of the documents, written to standard error in the order of the operands: those
// of a document as soon as it and every document before it have ended.
class OrderedMessages {
  public:
    explicit OrderedMessages(std::size_t count) : texts_(count), ended_(count, false) {}

    void ended(std::size_t document, std::string text) {
        const std::lock_guard<std::mutex> lock(mutex_);
        texts_[document] = std::move(text);
        ended_[document] = true;
        for (; next_ < ended_.size() && ended_[next_]; ++next_) {
            std::fwrite(texts_[next_].data(), 1, texts_[next_].size(), stderr);
            std::string().swap(texts_[next_]);
        }
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<bool> ended_;
    std::size_t next_ = 0; // the first document whose messages are not written yet
};

// The processors this process may run on (its affinity, as taskset or a container sets it), at
// least one.
std::size_t processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1U, std::thread::hardware_concurrency());
}

// Formats every operand into its own file under the directory, on a thread for each core (at
// most one for each operand), each thread with a formatter of its own; the messages come in the
// order of the operands, as one thread would give them. 1 when any document failed.
int formatDocuments(Formatter& f, ManyDocuments& many) {
    const Directory root = openDirectory(AT_FDCWD, many.directory.c_str(), 0);
    if (!root.isOpen()) {
        reportLine(many.program, " can't create " + many.directory + ": " + std::strerror(errno));
        return 1;
    }
    const std::size_t count = many.files.size();
    OrderedMessages messages(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    SharedLibraries shared; // the library state, read once for all the documents
    const auto work = [&](Formatter& formatter) {
        std::vector<char*> argv = documentArguments(many);
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            MemoryStream errors; // standard error when none can be made
            std::FILE* const stream = errors.stream() != nullptr ? errors.stream() : stderr;
            if (!formatOne(formatter, many, root, argv, many.files[i], stream, shared))
                failed = true;
            messages.ended(i, errors.take());
        }
    };
    const std::size_t threads = std::min(count, processors());
    std::vector<std::unique_ptr<Formatter>> formatters;
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < threads; ++t) {
        formatters.push_back(std::make_unique_for_overwrite<Formatter>()); // as in main
        workers.emplace_back(work, std::ref(*formatters.back()));
    }
    work(f);
    workers.clear(); // joins them
    return failed ? 1 : 0;
}

} // namespace

namespace {

// A viewer's memory budget: NORVA_MEMORY_LIMIT mebibytes for the process, after which an
// allocation fails and the document ends with a message. (The address sanitizer reserves far
// more address space than any budget, so its builds go without.)
void limitMemory() {
#if !defined(__SANITIZE_ADDRESS__)
    const char* limit = std::getenv("NORVA_MEMORY_LIMIT");
    if (limit == nullptr || *limit == '\0') return;
    char* end = nullptr;
    const long mebibytes = std::strtol(limit, &end, 10);
    if (*end != '\0' || mebibytes < 1 || mebibytes > (1L << 20)) return;
    const rlim_t bytes = static_cast<rlim_t>(mebibytes) << 20;
    rlimit current{};
    if (getrlimit(RLIMIT_AS, &current) != 0) return;
    if (current.rlim_max != RLIM_INFINITY && current.rlim_max < bytes) return;
    current.rlim_cur = bytes;
    setrlimit(RLIMIT_AS, &current);
#endif
}

} // namespace

int formatCommandLine(Formatter& f, int argc, char** argv) {
    limitMemory();
    std::optional<ManyDocuments> many = scanCommandLine(argc, argv);
    if (!many) return formatDocument(f, argc, argv);
    return formatDocuments(f, *many);
}

} // namespace norva
