// A folder whose files stop answering, as a network mount does when its
// server goes away: a read-only FUSE view of a backing folder in which,
// while a control file exists, every open() and read() of a file waits
// until the control file is removed. Listing the folder and the files'
// attributes keep answering. While a second control file, the first's name
// with "-folder" added, exists, the attributes (stat) and the listing of the
// folder it names (a path in the mount, "/" for the mount itself) wait until
// it is removed. While a third, the first's name with "-names" added,
// exists, the attributes of every name in the folder it names wait (the
// folder's own do not); while a fourth ("-statfs") exists, a look at the
// file system (statfs) waits. While a fifth ("-untold") exists, listings
// tell no kinds of names, as some network file systems' do. Each wait that
// begins is told on standard output ("stalled open <path>", "stalled read
// <path>", "stalled getattr <path>", "stalled readdir <path>", "stalled
// statfs <path>"), so that a test can wait for it rather than for a clock.
//
// With --writable, files can be written, created, renamed and removed as
// in the backing folder (opens for writing wait as the others do). While a
// sixth control file ("-write") exists, the steps of a write it names (words
// among "create", "write", "fsync", "attr" (the mode, owner, times and
// extended attributes set on a file) and "rename"; none named: all of them)
// wait, each told as "stalled <step> <path>", while reads keep answering;
// with "silence" named, the attributes and opens of the name the first rename gave
// then wait ("stalled silence <path>"), as a server that stopped
// answering right after it renamed.
//
//   stalling_folder <backing folder> <mount point> <control file> [--writable]
//
// Runs in the foreground until it is unmounted or ended by a signal.
#define FUSE_USE_VERSION 31
#include <fuse3/fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

std::string backing;
std::string control;
std::string folderControl;
std::string namesControl;
std::string statfsControl;
std::string untoldControl;
std::string writeControl;
std::mutex outputLock;

std::string real(const char *path)
{
    return backing + path;
}

void waitWhile(const std::string &file, const char *what, const char *path)
{
    if (::access(file.c_str(), F_OK) != 0)
        return;
    {
        std::lock_guard lock(outputLock);
        std::printf("stalled %s %s\n", what, path);
        std::fflush(stdout);
    }
    while (::access(file.c_str(), F_OK) == 0)
        ::usleep(20000);
}

void waitWhileStalled(const char *what, const char *path)
{
    waitWhile(control, what, path);
}

// The path a control file names; empty when there is none.
std::string namedIn(const std::string &file)
{
    FILE *named = std::fopen(file.c_str(), "r");
    if (!named)
        return {};
    char buffer[4096] = {};
    const size_t length = std::fread(buffer, 1, sizeof buffer - 1, named);
    std::fclose(named);
    std::string folder(buffer, length);
    while (!folder.empty() && folder.back() == '\n')
        folder.pop_back();
    return folder;
}

// Waits while the folder control file names `path`.
void waitWhileFolderStalled(const char *what, const char *path)
{
    if (const std::string folder = namedIn(folderControl); !folder.empty() && folder == path)
        waitWhile(folderControl, what, path);
}

// Waits while the names control file names the folder that holds `path`.
void waitWhileNameStalled(const char *path)
{
    const std::string folder = namedIn(namesControl);
    if (folder.empty())
        return;
    const std::string name(path);
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos || name.size() == 1)
        return;
    const std::string parent = slash == 0 ? std::string("/") : name.substr(0, slash);
    if (parent == folder)
        waitWhile(namesControl, "getattr", path);
}

// Whether the write control file exists and names `step` (an empty one
// names every writing step, not "silence").
bool writeStepStalled(const char *step)
{
    FILE *named = std::fopen(writeControl.c_str(), "r");
    if (!named)
        return false;
    char buffer[256] = {};
    const size_t length = std::fread(buffer, 1, sizeof buffer - 1, named);
    std::fclose(named);
    std::string steps = ' ' + std::string(buffer, length) + ' ';
    for (char &c : steps)
        if (c == '\n' || c == ',')
            c = ' ';
    if (steps.find_first_not_of(' ') == std::string::npos)
        return std::strcmp(step, "silence") != 0;
    return steps.find(' ' + std::string(step) + ' ') != std::string::npos;
}

