/*
 * Input is read in 64 KiB chunks under a byte limit that is checked against the file's size and
 * again while reading. Output goes to a hidden sibling file that takes the target's name by a
 * rename, the last step that can fail. System call failures are worded from errno, so the text is
 * built before any clean-up call can change it.
 */
#include "tools/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ws::tool {
namespace {

std::string Reason() {
  return std::strerror(errno);
}

// The folder that holds `path`, as a path to put a sibling beside it.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the slash is at 0, and the substring below would be empty.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool ReadAll(int fd, size_t most_bytes, std::vector<uint8_t>& out, const std::string& path,
             std::string& error) {
  out.clear();
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": read error: " + Reason();
      return false;
    }
    if (n == 0) return true;
    // Checked before appending, so `out` never exceeds the limit; exactly `most_bytes` still
    // passes.
    if (out.size() + static_cast<size_t>(n) > most_bytes) {
      error = path + ": larger than " + std::to_string(most_bytes) + " bytes, the most read";
      return false;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
}

}  // namespace

bool ReadInputFile(const std::string& path, size_t most_bytes, std::vector<uint8_t>& out,
                   std::string& error) {
  if (path == "-") return ReadAll(STDIN_FILENO, most_bytes, out, "standard input", error);
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat can reject
  // it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = path + ": cannot open: " + Reason();
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = path + ": cannot read: " + Reason();
  } else if (!S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    ok = false;
  } else if (static_cast<uint64_t>(st.st_size) > most_bytes) {
    error = path + ": " + std::to_string(st.st_size) + " bytes, more than " +
            std::to_string(most_bytes) + ", the most read";
    ok = false;
  } else {
    // The limit applies again here, since the file may grow after fstat.
    ok = ReadAll(fd, most_bytes, out, path, error);
  }
  ::close(fd);
  return ok;
}

bool ReplaceFile(const std::string& path,
                 const std::function<bool(std::FILE*, std::string& why)>& write,
                 std::string& error) {
  struct stat st {};
  // lstat looks at a link itself, not its target. A failure, as for a new path, goes on to
  // mkstemp.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file, left as it is";
    return false;
  }
  const std::string base =
      path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // "out/a.bin" gives "out/.a.bin.XXXXXX"; mkstemp overwrites the X's in place, so `temp` then
  // holds the real name.
  std::string temp = FolderOf(path) + "/." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": cannot write: " + Reason();
    return false;
  }
  // mkstemp makes the file for its owner alone; as any new file, it takes the umask's rights.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = path + ": cannot write: " + Reason();
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  std::string why;
  bool ok = write(file, why);
  if (ok && std::fflush(file) != 0) {
    ok = false;
    why = "write failed: " + Reason();
  }
  // Closes even after a failure, but keeps the first reason.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    why = "close failed: " + Reason();
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = "cannot rename into place: " + Reason();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = path + ": " + why;
  }
  return ok;
}

}  // namespace ws::tool
