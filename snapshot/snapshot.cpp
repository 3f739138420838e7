#include "snapshot/snapshot.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/image.h"

namespace norva {

namespace {

constexpr char Magic[8] = {'N', 'O', 'R', 'V', 'A', 'S', 'N', 'P'};
// The layout of the file; the program's own identity covers the layout of the image.
constexpr uint32_t Formatversion = 1;
// A file changed less than this long before it was read may still be being written.
constexpr int64_t Settletime = 1000000000; // nanoseconds
constexpr const char* Besidedir = "snapshots";
// A directory keeps at most this many snapshots: builds and settings come and go, and each has
// its own file, so the oldest beyond these are removed when one is written.
constexpr std::size_t Keptsnapshots = 32;

// The build identity of the running program (its GNU build-id note), or empty when it has none:
// an image is only read by the very program that wrote it.
std::string Programidentity() {
    std::string identity;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, std::size_t, void* data) -> int {
            std::string& out = *static_cast<std::string*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_NOTE) continue;
                const char* at = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
                const char* end = at + header.p_memsz;
                while (end - at >= static_cast<std::ptrdiff_t>(sizeof(ElfW(Nhdr)))) {
                    ElfW(Nhdr) note;
                    std::memcpy(&note, at, sizeof note);
                    const char* name = at + sizeof note;
                    const char* desc = name + ((note.n_namesz + 3) & ~3U);
                    const char* next = desc + ((note.n_descsz + 3) & ~3U);
                    if (next > end) break;
                    if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                        std::memcmp(name, "GNU", 4) == 0) {
                        out.assign(desc, note.n_descsz);
                        return 1;
                    }
                    at = next;
                }
            }
            return 1; // the first object is the program itself
        },
        &identity);
    return identity;
}

// A 64-bit checksum of the bytes, eight at a time in four lanes.
uint64_t Checksum(const char* bytes, std::size_t n) {
    constexpr uint64_t Prime = 0x9E3779B97F4A7C15u;
    uint64_t lanes[4] = {1, 2, 3, 4};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t word;
            std::memcpy(&word, bytes + i + 8 * k, 8);
            lanes[k] = (lanes[k] ^ word) * Prime;
        }
    }
    uint64_t sum = n;
    for (; i < n; ++i) sum = (sum ^ static_cast<unsigned char>(bytes[i])) * Prime;
    for (uint64_t lane : lanes) sum = (sum ^ lane) * Prime, sum ^= sum >> 31;
    return sum;
}

uint64_t Namehash(std::string_view text) {
    uint64_t hash = 0xCBF29CE484222325u;
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return hash;
}

int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A place a snapshot of the settings may be: its directory, its file name there, and the text
// of settings it must hold.
struct Place {
    std::string directory;
    std::string name;
    std::string settings;
    bool beside = false; // in the library directory, whose own name is not part of the settings
};

std::string Cachedirectory() {
    if (const char* cache = std::getenv("NORVACACHE"); cache != nullptr) return cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/norva";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/norva";
    return {};
}

// Sixteen hexadecimal digits of the hash and ".snap".
std::string Filename(std::string_view settings) {
    constexpr char Digits[] = "0123456789abcdef";
    std::string name(16, '0');
    uint64_t hash = Namehash(settings);
    for (std::size_t i = 16; i-- > 0; hash >>= 4) name[i] = Digits[hash & 15];
    return name + ".snap";
}

// Beside the library first, then in the cache, where the library directory is named by its
// device and inode so that the cache serves many libraries. The program's identity is part of
// the file's name, so that two builds using one library (an installed one and a developer's, or
// a fuzzing build) each keep their own snapshot instead of replacing each other's on every run.
Place Besideplace(const SnapshotSettings& settings, std::string_view identity) {
    const std::string program = "program " + std::string(identity) + "\n";
    return {settings.libdir + "/" + Besidedir, Filename(program + settings.lines),
            settings.lines + "day " + settings.day + "\n", true};
}

// The place in the cache, when there is a cache directory.
bool Cacheplace(const SnapshotSettings& settings, std::string_view identity, Place& place) {
    const std::string cache = Cachedirectory();
    struct stat library {};
    if (cache.empty() || ::stat(settings.libdir.c_str(), &library) != 0) return false;
    const std::string lines = settings.lines + "library " + std::to_string(library.st_dev) + ":" +
                              std::to_string(library.st_ino) + "\n";
    const std::string program = "program " + std::string(identity) + "\n";
    place = {cache, Filename(program + lines), lines + "day " + settings.day + "\n", false};
    return true;
}

std::vector<Place> Places(const SnapshotSettings& settings, std::string_view identity) {
    std::vector<Place> places{Besideplace(settings, identity)};
    if (Place cache; Cacheplace(settings, identity, cache)) places.push_back(std::move(cache));
    return places;
}

// The path of an input as the snapshot names it: within the library directory relative to it,
// so that a library made in one place and installed in another keeps its snapshot.
std::string Recordedpath(const SnapshotSettings& settings, const std::string& path) {
    const std::string prefix = settings.libdir + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return path;
}

std::string Inputpath(const SnapshotSettings& settings, std::string_view recorded) {
    if (!recorded.empty() && recorded[0] == '/') return std::string(recorded);
    return settings.libdir + "/" + std::string(recorded);
}

// Whether the file at path is as recorded.
bool Unchanged(const std::string& path, bool exists, int64_t size, int64_t modified) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return !exists && (errno == ENOENT || errno == ENOTDIR);
    return exists && info.st_size == size && Nanoseconds(info.st_mtim) == modified;
}