// Waits while the write control file names `step`; the control is read
// again as it waits, so that a test can let one step go and stall another.
void waitWhileWriteStalled(const char *step, const char *path)
{
    if (!writeStepStalled(step))
        return;
    {
        std::lock_guard lock(outputLock);
        std::printf("stalled %s %s\n", step, path);
        std::fflush(stdout);
    }
    while (writeStepStalled(step))
        ::usleep(20000);
}

// The name the first rename gave while the write control named "silence"
// (not the names the FUSE library gives files removed while open): its
// attributes and opens then wait, as a server that went silent right after
// that rename answered.
std::string renamedTo;
std::mutex renamedLock;

void waitWhileSilentAfterRename(const char *path)
{
    {
        std::lock_guard lock(renamedLock);
        if (renamedTo.empty() || renamedTo != path)
            return;
    }
    waitWhileWriteStalled("silence", path);
}

int getattrOf(const char *path, struct stat *st, struct fuse_file_info *)
{
    waitWhileFolderStalled("getattr", path);
    waitWhileNameStalled(path);
    waitWhileSilentAfterRename(path);
    return ::lstat(real(path).c_str(), st) == 0 ? 0 : -errno;
}

int listFolder(const char *path, void *buf, fuse_fill_dir_t fill, off_t, struct fuse_file_info *, enum fuse_readdir_flags)
{
    waitWhileFolderStalled("readdir", path);
    const bool untold = ::access(untoldControl.c_str(), F_OK) == 0;
    DIR *dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = untold ? 0 : mode_t(entry->d_type) << 12;
        if (fill(buf, entry->d_name, &st, 0, fuse_fill_dir_flags(0)))
            break;
    }
    ::closedir(dir);
    return 0;
}

bool writable = false;