// The image in the bytes of a snapshot file, or an empty view when they are not a good snapshot
// of the settings.
std::string_view Goodimage(const SnapshotSettings& settings, const Place& place,
                           std::string_view identity, std::string_view bytes) {
    ImageReader in(bytes);
    char magic[sizeof Magic];
    if (!in.raw(magic, sizeof magic) || std::memcmp(magic, Magic, sizeof Magic) != 0) return {};
    if (in.value<uint32_t>() != Formatversion) return {};
    if (in.text() != identity) return {};
    const uint64_t size = in.value<uint64_t>();
    const uint64_t checksum = in.value<uint64_t>();
    if (in.failed() || size != in.left()) return {};
    const std::string_view body = bytes.substr(bytes.size() - in.left());
    if (in.text() != place.settings) return {};
    for (std::size_t n = in.count(); n > 0; --n) {
        const std::string path = Inputpath(settings, in.text());
        const bool exists = in.value<bool>();
        const int64_t filesize = in.value<int64_t>();
        const int64_t modified = in.value<int64_t>();
        if (in.failed() || !Unchanged(path, exists, filesize, modified)) return {};
    }
    if (in.failed() || Checksum(body.data(), body.size()) != checksum) return {};
    return bytes.substr(bytes.size() - in.left());
}

bool Writeall(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The directory, made (with its parent, for the cache) when it is missing.
bool Makedirectory(const std::string& directory, bool parents) {
    if (::mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST) return true;
    if (!parents || errno != ENOENT) return false;
    const std::size_t slash = directory.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    return Makedirectory(directory.substr(0, slash), false) &&
           (::mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST);
}

// Whether a directory entry is the name of a snapshot: sixteen hexadecimal digits and ".snap".
bool Issnapshotname(std::string_view name) {
    constexpr std::string_view Suffix = ".snap";
    if (name.size() != 16 + Suffix.size() || name.substr(16) != Suffix) return false;
    return std::all_of(name.begin(), name.begin() + 16,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Removes the oldest snapshots of the place's directory beyond the ones it keeps, never the one
// just written.
void Prune(const Place& place) {
    DIR* directory = ::opendir(place.directory.c_str());
    if (directory == nullptr) return;
    std::vector<std::pair<int64_t, std::string>> found; // modification time, name
    while (const struct dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (!Issnapshotname(name) || name == place.name) continue;
        struct stat info {};
        if (::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            found.emplace_back(Nanoseconds(info.st_mtim), entry->d_name);
    }
    if (found.size() >= Keptsnapshots) {
        std::sort(found.begin(), found.end());
        for (std::size_t i = 0; i + Keptsnapshots <= found.size(); ++i)
            ::unlinkat(::dirfd(directory), found[i].second.c_str(), 0);
    }
    ::closedir(directory);
}

// Writes the file under a name of its own and renames it into place: a reader sees the old file
// or the new one, whole.
bool Writeplace(const Place& place, std::string_view bytes) {
    if (!Makedirectory(place.directory, !place.beside)) return false;
    std::string temporary = place.directory + "/." + place.name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = Writeall(fd, bytes) && ::fchmod(fd, 0644) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed &&
        ::rename(temporary.c_str(), (place.directory + "/" + place.name).c_str()) == 0) {
        Prune(place);
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

} // namespace

bool Snapshotson() {
    const char* cache = std::getenv("NORVACACHE");
    return cache == nullptr || cache[0] != '\0';
}

namespace {

// The image of a good snapshot at the place, or none.
HeldImage Findat(const SnapshotSettings& settings, const Place& place, std::string_view identity) {
    const int fd = ::open((place.directory + "/" + place.name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    void* map = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        map =
            ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return {};
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    std::shared_ptr<const void> owner(
        map, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    const std::string_view image =
        Goodimage(settings, place, identity, std::string_view(static_cast<const char*>(map), size));
    if (image.empty()) return {};
    return {std::move(owner), image};
}

} // namespace

// The cache is looked at only when the library directory has no good snapshot.
HeldImage Findsnapshot(const SnapshotSettings& settings) {
    const std::string identity = Programidentity();
    if (identity.empty()) return {};
    if (HeldImage found = Findat(settings, Besideplace(settings, identity), identity);
        !found.empty())
        return found;
    Place cache;
    if (!Cacheplace(settings, identity, cache)) return {};
    return Findat(settings, cache, identity);
}

bool Inputsallow(const SnapshotSettings& settings, const std::vector<LibraryInput>& inputs) {
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    for (const LibraryInput& input : inputs) {
        const std::string recorded = Recordedpath(settings, input.path);
        if (recorded.empty() || (recorded == input.path && recorded[0] != '/')) return false;
        if (!Unchanged(input.path, input.exists, input.size, input.modified)) return false;
        if (input.exists && input.modified > Nanoseconds(now) - Settletime) return false;
    }
    return true;
}

void Savesnapshot(const SnapshotSettings& settings, const std::vector<LibraryInput>& inputs,
                  std::string_view image) {
    const std::string identity = Programidentity();
    if (identity.empty()) return;
    for (const Place& place : Places(settings, identity)) {
        ImageWriter body;
        body.text(place.settings);
        body.count(inputs.size());
        for (const LibraryInput& input : inputs) {
            body.text(Recordedpath(settings, input.path));
            body.value(input.exists);
            body.value(input.size);
            body.value(input.modified);
        }
        body.raw(image.data(), image.size());
        ImageWriter file;
        file.raw(Magic, sizeof Magic);
        file.value(Formatversion);
        file.text(identity);
        file.value(static_cast<uint64_t>(body.bytes().size()));
        file.value(Checksum(body.bytes().data(), body.bytes().size()));
        file.raw(body.bytes().data(), body.bytes().size());
        if (Writeplace(place, file.bytes())) return;
    }
}

} // namespace norva