int openFile(const char *path, struct fuse_file_info *fi)
{
    if (!writable && (fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    waitWhileStalled("open", path);
    waitWhileSilentAfterRename(path);
    const int fd = ::open(real(path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    // Every open reads the backing file again: no page cache is kept
    // between opens, so a read after a change reaches this program.
    fi->keep_cache = 0;
    return 0;
}

int readFile(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    waitWhileStalled("read", path);
    const ssize_t n = ::pread(int(fi->fh), buf, size, offset);
    return n < 0 ? -errno : int(n);
}

// The writing calls of --writable, each passed on to the backing folder.
int result(int r)
{
    return r == 0 ? 0 : -errno;
}

int createFile(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    waitWhileStalled("open", path);
    waitWhileWriteStalled("create", path);
    const int fd = ::open(real(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int writeFile(const char *path, const char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    waitWhileStalled("write", path);
    waitWhileWriteStalled("write", path);
    const ssize_t n = ::pwrite(int(fi->fh), buf, size, offset);
    return n < 0 ? -errno : int(n);
}

int syncFile(const char *path, int, struct fuse_file_info *fi)
{
    waitWhileWriteStalled("fsync", path);
    return result(::fsync(int(fi->fh)));
}

int truncateFile(const char *path, off_t size, struct fuse_file_info *fi)
{
    return result(fi ? ::ftruncate(int(fi->fh), size) : ::truncate(real(path).c_str(), size));
}

int renameName(const char *from, const char *to, unsigned int flags)
{
    waitWhileWriteStalled("rename", to);
    const int renamed = result(int(::syscall(SYS_renameat2, AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags)));
    if (renamed == 0 && writeStepStalled("silence")) {
        std::lock_guard lock(renamedLock);
        if (renamedTo.empty())
            renamedTo = to;
    }
    return renamed;
}

int linkName(const char *from, const char *to)
{
    return result(::link(real(from).c_str(), real(to).c_str()));
}

int unlinkName(const char *path)
{
    return result(::unlink(real(path).c_str()));
}

int makeFolder(const char *path, mode_t mode)
{
    return result(::mkdir(real(path).c_str(), mode));
}

int removeFolder(const char *path)
{
    return result(::rmdir(real(path).c_str()));
}

int changeMode(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    waitWhileWriteStalled("attr", path);
    return result(fi ? ::fchmod(int(fi->fh), mode) : ::chmod(real(path).c_str(), mode));
}

int changeOwner(const char *path, uid_t uid, gid_t gid, struct fuse_file_info *fi)
{
    waitWhileWriteStalled("attr", path);
    return result(fi ? ::fchown(int(fi->fh), uid, gid) : ::lchown(real(path).c_str(), uid, gid));
}

int changeTimes(const char *path, const struct timespec times[2], struct fuse_file_info *fi)
{
    waitWhileWriteStalled("attr", path);
    return result(fi ? ::futimens(int(fi->fh), times) : ::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int setAttribute(const char *path, const char *name, const char *value, size_t size, int flags)
{
    waitWhileWriteStalled("attr", path);
    return result(::lsetxattr(real(path).c_str(), name, value, size, flags));
}

int getAttribute(const char *path, const char *name, char *value, size_t size)
{
    const ssize_t n = ::lgetxattr(real(path).c_str(), name, value, size);
    return n < 0 ? -errno : int(n);
}

int listAttributes(const char *path, char *list, size_t size)
{
    const ssize_t n = ::llistxattr(real(path).c_str(), list, size);
    return n < 0 ? -errno : int(n);
}

int removeAttribute(const char *path, const char *name)
{
    return result(::lremovexattr(real(path).c_str(), name));
}

int statfsOf(const char *path, struct statvfs *fs)
{
    waitWhile(statfsControl, "statfs", path);
    return ::statvfs(backing.c_str(), fs) == 0 ? 0 : -errno;
}

int releaseFile(const char *, struct fuse_file_info *fi)
{
    ::close(int(fi->fh));
    return 0;
}

void *startFolder(struct fuse_conn_info *, struct fuse_config *config)
{
    // Attributes and names are asked for every time: a change made in the
    // backing folder is seen at once.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    writable = argc == 5 && std::strcmp(argv[4], "--writable") == 0;
    if (argc != 4 && !writable) {
        std::fprintf(stderr, "usage: %s <backing folder> <mount point> <control file> [--writable]\n", argv[0]);
        return 2;
    }
    backing = argv[1];
    control = argv[3];
    folderControl = control + "-folder";
    namesControl = control + "-names";
    statfsControl = control + "-statfs";
    untoldControl = control + "-untold";
    writeControl = control + "-write";
    static fuse_operations operations{};
    operations.getattr = getattrOf;
    operations.readdir = listFolder;
    operations.open = openFile;
    operations.read = readFile;
    operations.release = releaseFile;
    operations.statfs = statfsOf;
    operations.init = startFolder;
    if (writable) {
        operations.create = createFile;
        operations.write = writeFile;
        operations.fsync = syncFile;
        operations.truncate = truncateFile;
        operations.rename = renameName;
        operations.link = linkName;
        operations.unlink = unlinkName;
        operations.mkdir = makeFolder;
        operations.rmdir = removeFolder;
        operations.chmod = changeMode;
        operations.chown = changeOwner;
        operations.utimens = changeTimes;
        operations.setxattr = setAttribute;
        operations.getxattr = getAttribute;
        operations.listxattr = listAttributes;
        operations.removexattr = removeAttribute;
    }
    char name[] = "stalling_folder";
    char foreground[] = "-f";
    char readOnly[] = "-oro,fsname=stalling_folder,default_permissions";
    char readWrite[] = "-ofsname=stalling_folder,default_permissions";
    char *args[] = {name, argv[2], foreground, writable ? readWrite : readOnly, nullptr};
    return fuse_main(4, args, &operations, nullptr);
}
